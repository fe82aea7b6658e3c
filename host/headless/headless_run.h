#pragma once
// A whole headless run: load the movie as the real loader does (1024-byte
// blocks through pushData), then tick the player on the virtual clock until
// the requested number of frames has been shown.
#include <cstdio>
#include <string>

#include "host/command_line.h"

namespace lumora {

// Returns the exit status; for status 2 `reason` holds the one-line reason.
// Dumps go to `out`.
int runHeadless(const CommandLine& line, std::FILE* out, std::string& reason);

}  // namespace lumora
