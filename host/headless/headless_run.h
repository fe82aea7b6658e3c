#pragma once
// A whole headless run: load the movie as the real loader does (1024-byte
// blocks through pushData), then tick the player on the virtual clock until
// the requested number of frames has been shown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "host/command_line.h"

namespace lumora {

// Returns the exit status; for status 2 `reason` holds the one-line reason.
// Dumps go to `out`.
int runHeadless(const CommandLine& line, std::FILE* out, std::string& reason);

// Receives each frame's dump as it is made.
using DumpSink = std::function<void(const std::string&)>;

// The same run over movie bytes already in memory (line.movie is not read).
// With line.dump set, each frame's dump goes to `sink` when there is one;
// with line.trace set, each trace line (ending in a newline) goes to
// `traceSink` when there is one.
int playMovieBytes(const CommandLine& line, const uint8_t* bytes, size_t size,
                   const DumpSink& sink, std::string& reason, const DumpSink& traceSink = {});

}  // namespace lumora
