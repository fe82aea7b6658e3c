/*
 * Writes tag headers in little-endian order, picking the short or the long form; appendTag writes
 * the header and then the body.
 */
#include "format/tag_writer.h"

#include "format/tag_codes.h"

namespace lumora {

bool tagNeedsLongHeader(int code) {
  switch (code) {
    case T_JPEG_BITS:
    case T_LOSSLESS:
    case T_JPEG2:
    case T_JPEG3:
    case T_LOSSLESS2:
      return true;
    default:
      return false;
  }
}

void appendTagHeader(std::vector<uint8_t>& out, int code, uint32_t length, bool forceLong) {
  // A length of 63 or more needs the long form, since 0x3F in the low bits means a 32-bit length
  // follows. Example: code 9 with length 3 gives word 0x0243, written as bytes 43 02.
  bool longForm = forceLong || tagNeedsLongHeader(code) || length >= 0x3F;
  uint16_t word = static_cast<uint16_t>(code << 6 | (longForm ? 0x3F : length));
  out.push_back(static_cast<uint8_t>(word));
  out.push_back(static_cast<uint8_t>(word >> 8));
  if (longForm) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  }
}

void appendTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body,
               bool forceLong) {
  appendTagHeader(out, code, static_cast<uint32_t>(body.size()), forceLong);
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace lumora
