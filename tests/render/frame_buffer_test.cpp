/*
 * Tests FrameBuffer's pixel formats: row padding, storing and reading colors, bottom-up layout and
 * packed palette indexes. It also covers how conversion modes turn colors into 16-bit levels or
 * palette entries by truncation, pattern or dithering, and the rejection of bad sizes. writeSolid
 * takes a row, a start column and an excluded end column; pixel(x, y) reads a color back.
 */
#include "render/image/frame_buffer.h"

#include <gtest/gtest.h>

#include <set>

#include "test_scene.h"

namespace lumora {
namespace {

using test::rgba;

TEST(FrameBufferTest, RowBytesByFormat) {
  struct Case {
    PixelFormat format;
    int width, rowBytes;
  };
  // Each width just overruns a multiple of four unpadded bytes: 33 one-bit pixels need 5 bytes and
  // pad to 8, 3 Bgr24 pixels need 9 and pad to 12, while 2 Rgb565 pixels fill exactly 4.
  const Case cases[] = {
      {PixelFormat::Palette1, 33, 8}, {PixelFormat::Palette2, 17, 8}, {PixelFormat::Palette4, 9, 8},
      {PixelFormat::Palette8, 5, 8},  {PixelFormat::Rgb555, 3, 8},    {PixelFormat::Rgb565, 2, 4},
      {PixelFormat::Bgr24, 3, 12},    {PixelFormat::Bgra32, 3, 12},   {PixelFormat::Bgra32Alt, 1, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(frameRowBytes(c.format, c.width), c.rowBytes) << int(c.format);
}

TEST(FrameBufferTest, DirectFormatsWriteAndReadBack) {
  struct Case {
    PixelFormat format;
    PaintColor written;
    std::string read;
    std::vector<uint8_t> bytes;
  };
  // Bgr24 keeps no alpha, so the 40 written reads back as 255. 0x318C holds 12 (100 >> 3) in each
  // 5-bit field, and 0x632C holds 12, 25, 12 in 5-6-5; both are stored low byte first.
  const Case cases[] = {
      {PixelFormat::Bgra32, {10, 20, 30, 40}, rgba(30, 20, 10, 40), {10, 20, 30, 40}},
      {PixelFormat::Bgra32Alt, {10, 20, 30, 40}, rgba(30, 20, 10, 40), {10, 20, 30, 40}},
      {PixelFormat::Bgr24, {10, 20, 30, 40}, rgba(30, 20, 10, 255), {10, 20, 30}},
      // 5-5-5 and 5-6-5 by truncation; reading expands n to 8n + 7 (4n + 3).
      {PixelFormat::Rgb555, {100, 100, 100, 255}, rgba(103, 103, 103), {0x8C, 0x31}},
      {PixelFormat::Rgb565, {100, 100, 100, 255}, rgba(103, 103, 103), {0x2C, 0x63}},
  };
  for (const Case& c : cases) {
    auto frame = FrameBuffer::create(c.format, 4, 2);
    ASSERT_TRUE(frame);
    frame->writeSolid(1, 2, 3, c.written);
    EXPECT_EQ(rgba(frame->pixel(2, 1)), c.read) << int(c.format);
    int bpp = bitsPerPixel(c.format) / 8;
    // Copies only the bytes of pixel 2 in row 1, so the stored form itself is compared.
    std::vector<uint8_t> bytes(frame->row(1) + 2 * bpp, frame->row(1) + 3 * bpp);
    EXPECT_EQ(bytes, c.bytes) << int(c.format);
  }
}

TEST(FrameBufferTest, SolidRunsTruncateWhileCompositedRowsDither) {
  auto frame = FrameBuffer::create(PixelFormat::Rgb565, 4, 4);
  // Mode 1 is set before both writes, yet only the composited row written with writeRow is
  // expected to be dithered.
  frame->setConversionMode(1);
  PaintColor gray{100, 100, 100, 255};
  frame->writeSolid(0, 0, 4, gray);
  for (int x = 0; x < 4; ++x) {
    const uint8_t* p = frame->row(0) + 2 * x;
    int v = p[0] | p[1] << 8;
    EXPECT_EQ(v >> 11, 12);
    EXPECT_EQ((v >> 5) & 63, 25);
    EXPECT_EQ(v & 31, 12);
  }
  PaintColor row[4] = {gray, gray, gray, gray};
  frame->writeRow(1, 0, 4, row);
  // Row 1 of the dither matrix is 2, 6, 4, 3: 100 + 4 reaches the next step.
  const uint8_t* p = frame->row(1) + 2 * 2;
  EXPECT_EQ((p[0] | p[1] << 8) >> 11, 13);
}

TEST(FrameBufferTest, BottomUpRowsCountFromTheBottom) {
  auto frame = FrameBuffer::create(PixelFormat::Bgra32, 2, 3, true);
  frame->writeSolid(0, 0, 2, PaintColor{1, 2, 3, 4});
  // Bottom-up storage puts row 0 last in memory: with 3 rows it starts at byte 2 * rowBytes, and
  // its first byte is the blue 1.
  EXPECT_EQ(frame->bits()[2 * frame->rowBytes()], 1);
  EXPECT_EQ(rgba(frame->pixel(0, 0)), rgba(3, 2, 1, 4));
}

TEST(FrameBufferTest, PaletteFormatsPackIndexes) {
  const RgbaColor palette[4] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
  struct Case {
    PixelFormat format;
    int colors;
  };
  // A 1-bit frame gets only the two entries it can index.
  const Case cases[] = {{PixelFormat::Palette1, 2}, {PixelFormat::Palette2, 4}, {PixelFormat::Palette4, 4},
                        {PixelFormat::Palette8, 4}};
  for (const Case& c : cases) {
    // Width 9 pushes x = 8 into a later byte for every packed format: the second byte for 1-bit,
    // the third for 2-bit and the fifth for 4-bit.
    auto frame = FrameBuffer::create(c.format, 9, 2);
    frame->setPalette(palette, c.colors);
    frame->clear(PaintColor{0, 0, 0, 255});
    frame->writeSolid(1, 3, 4, PaintColor{255, 255, 255, 255});
    frame->writeSolid(1, 8, 9, PaintColor{255, 255, 255, 255});
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(rgba(frame->pixel(x, 1)), x == 3 || x == 8 ? rgba(255, 255, 255) : rgba(0, 0, 0))
          << int(c.format) << " x " << x;
  }
  auto frame = FrameBuffer::create(PixelFormat::Palette1, 8, 1);
  frame->setPalette(palette, 2);
  frame->clear(PaintColor{0, 0, 0, 255});
  frame->writeSolid(0, 0, 1, PaintColor{255, 255, 255, 255});
  EXPECT_EQ(frame->row(0)[0], 0x80);  // most significant bit first
}

TEST(FrameBufferTest, SolidColorsBetweenPaletteEntriesAreMixedByPattern) {
  const RgbaColor palette[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  auto frame = FrameBuffer::create(PixelFormat::Palette8, 4, 4);
  frame->setPalette(palette, 2);
  frame->setConversionMode(1);
  for (int y = 0; y < 4; ++y) frame->writeSolid(y, 0, 4, PaintColor{128, 128, 128, 255});
  int white = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) white += frame->pixel(x, y).red == 255;
  EXPECT_EQ(white, 9);  // the pattern with 16 - 7 bits set
  // Mode 0 maps the gray to a single entry, so neighbouring pixels agree.
  frame->setConversionMode(0);
  frame->writeSolid(0, 0, 4, PaintColor{128, 128, 128, 255});
  EXPECT_EQ(frame->pixel(0, 0).red, frame->pixel(1, 0).red);
}

TEST(FrameBufferTest, DitheredPaletteRowsApproximateTheColor) {
  // Sixteen grays, one per 12-bit level. Ordered dithering thresholds by
  // sixteenths, so it leans toward the upper of its two levels.
  RgbaColor palette[16];
  // Entry i is i * 17, spreading 16 grays from 0 to 255; 110 falls between entry 6 (102) and entry
  // 7 (119).
  for (int i = 0; i < 16; ++i) palette[i] = RgbaColor{uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 255};
  for (int mode : {1, 2}) {
    auto frame = FrameBuffer::create(PixelFormat::Palette8, 64, 8);
    frame->setPalette(palette, 16);
    frame->setConversionMode(mode);
    frame->beginPaint();
    std::vector<PaintColor> row(64, PaintColor{110, 110, 110, 255});
    for (int y = 0; y < 8; ++y) frame->writeRow(y, 0, 64, row.data());
    double sum = 0;
    std::set<int> levels;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 64; ++x) {
        sum += frame->pixel(x, y).red;
        levels.insert(frame->pixel(x, y).red);
      }
    // Mode 2 is held to a tighter mean than mode 1. At least two levels must appear, so a single
    // nearest entry would fail.
    EXPECT_NEAR(sum / 512, 110, mode == 1 ? 8 : 3) << "mode " << mode;
    EXPECT_GE(levels.size(), 2u) << "mode " << mode;
  }
}

TEST(FrameBufferTest, RejectsImpossibleSizes) {
  // A zero width, a negative height and a 40000-pixel width each make create give an empty result.
  EXPECT_FALSE(FrameBuffer::create(PixelFormat::Bgra32, 0, 10));
  EXPECT_FALSE(FrameBuffer::create(PixelFormat::Bgra32, 10, -1));
  EXPECT_FALSE(FrameBuffer::create(PixelFormat::Bgra32, 40000, 10));
}

}  // namespace
}  // namespace lumora
