#pragma once
// The display list as indented text, one instance a line; the format is
// described in docs/dump-format.md and read by tests and tools, so it only
// ever grows at the end of a line.
#include <string>

namespace lumora {

class DisplayList;

// "frame N" (the 0-based count of frames shown), then every level root and
// its instances in ascending depth, children indented two spaces deeper.
std::string dumpDisplayList(const DisplayList& displayList, int frameShown);

// A 16.16 value as a decimal with at most five fraction digits ("1", "-0.5").
std::string formatFixed(int32_t value);

}  // namespace lumora
