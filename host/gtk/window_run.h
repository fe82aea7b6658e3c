#pragma once
// The player in a window: the GTK 3 host.
#include "host/command_line.h"

namespace lumora {

// Plays line.movie (or the appended movie, or nothing) in a window until it
// is closed; returns the exit status. Sets `noDisplay` and returns at once
// when no window can be opened.
int runWindow(const CommandLine& line, bool& noDisplay);

}  // namespace lumora
