/*
 * Checks Bitmap row sizes, 5-to-8-bit widening and allocation limits, then decodeLossless on zlib
 * bodies made by losslessBody. It covers palette (format 3) bodies with and without alpha, 15-bit
 * (format 4) and 32-bit (format 5) pixels, cut, damaged and overlong streams, and malformed
 * headers. Results are read through the blue, green, red, alpha byte order of Bgra32 pixels and
 * palette entries. The system heap's block count and a refusing heap scope show that rejected
 * sizes allocate nothing and that a failed allocation leaves the bitmap empty.
 */
#include "render/image/bitmap_lossless.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/system_heap.h"
#include "render/image/bitmap.h"
#include "tests/render/bitmap_fixture.h"

namespace lumora {
namespace {

using namespace bitmaptest;
using Pixel = std::array<uint8_t, 4>;  // blue, green, red, alpha

// Reads the four stored bytes of a Bgra32 pixel.
Pixel pixelAt(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.row(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// Follows the index byte at (x, y) to its palette entry.
Pixel paletteAt(const Bitmap& b, int x, int y) {
  const uint8_t* e = b.palette->entries[b.row(y)[x]];
  return {e[0], e[1], e[2], e[3]};
}

TEST(BitmapTest, RowBytesFollowTheFormat) {
  struct Case {
    BitmapFormat format;
    int32_t width;
    int32_t rowBytes;
  } cases[] = {
      {BitmapFormat::Palette8, 3, 4},  {BitmapFormat::Palette8, 4, 4}, {BitmapFormat::Palette8, 5, 8},
      {BitmapFormat::Rgb555, 3, 8},    {BitmapFormat::Rgb555, 2, 4},   {BitmapFormat::Bgra32, 3, 12},
      {BitmapFormat::Palette1, 33, 8}, {BitmapFormat::Palette4, 9, 8},
  };
  // Rows round up to a multiple of 4 bytes: Rgb555 width 3 needs 6 bytes and gets 8, Palette1
  // width 33 needs 5 and gets 8, Palette4 width 9 needs 5 and gets 8.
  for (const Case& c : cases)
    EXPECT_EQ(bitmapRowBytes(c.format, c.width), c.rowBytes) << int(c.format) << " x " << c.width;
}

TEST(BitmapTest, FiveBitChannelsWidenToEight) {
  EXPECT_EQ(expand5To8(0), 0);
  // Each nonzero result here is 8n + 7, for example 16 gives 135, and 0 stays 0.
  EXPECT_EQ(expand5To8(1), 15);
  EXPECT_EQ(expand5To8(16), 135);
  EXPECT_EQ(expand5To8(31), 255);
}

TEST(BitmapTest, AbsurdSizesAreRefusedWithoutAllocating) {
  // An unchanged block count at the end shows the refused sizes never reached the heap.
  const int64_t blocksBefore = systemBlocksInUse();
  Bitmap b;
  EXPECT_EQ(b.allocate(BitmapFormat::Bgra32, 65535, 65535, {}), BitmapStatus::Rejected);
  BitmapSettings small;
  // 100 x 100 x 4 = 40000 bytes; one byte less is rejected, while the exact limit below is
  // accepted, so the limit includes its own value.
  small.maxBitmapBytes = 100 * 100 * 4 - 1;
  EXPECT_EQ(b.allocate(BitmapFormat::Bgra32, 100, 100, small), BitmapStatus::Rejected);
  // A zero dimension gives Empty, not Rejected.
  EXPECT_EQ(b.allocate(BitmapFormat::Palette8, 0, 7, {}), BitmapStatus::Empty);
  EXPECT_FALSE(b.hasPixels());
  EXPECT_EQ(systemBlocksInUse(), blocksBefore);
  small.maxBitmapBytes = 100 * 100 * 4;
  EXPECT_EQ(b.allocate(BitmapFormat::Bgra32, 100, 100, small), BitmapStatus::Ok);
}

TEST(BitmapTest, RefusedMemoryLeavesTheBitmapEmpty) {
  Bitmap b;
  SystemHeapFailureScope refuse(0);
  // A refused allocation reports OutOfMemory, kept apart from Rejected for sizes that break the
  // rules.
  EXPECT_EQ(b.allocate(BitmapFormat::Bgra32, 4, 4, {}), BitmapStatus::OutOfMemory);
  EXPECT_FALSE(b.hasPixels());
}

TEST(LosslessTest, PaletteWithoutAlphaIsOpaqueAndRowsArePadded) {
  // Three colors, a 3 x 2 image: rows of 3 indexes padded to 4 bytes.
  Bytes raw = {255, 0, 0, 0, 255, 0, 10, 20, 30};
  const Bytes rows = {0, 1, 2, 0xEE, 2, 1, 0, 0xEE};
  testbytes::append(raw, rows);
  // The count of 3 is written as 2 in the header.
  const Bytes body = losslessBody(3, 3, 2, raw, 3);
  Bitmap b;
  ASSERT_EQ(decodeLossless(body.data(), body.size(), false, b, {}), BitmapStatus::Ok);
  EXPECT_EQ(b.format, BitmapFormat::Palette8);
  EXPECT_EQ(b.rowBytes, 4);
  EXPECT_FALSE(b.hasTransparency);
  EXPECT_EQ(b.palette->count, 3);
  // Entries are stored blue, green, red, alpha, so red 255 shows up third.
  EXPECT_EQ(paletteAt(b, 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(paletteAt(b, 1, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(paletteAt(b, 2, 0), (Pixel{30, 20, 10, 255}));
  EXPECT_EQ(paletteAt(b, 0, 1), (Pixel{30, 20, 10, 255}));
  EXPECT_EQ(b.row(1)[3], 0xEE);  // padding lands in place
  // Indexes past the table read opaque black.
  EXPECT_EQ((Pixel{b.palette->entries[200][0], b.palette->entries[200][1], b.palette->entries[200][2],
                   b.palette->entries[200][3]}),
            (Pixel{0, 0, 0, 255}));
}

TEST(LosslessTest, PaletteWithAlphaKeepsPremultipliedColors) {
  // red/green/blue/alpha entries: a premultiplied half red, a clear entry,
  // and one whose color exceeds its alpha, which is held to the alpha.
  const Bytes raw = {128, 0, 0, 128, 0, 0, 0, 0, 200, 90, 10, 100, 0, 1, 2, 0};
  const Bytes body = losslessBody(3, 3, 1, raw, 3);
  Bitmap b;
  ASSERT_EQ(decodeLossless(body.data(), body.size(), true, b, {}), BitmapStatus::Ok);
  EXPECT_TRUE(b.hasTransparency);
  EXPECT_EQ(paletteAt(b, 0, 0), (Pixel{0, 0, 128, 128}));
  EXPECT_EQ(paletteAt(b, 1, 0), (Pixel{0, 0, 0, 0}));
  // Red 200 is held to the alpha 100, while green 90 and blue 10 stay, giving {10, 90, 100, 100}.
  EXPECT_EQ(paletteAt(b, 2, 0), (Pixel{10, 90, 100, 100}));
}

TEST(LosslessTest, FifteenBitPixelsAreStoredLittleEndian) {
  // 3 x 1: 0x7FFF, 0x0421, 0x7C00 big-endian, the row padded to 8 bytes.
  const Bytes raw = {0x7F, 0xFF, 0x04, 0x21, 0x7C, 0x00, 0xAA, 0xBB};
  const Bytes body = losslessBody(4, 3, 1, raw);
  Bitmap b;
  ASSERT_EQ(decodeLossless(body.data(), body.size(), false, b, {}), BitmapStatus::Ok);
  EXPECT_EQ(b.format, BitmapFormat::Rgb555);
  EXPECT_EQ(b.rowBytes, 8);
  const uint8_t* p = b.row(0);
  const uint16_t white = uint16_t(p[0] | p[1] << 8), gray = uint16_t(p[2] | p[3] << 8),
                 red = uint16_t(p[4] | p[5] << 8);
  EXPECT_EQ(white, 0x7FFF);
  EXPECT_EQ(gray, 0x0421);
  EXPECT_EQ(red, 0x7C00);
  // 0x7FFF has red 31, which widens to 255; 0x0421 has 1 in each channel, which widens to 15.
  EXPECT_EQ(expand5To8(white >> 10), 255);
  EXPECT_EQ(expand5To8(gray >> 10), 15);
  EXPECT_EQ(expand5To8(gray & 31), 15);
}

TEST(LosslessTest, ThirtyTwoBitPixelsAreReordered) {
  // Three source pixels of four bytes, each alpha then red, green, blue.
  const Bytes raw = {0x80, 0x40, 0x20, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40};
  struct Case {
    bool withAlpha;
    Pixel first, second, third;
  } cases[] = {
      // Without alpha the first byte becomes alpha unchanged, the bitmap opaque.
      {false, {0x10, 0x20, 0x40, 0x80}, {0x00, 0x00, 0xFF, 0xFF}, {0x40, 0x30, 0x20, 0x10}},
      // With alpha, colors above their alpha are held to it.
      {true, {0x10, 0x20, 0x40, 0x80}, {0x00, 0x00, 0xFF, 0xFF}, {0x10, 0x10, 0x10, 0x10}},
  };
  for (const Case& c : cases) {
    const Bytes body = losslessBody(5, 3, 1, raw);
    Bitmap b;
    ASSERT_EQ(decodeLossless(body.data(), body.size(), c.withAlpha, b, {}), BitmapStatus::Ok);
    EXPECT_EQ(b.hasTransparency, c.withAlpha);
    EXPECT_EQ(pixelAt(b, 0, 0), c.first) << c.withAlpha;
    EXPECT_EQ(pixelAt(b, 1, 0), c.second) << c.withAlpha;
    EXPECT_EQ(pixelAt(b, 2, 0), c.third) << c.withAlpha;
  }
}

TEST(LosslessTest, ShortDamagedAndLongStreamsFillWhatTheyCan) {
  Bytes raw;
  // Every byte has its top bit set, so decoded bytes are never zero and can be told from untouched
  // ones.
  for (int i = 0; i < 4 * 8 * 8; ++i) raw.push_back(uint8_t(0x80 | i));
  const Bytes full = losslessBody(5, 8, 8, raw);

  // Cut: the decoded prefix is kept, the rest stays zero.
  Bytes cut(full.begin(), full.begin() + 5 + (full.size() - 5) / 2);
  Bitmap b;
  ASSERT_EQ(decodeLossless(cut.data(), cut.size(), false, b, {}), BitmapStatus::Ok);
  // Byte 3 of row 0 is the first pixel's alpha, taken from raw[0] = 0x80.
  EXPECT_EQ(b.row(0)[3], 0x80);  // the first pixel's alpha byte
  EXPECT_EQ(pixelAt(b, 7, 7), (Pixel{0, 0, 0, 0}));

  // Damaged after the zlib header: whatever inflates is kept, no fault.
  Bytes damaged = full;
  // Every third byte from offset 9 is flipped, sparing the zlib header at offsets 5 and 6.
  for (size_t i = 9; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
  EXPECT_EQ(decodeLossless(damaged.data(), damaged.size(), false, b, {}), BitmapStatus::Ok);

  // More data than the bitmap holds: inflation stops when it is full.
  const Bytes longer = losslessBody(5, 4, 4, raw);
  // b is reused, so this decode also shows a bitmap being refilled at a new size.
  ASSERT_EQ(decodeLossless(longer.data(), longer.size(), true, b, {}), BitmapStatus::Ok);
  EXPECT_EQ(b.byteCount(), 64u);
  // Pixel (3, 3) is pixel 15, bytes 60 to 63, and its alpha comes from the first of those bytes.
  EXPECT_EQ(pixelAt(b, 3, 3)[3], raw[60]);
}

TEST(LosslessTest, BadHeadersAndSizesLeaveTheBitmapEmpty) {
  // The cut header is 4 bytes, one short of format, width and height; the palette case has the
  // 5-byte header but no count byte.
  const Bytes raw(16, 0);
  struct Case {
    const char* name;
    Bytes body;
    BitmapStatus status;
  } cases[] = {
      {"unknown format", losslessBody(6, 2, 2, raw), BitmapStatus::Rejected},
      {"header cut", Bytes{5, 2, 0, 2}, BitmapStatus::Rejected},
      {"palette without its count", Bytes{3, 2, 0, 2, 0}, BitmapStatus::Rejected},
      {"zero width", losslessBody(5, 0, 2, raw), BitmapStatus::Empty},
      {"65535 x 65535", losslessBody(5, 65535, 65535, raw), BitmapStatus::Rejected},
      {"65535 x 65535 palette", losslessBody(3, 65535, 65535, raw, 256), BitmapStatus::Rejected},
  };
  for (const Case& c : cases) {
    Bitmap b;
    // Every failure, Empty included, must also leave the bitmap without pixels.
    EXPECT_EQ(decodeLossless(c.body.data(), c.body.size(), false, b, {}), c.status) << c.name;
    EXPECT_FALSE(b.hasPixels()) << c.name;
  }
}

}  // namespace
}  // namespace lumora
