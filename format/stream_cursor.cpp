/*
 * Implements the cursor's out-of-line reads. Bit fields come from readUBits, which refills an
 * 8-bit buffer through readU8, so every bit read shares the byte bounds and the sticky error flag.
 * readRect, readMatrix and readColorTransform align first, then read a 5- or 4-bit width followed
 * by fields of that width.
 */
#include "format/stream_cursor.h"

#include <cstring>

namespace lumora {

uint32_t StreamCursor::readUBits(int n) {
  uint32_t value = 0;
  while (n > 0) {
    if (bitCount == 0) {
      bitBuffer = readU8();
      bitCount = 8;
    }
    const int take = n < bitCount ? n : bitCount;
    // Takes bits from the top of the buffer: with 0xB4 (10110100) and 8 bits held, reading 3 gives
    // 101 = 5 and leaves 5 bits.
    const uint32_t bits = (bitBuffer >> (bitCount - take)) & ((1u << take) - 1);
    value = (value << take) | bits;
    bitCount -= take;
    n -= take;
  }
  return value;
}

int32_t StreamCursor::readSBits(int n) {
  if (n <= 0) return 0;
  uint32_t value = readUBits(n);
  // Sign-extends from bit n-1, so the 3 bits 101 become -3; the n < 32 test avoids a shift by 32,
  // which C++ leaves undefined.
  if (n < 32 && (value & (1u << (n - 1)))) value |= ~0u << n;
  return static_cast<int32_t>(value);
}

uint16_t StreamCursor::readU16Bounded() {
  // Checks the bounds first, so readU16 never reaches its error branch here.
  if (!has(2)) return 0;
  return readU16();
}

const char* StreamCursor::readString() {
  if (position < 0 || position >= end()) {
    error = true;
    return nullptr;
  }
  const void* nul = std::memchr(data + position, 0, static_cast<size_t>(end() - position));
  if (!nul) {
    error = true;
    position = end();
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(data + position);
  // Moves the position one past the NUL that was found.
  position = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - data) + 1;
  return text;
}

int32_t StreamCursor::readBytes(uint8_t* destination, int32_t n) {
  if (position < 0 || position >= end() || n <= 0) return 0;
  // Copies stop at the tag end as well as at end(), so a copy never leaves its tag.
  int32_t stop = tagEnd < end() ? tagEnd : end();
  int32_t count = stop - position;
  if (count > n) count = n;
  if (count <= 0) return 0;
  std::memcpy(destination, data + position, static_cast<size_t>(count));
  position += count;
  return count;
}

void StreamCursor::skip(int32_t n) {
  if (!has(n)) {
    error = true;
    // A failed skip sets the error and parks an in-range position at end(), so later reads fail
    // too.
    if (position >= 0 && position < end()) position = end();
    return;
  }
  position += n;
}

Rgba StreamCursor::readColor(bool withAlpha) {
  Rgba color;
  color.red = readU8();
  color.green = readU8();
  color.blue = readU8();
  color.alpha = withAlpha ? readU8() : 255;
  return color;
}

Rect StreamCursor::readRect() {
  align();
  const int nbits = static_cast<int>(readUBits(5));
  Rect r;
  r.xmin = readSBits(nbits);
  r.xmax = readSBits(nbits);
  r.ymin = readSBits(nbits);
  r.ymax = readSBits(nbits);
  return r;
}

Matrix StreamCursor::readMatrix() {
  align();
  Matrix m;
  // Each pair has a presence bit and its own width: first a and d for scale, then b and c; the
  // translation is always present.
  if (readUBits(1)) {
    const int nbits = static_cast<int>(readUBits(5));
    m.a = readFixedBits(nbits);
    m.d = readFixedBits(nbits);
  }
  if (readUBits(1)) {
    const int nbits = static_cast<int>(readUBits(5));
    m.b = readFixedBits(nbits);
    m.c = readFixedBits(nbits);
  }
  const int nbits = static_cast<int>(readUBits(5));
  m.tx = readSBits(nbits);
  m.ty = readSBits(nbits);
  return m;
}

ColorTransform StreamCursor::readColorTransform(bool withAlpha) {
  align();
  ColorTransform cx;
  // The first bit read is "has add" (flag bit 1), the second "has multiply"
  // (flag bit 0), so the two bits read as a number are the flags word.
  cx.flags = readUBits(2);
  const int nbits = static_cast<int>(readUBits(4));
  if (cx.flags & ColorTransform::kHasMultiply) {
    cx.redMul = static_cast<int16_t>(readSBits(nbits));
    cx.greenMul = static_cast<int16_t>(readSBits(nbits));
    cx.blueMul = static_cast<int16_t>(readSBits(nbits));
    if (withAlpha) cx.alphaMul = static_cast<int16_t>(readSBits(nbits));
  }
  if (cx.flags & ColorTransform::kHasAdd) {
    cx.redAdd = static_cast<int16_t>(readSBits(nbits));
    cx.greenAdd = static_cast<int16_t>(readSBits(nbits));
    cx.blueAdd = static_cast<int16_t>(readSBits(nbits));
    if (withAlpha) cx.alphaAdd = static_cast<int16_t>(readSBits(nbits));
  }
  return cx;
}

}  // namespace lumora
