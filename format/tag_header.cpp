/*
 * Decodes one tag header without moving the cursor until the whole header and body are known to
 * fit; only on success does it set the tag bounds, the code and the position. Faults go through
 * corrupt(), which fills the optional info and returns kTagCorrupt.
 */
#include "format/tag_header.h"

#include <cstdio>

namespace lumora {

namespace {

int corrupt(TagHeaderInfo* info, TagHeaderFault fault, int32_t start, uint32_t length) {
  if (info) {
    info->fault = fault;
    info->start = start;
    info->length = length;
  }
  return kTagCorrupt;
}

}  // namespace

int readTagHeader(StreamCursor& c, int32_t availableEnd, TagHeaderInfo* info) {
  const int32_t start = c.position;
  if (start < 0 || start > c.size) return corrupt(info, TagHeaderFault::PositionOutside, start, 0);
  // The movie end also caps how many bytes count as present.
  if (availableEnd > c.size) availableEnd = c.size;

  // Widths are computed in 64 bits: a start near the 31-bit ceiling plus a
  // long length must not wrap.
  const int64_t limit = c.limit;
  // The limit is checked before availableEnd, so a permanent fault wins over an incomplete read.
  if (int64_t{start} + 2 > limit) return corrupt(info, TagHeaderFault::BeyondLimit, start, 0);
  if (int64_t{start} + 2 > availableEnd) return kTagIncomplete;

  const uint8_t* p = c.data + start;
  const uint32_t word = static_cast<uint32_t>(p[0] | p[1] << 8);
  // Example: bytes 83 00 give word 0x0083, length 0x83 & 0x3F = 3 and code 0x83 >> 6 = 2; length
  // bits of 0x3F mean a 32-bit length follows.
  uint32_t length = word & 0x3F;
  int32_t bodyStart = start + 2;
  if (length == 0x3F) {
    if (int64_t{start} + 6 > limit) return corrupt(info, TagHeaderFault::BeyondLimit, start, 0);
    if (int64_t{start} + 6 > availableEnd) return kTagIncomplete;
    length = static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[3]) << 8 |
             static_cast<uint32_t>(p[4]) << 16 | static_cast<uint32_t>(p[5]) << 24;
    // A length with the top bit set could not fit the 32-bit positions.
    if (length & 0x80000000u) return corrupt(info, TagHeaderFault::LongLengthTopBit, start, length);
    bodyStart = start + 6;
  }

  const int64_t tagEnd = int64_t{bodyStart} + length;
  if (tagEnd > limit) return corrupt(info, TagHeaderFault::BeyondLimit, start, length);
  if (tagEnd > c.size) return corrupt(info, TagHeaderFault::PastMovieEnd, start, length);
  if (tagEnd > availableEnd) return kTagIncomplete;

  if (info) {
    info->fault = TagHeaderFault::None;
    info->start = start;
    info->length = length;
  }
  c.tagStart = start;
  c.tagEnd = static_cast<int32_t>(tagEnd);
  c.tagCode = static_cast<int32_t>(word >> 6);
  c.position = bodyStart;
  // Clears leftover bits so the body starts byte-aligned.
  c.bitCount = 0;
  return c.tagCode;
}

std::string describeTagHeaderFault(const TagHeaderInfo& info) {
  char length[16];
  std::snprintf(length, sizeof length, "0x%X", info.length);
  switch (info.fault) {
    case TagHeaderFault::None: return "no fault";
    case TagHeaderFault::PositionOutside: return "position outside the movie";
    case TagHeaderFault::BeyondLimit:
      // A zero length means the header itself crossed the limit.
      return info.length ? std::string("length ") + length + " crosses the end of its tag list"
                         : "header crosses the end of its tag list";
    case TagHeaderFault::LongLengthTopBit: return std::string("long length ") + length;
    case TagHeaderFault::PastMovieEnd: return std::string("length ") + length + " runs past the end of the movie";
  }
  return "unknown fault";
}

}  // namespace lumora
