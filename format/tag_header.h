#pragma once
// Reading one tag header: a 16-bit word (code in the top 10 bits, length in
// the low 6), and when the length bits are all set a 32-bit length after it.
//
// A header is corrupt when it starts outside the movie, when the header or
// the body would cross the cursor's limit or the end of the movie, or when a
// long length has its top bit set: none of these can become valid as more
// data arrives. A header or body that only runs past `availableEnd` (the
// bytes present so far) is incomplete, and the position is left at the tag
// start so the read can be retried once more bytes are in.
#include <cstdint>
#include <string>

#include "format/stream_cursor.h"

namespace lumora {

enum : int { kTagIncomplete = -1, kTagCorrupt = -2 };

enum class TagHeaderFault : uint8_t {
  None,
  PositionOutside,  // the position is before the start or past the end
  BeyondLimit,      // header or body would cross the cursor's limit
  LongLengthTopBit, // long length 0x80000000 or more
  PastMovieEnd,     // the body would run past the end of the movie
};

struct TagHeaderInfo {
  TagHeaderFault fault = TagHeaderFault::None;
  uint32_t length = 0;  // declared body length (also for faults)
  int32_t start = 0;    // offset of the header
};

// Returns the tag code (>= 0) with tagStart, tagEnd, tagCode set and the
// position at the body; or kTagIncomplete; or kTagCorrupt with `info` saying
// why. The movie's end is the cursor's size.
int readTagHeader(StreamCursor& cursor, int32_t availableEnd, TagHeaderInfo* info = nullptr);

// A short phrase such as "long length 0x80000000" for a fault.
std::string describeTagHeaderFault(const TagHeaderInfo& info);

}  // namespace lumora
