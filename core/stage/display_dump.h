#pragma once
// The display list as indented text, one instance a line; the format is
// described in docs/dump-format.md and read by tests and tools, so it only
// ever grows at the end of a line.
#include <string>
#include <string_view>

namespace lumora {

class DisplayList;

// "frame N" (the 0-based count of frames shown), then every level root and
// its instances in ascending depth, children indented two spaces deeper.
// `levelZeroFields` ("key=value ...", state the display list does not hold,
// such as the pointer's cursor) end level 0's line.
std::string dumpDisplayList(const DisplayList& displayList, int frameShown, std::string_view levelZeroFields = {});

// A 16.16 value as a decimal with at most five fraction digits ("1", "-0.5").
std::string formatFixed(int32_t value);

}  // namespace lumora
