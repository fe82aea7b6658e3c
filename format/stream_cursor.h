#pragma once
// The reader every tag parser goes through: byte-aligned little-endian
// integers, a most-significant-bit-first bit reader, NUL-terminated strings
// kept in place, and the encoded rectangle, matrix and color transform.
//
// Invariants. All positions are offsets from `data`. No read ever touches a
// byte at or beyond end() = min(limit, size) or before offset 0: such a read
// yields 0 (or null for strings) and sets the sticky `error` flag, so a
// record reader checks once at its end. Tag bodies are otherwise read without
// consulting the tag end; the clamp is what keeps a malformed body inside the
// buffer. The bit reader loads whole bytes from `position`, so `position` is
// always past every byte it has loaded: byte reads after bit fields start at
// the next whole byte, and align() drops the stale bits before bit fields
// resume.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

// A color as the stream stores it, byte by byte.
struct Rgba {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct StreamCursor {
  static constexpr int32_t kNoLimit = 0x7FFFFFFF;

  const uint8_t* data = nullptr;
  int32_t position = 0;
  uint32_t bitBuffer = 0;
  int32_t bitCount = 0;
  int32_t tagStart = 0;
  int32_t tagEnd = 0;
  int32_t tagCode = 0;
  int32_t version = 0;
  int32_t limit = kNoLimit;
  int32_t size = 0;  // bytes of `data` that exist; reads are clamped here too
  bool error = false;

  StreamCursor() = default;
  StreamCursor(const uint8_t* bytes, int32_t byteCount, int32_t start = 0)
      : data(bytes), position(start), size(byteCount) {}

  int32_t end() const { return limit < size ? limit : size; }
  bool has(int32_t n) const { return position >= 0 && n >= 0 && position <= end() - n; }

  // Bit fields.
  void align() { bitCount = 0; }
  uint32_t readUBits(int n);
  int32_t readSBits(int n);
  Fixed readFixedBits(int n) { return readSBits(n); }

  // Byte-aligned reads at the position.
  uint8_t readU8() {
    if (!has(1)) {
      error = true;
      return 0;
    }
    return data[position++];
  }
  uint16_t readU16() {
    if (!has(2)) {
      error = true;
      position = position >= 0 && position < end() ? end() : position;
      return 0;
    }
    const uint8_t* p = data + position;
    position += 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  uint32_t readU32() {
    if (!has(4)) {
      error = true;
      position = position >= 0 && position < end() ? end() : position;
      return 0;
    }
    const uint8_t* p = data + position;
    position += 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  int16_t readS16() { return static_cast<int16_t>(readU16()); }
  // Returns 0, without the error flag, when the two bytes would cross the limit.
  uint16_t readU16Bounded();

  // Address of the NUL-terminated string at the position, kept in the buffer;
  // the position moves past the NUL. Null, with the error flag, when the
  // position is outside end() or no NUL comes before it.
  const char* readString();
  // Copies min(n, tagEnd - position) bytes; returns the count copied.
  int32_t readBytes(uint8_t* destination, int32_t n);
  void skip(int32_t n);

  // Red, green, blue bytes, then alpha when `withAlpha`, else alpha 255.
  Rgba readColor(bool withAlpha);

  // Encoded forms; each starts at a byte boundary.
  Rect readRect();
  Matrix readMatrix();
  ColorTransform readColorTransform(bool withAlpha);
};

// Bytes needed for an encoded rectangle whose first byte is `firstByte`
// (the 5-bit field width sits in its top bits).
inline int32_t encodedRectBytes(uint8_t firstByte) {
  const int nbits = firstByte >> 3;
  return (5 + 4 * nbits + 7) / 8;
}

}  // namespace lumora
