/*
 * Exercises StreamCursor over literal or testbytes-built buffers: bit fields, byte reads after
 * bits, reads past the end, limit or tagEnd (which yield zero and set the sticky error flag),
 * strings returned in place, colors, and the packed rectangle, matrix and color transform forms.
 */
#include "format/stream_cursor.h"

#include <gtest/gtest.h>

#include "tests/core/movie_bytes.h"

namespace lumora {
namespace {

using testbytes::BitWriter;
using testbytes::Bytes;

// The cursor reads from b's own storage, since readString returns pointers into it, so b must
// outlive the cursor.
StreamCursor cursorOver(const Bytes& b) { return StreamCursor(b.data(), static_cast<int32_t>(b.size())); }

TEST(StreamCursorTest, BitFieldsAreReadMostSignificantFirstAndSignExtended) {
  const Bytes b = {0b10110011, 0b01111111, 0xFF, 0xFF, 0xFF, 0xFF};
  StreamCursor c = cursorOver(b);
  EXPECT_EQ(c.readUBits(0), 0u);
  EXPECT_EQ(c.readUBits(3), 0b101u);
  EXPECT_EQ(c.readSBits(3), -4);  // 100
  EXPECT_EQ(c.readSBits(4), -3);  // 11|01, across the byte boundary
  EXPECT_EQ(c.readSBits(2), -1);
  EXPECT_EQ(c.readUBits(4), 0xFu);
  // Sixteen bits are used so far; the four 0xFF bytes give 32 set bits, which sign-extend to -1.
  EXPECT_EQ(c.readSBits(32), -1);

}

TEST(StreamCursorTest, ByteReadsAfterBitsStartAtTheNextByteAndAlignDropsStaleBits) {
  const Bytes b = {0xF0, 0x34, 0x12, 0x80};
  StreamCursor c = cursorOver(b);
  EXPECT_EQ(c.readUBits(4), 0xFu);
  EXPECT_EQ(c.readU16(), 0x1234);
  c.align();
  EXPECT_EQ(c.readUBits(1), 1u);
  EXPECT_FALSE(c.error);
}

TEST(StreamCursorTest, ReadsPastTheEndYieldZeroAndSetTheStickyError) {
  const Bytes b = {0x01, 0x02, 0x03};
  StreamCursor c = cursorOver(b);
  EXPECT_EQ(c.readU16(), 0x0201);
  // Only one byte is left after the u16, so the u32 read yields 0 instead of a partial value.
  EXPECT_EQ(c.readU32(), 0u);
  EXPECT_TRUE(c.error);
  StreamCursor bits = cursorOver(b);
  EXPECT_EQ(bits.readUBits(32), 0x01020300u);  // the missing byte reads as 0
  EXPECT_TRUE(bits.error);
  StreamCursor limited = cursorOver(b);
  limited.limit = 1;
  // With limit 1 there is no room for two bytes, so readU16Bounded returns 0 without setting
  // error, while the second readU8 past the limit does set it.
  EXPECT_EQ(limited.readU16Bounded(), 0);
  EXPECT_FALSE(limited.error);
  EXPECT_EQ(limited.readU8(), 1);
  EXPECT_EQ(limited.readU8(), 0);
  EXPECT_TRUE(limited.error);
  StreamCursor negative = cursorOver(b);
  negative.position = -4;
  EXPECT_EQ(negative.readU8(), 0);
  EXPECT_TRUE(negative.error);
}

TEST(StreamCursorTest, StringsStayInPlaceAndNeedTheirNulInsideTheLimit) {
  const Bytes b = {'a', 'b', 0, 'c', 'd'};
  StreamCursor c = cursorOver(b);
  const char* s = c.readString();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "ab");
  // The string is not copied: it points at the buffer's first byte.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s), b.data());
  EXPECT_EQ(c.position, 3);
  EXPECT_EQ(c.readString(), nullptr);  // no NUL before the end
  EXPECT_TRUE(c.error);
}

TEST(StreamCursorTest, ReadBytesStopsAtTheTagEnd) {
  const Bytes b = {1, 2, 3, 4, 5};
  StreamCursor c = cursorOver(b);
  c.position = 1;
  // tagEnd 3 caps the read at bytes 1 and 2, although 8 were asked for and the buffer holds 5.
  c.tagEnd = 3;
  uint8_t out[8] = {};
  EXPECT_EQ(c.readBytes(out, 8), 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
}

TEST(StreamCursorTest, ColorsWithoutAlphaAreOpaque) {
  const Bytes b = {10, 20, 30, 40, 50, 60, 70};
  StreamCursor c = cursorOver(b);
  const Rgba rgb = c.readColor(false);
  EXPECT_EQ(rgb.red, 10);
  EXPECT_EQ(rgb.blue, 30);
  EXPECT_EQ(rgb.alpha, 255);
  EXPECT_EQ(c.readColor(true).alpha, 70);
}

struct RectCase {
  Rect rect;
  int nbits;
};

TEST(EncodedFormTest, RectanglesAtTheirFieldWidthLimits) {
  const RectCase cases[] = {
      {{0, 0, 0, 0}, 0},
      {{-1, 0, -1, 0}, 1},
      {{-32768, 32767, -20, 20}, 16},
      {{INT32_MIN / 2, INT32_MAX / 2, -(1 << 30), (1 << 30) - 1}, 31},
  };
  for (const auto& rc : cases) {
    Bytes b = testbytes::rect(rc.rect, rc.nbits);
    // A sentinel byte after the rectangle shows that readRect consumed exactly its padded bytes.
    b.push_back(0xAB);
    StreamCursor c = cursorOver(b);
    const Rect r = c.readRect();
    EXPECT_EQ(r.xmin, rc.rect.xmin) << rc.nbits;
    EXPECT_EQ(r.xmax, rc.rect.xmax) << rc.nbits;
    EXPECT_EQ(r.ymin, rc.rect.ymin) << rc.nbits;
    EXPECT_EQ(r.ymax, rc.rect.ymax) << rc.nbits;
    EXPECT_EQ(c.readU8(), 0xAB) << "trailing byte after " << rc.nbits << "-bit fields";
    EXPECT_FALSE(c.error);
    EXPECT_EQ(encodedRectBytes(b[0]), static_cast<int32_t>(b.size()) - 1);
  }
}

TEST(EncodedFormTest, MatrixTermsDefaultWhenAbsentAndSignExtend) {
  BitWriter w;  // no scale, rotate with 31 bits, translate with 0 bits
  // Bits in order: the no-scale flag, the rotate flag, a 5-bit width of 31, the b and c terms,
  // then a translate width of 0 so that tx and ty read as 0.
  w.bits(0, 1);
  w.bits(1, 1);
  w.bits(31, 5);
  w.bits(0x40000000, 31);  // most negative 31-bit value
  w.bits(0x3FFFFFFF, 31);
  w.bits(0, 5);
  StreamCursor c = cursorOver(w.out);
  const Matrix m = c.readMatrix();
  // An absent scale gives 0x10000 for a and d, which is 1.0 with 16 fraction bits.
  EXPECT_EQ(m.a, 0x10000);
  EXPECT_EQ(m.d, 0x10000);
  EXPECT_EQ(m.b, -0x40000000);
  EXPECT_EQ(m.c, 0x3FFFFFFF);
  EXPECT_EQ(m.tx, 0);
  EXPECT_EQ(m.ty, 0);

  BitWriter s;  // scale only, translate -1 in 1 bit
  s.bits(1, 1);
  s.bits(18, 5);
  s.bits(0x20000, 18);  // -2.0
  s.bits(0x08000, 18);  // 0.5
  // No rotate; translate width 1 stores tx as bit 1, which sign-extends to -1, and ty as bit 0.
  s.bits(0, 1);
  s.bits(1, 5);
  s.bits(1, 1);
  s.bits(0, 1);
  StreamCursor sc = cursorOver(s.out);
  const Matrix n = sc.readMatrix();
  EXPECT_EQ(n.a, -0x20000);
  EXPECT_EQ(n.d, 0x8000);
  EXPECT_EQ(n.b, 0);
  EXPECT_EQ(n.tx, -1);
  EXPECT_EQ(n.ty, 0);
}

TEST(EncodedFormTest, ColorTransformKeepsTheFlagBitsAsRead) {
  BitWriter w;  // has add, has multiply, 15-bit terms, with alpha
  w.bits(0b11, 2);
  w.bits(15, 4);
  // 0x7F00 has bit 14 set, so as a signed 15-bit term it is 0x7F00 - 0x8000 = -256; likewise
  // 0x7FFF is -1 and 0x7F01 is -255.
  for (uint32_t v : {0x7F00u, 0x4000u, 0x0100u, 0x7FFFu}) w.bits(v, 15);  // mul r g b a
  for (uint32_t v : {0x00FFu, 0x7F01u, 0u, 1u}) w.bits(v, 15);            // add r g b a
  StreamCursor c = cursorOver(w.out);
  const ColorTransform cx = c.readColorTransform(true);
  EXPECT_EQ(cx.flags, 3u);
  EXPECT_EQ(cx.redMul, -256);
  EXPECT_EQ(cx.greenMul, -16384);
  EXPECT_EQ(cx.blueMul, 256);
  EXPECT_EQ(cx.alphaMul, -1);
  EXPECT_EQ(cx.redAdd, 255);
  EXPECT_EQ(cx.greenAdd, -255);
  EXPECT_EQ(cx.alphaAdd, 1);

  BitWriter a;  // add only, no alpha terms in this form
  a.bits(0b10, 2);
  // Width 0 makes every add term 0, and after just 6 bits the cursor's position reads 1.
  a.bits(0, 4);
  StreamCursor ac = cursorOver(a.out);
  const ColorTransform add = ac.readColorTransform(false);
  EXPECT_EQ(add.flags, ColorTransform::kHasAdd);
  EXPECT_EQ(add.redMul, 256);
  EXPECT_EQ(add.redAdd, 0);
  EXPECT_EQ(add.alphaAdd, 0);
  EXPECT_EQ(ac.position, 1);
}

}  // namespace
}  // namespace lumora
