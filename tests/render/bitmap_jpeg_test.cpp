#include "render/image/bitmap_jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "render/image/bitmap.h"
#include "tests/render/bitmap_fixture.h"

namespace lumora {
namespace {

using namespace bitmaptest;

// Quality 100 keeps flat 8 x 8 blocks within a few steps of their color.
constexpr int kTolerance = 4;

void expectNear(const Bitmap& b, int x, int y, int blue, int green, int red, int alpha, const char* what) {
  const uint8_t* p = b.row(y) + 4 * x;
  EXPECT_NEAR(p[0], blue, kTolerance) << what << " blue at " << x << "," << y;
  EXPECT_NEAR(p[1], green, kTolerance) << what << " green at " << x << "," << y;
  EXPECT_NEAR(p[2], red, kTolerance) << what << " red at " << x << "," << y;
  EXPECT_EQ(p[3], alpha) << what << " alpha at " << x << "," << y;
}

// 16 x 8: a red block on the left, a blue one on the right.
JpegImage twoBlocks() {
  JpegImage image{16, 8, 3, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      image.samples.insert(image.samples.end(), {uint8_t(x < 8 ? 220 : 0), 30, uint8_t(x < 8 ? 10 : 200)});
  return image;
}

TEST(JpegTest, CompleteStreamDecodesToOpaqueBgra) {
  const Bytes stream = encodeJpeg(twoBlocks());
  Bitmap b;
  ASSERT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}), BitmapStatus::Ok);
  EXPECT_EQ(b.format, BitmapFormat::Bgra32);
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.height, 8);
  EXPECT_EQ(b.rowBytes, 64);
  EXPECT_FALSE(b.hasTransparency);
  expectNear(b, 2, 3, 10, 30, 220, 255, "left");
  expectNear(b, 13, 5, 200, 30, 0, 255, "right");
}

TEST(JpegTest, GrayStreamGivesEqualChannels) {
  JpegImage gray{8, 8, 1, Bytes(64, 77)};
  const Bytes stream = encodeJpeg(gray);
  Bitmap b;
  ASSERT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}), BitmapStatus::Ok);
  const uint8_t* p = b.row(4) + 4 * 4;
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  EXPECT_NEAR(p[0], 77, kTolerance);
  EXPECT_EQ(p[3], 255);
}

TEST(JpegTest, ImageWithoutTablesUsesSharedTables) {
  const JpegImage image = twoBlocks();
  const Bytes tables = encodeJpeg(image, JpegPart::TablesOnly);
  const Bytes abbreviated = encodeJpeg(image, JpegPart::ImageWithoutTables);
  Bitmap b;
  ASSERT_EQ(decodeJpeg(tables.data(), tables.size(), abbreviated.data(), abbreviated.size(), b, {}),
            BitmapStatus::Ok);
  expectNear(b, 1, 1, 10, 30, 220, 255, "shared tables");
  // The same image without its tables cannot be decoded.
  EXPECT_NE(decodeJpeg(nullptr, 0, abbreviated.data(), abbreviated.size(), b, {}), BitmapStatus::Ok);
  EXPECT_FALSE(b.hasPixels());
  // Tables that are not a JPEG stream fail the image.
  const Bytes junk = {1, 2, 3, 4};
  EXPECT_EQ(decodeJpeg(junk.data(), junk.size(), abbreviated.data(), abbreviated.size(), b, {}),
            BitmapStatus::Rejected);
}

TEST(JpegTest, StrayMarkersBeforeTheImageArePassed) {
  const Bytes stream = encodeJpeg(twoBlocks());
  const Bytes prefixes[] = {
      {0xFF, 0xD9, 0xFF, 0xD8},  // end marker, then a doubled start marker
      {0xFF, 0xD8, 0xFF, 0xD9},  // an empty stream first
      {0xFF, 0xD9},
  };
  for (const Bytes& prefix : prefixes) {
    Bytes data = prefix;
    testbytes::append(data, stream);
    Bitmap b;
    EXPECT_EQ(decodeJpeg(nullptr, 0, data.data(), data.size(), b, {}), BitmapStatus::Ok) << int(prefix[1]);
  }
}

TEST(JpegTest, DamagedStreamsFailCleanlyOrDecodeWhatIsThere) {
  const Bytes stream = encodeJpeg(twoBlocks());
  Bitmap b;
  // Data that ends inside the entropy-coded part: the library pads it.
  Bytes cut(stream.begin(), stream.end() - 40);
  EXPECT_EQ(decodeJpeg(nullptr, 0, cut.data(), cut.size(), b, {}), BitmapStatus::Ok);
  EXPECT_EQ(b.width, 16);
  // Data that ends inside the header is refused.
  Bytes header(stream.begin(), stream.begin() + 30);
  EXPECT_EQ(decodeJpeg(nullptr, 0, header.data(), header.size(), b, {}), BitmapStatus::Rejected);
  EXPECT_FALSE(b.hasPixels());
  const Bytes empty;
  EXPECT_EQ(decodeJpeg(nullptr, 0, empty.data(), 0, b, {}), BitmapStatus::Rejected);
  // Random damage anywhere never faults.
  std::srand(7);
  for (int round = 0; round < 200; ++round) {
    Bytes damaged = stream;
    for (int i = 0; i < 4; ++i) damaged[size_t(std::rand()) % damaged.size()] = uint8_t(std::rand());
    decodeJpeg(nullptr, 0, damaged.data(), damaged.size(), b, {});
  }
}

TEST(JpegTest, ImagesAboveTheCeilingAreRefusedBeforeDecoding) {
  // A header claiming 65500 x 65500 with nothing behind it.
  Bytes stream = encodeJpeg(flatImage(8, 8, 1, 2, 3));
  for (size_t i = 0; i + 8 < stream.size(); ++i) {
    if (stream[i] == 0xFF && stream[i + 1] == 0xC0) {  // baseline frame header
      stream[i + 5] = 0xFF, stream[i + 6] = 0xDC, stream[i + 7] = 0xFF, stream[i + 8] = 0xDC;
      break;
    }
  }
  Bitmap b;
  EXPECT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}), BitmapStatus::Rejected);
  EXPECT_FALSE(b.hasPixels());
}

TEST(JpegTest, ProgressiveStreamsWithinTheLibraryLimits) {
  JpegImage image = flatImage(256, 256, 40, 80, 120);
  const Bytes stream = encodeJpeg(image, JpegPart::Complete, 90, true);
  Bitmap b;
  ASSERT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}), BitmapStatus::Ok);
  expectNear(b, 100, 200, 120, 80, 40, 255, "progressive");
  // The coefficients of all scans (256 x 256 x 3 x 2 bytes) exceed the limit.
  JpegSettings tight;
  tight.maxLibraryBytes = 256 * 256 * 3;
  EXPECT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}, tight), BitmapStatus::Rejected);
  JpegSettings fewScans;
  fewScans.maxScans = 2;
  EXPECT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}, fewScans), BitmapStatus::Rejected);
  EXPECT_FALSE(b.hasPixels());
}

TEST(JpegTest, AlphaPlaneLimitsColorsAndSetsAlpha) {
  const Bytes stream = encodeJpeg(flatImage(8, 8, 200, 100, 50));
  Bitmap b;
  ASSERT_EQ(decodeJpeg(nullptr, 0, stream.data(), stream.size(), b, {}), BitmapStatus::Ok);
  // Alpha for the first 10 pixels only: the rest keep 255.
  Bytes alpha(10, 80);
  alpha[1] = 0;
  alpha[2] = 255;
  const Bytes plane = deflateBytes(alpha);
  applyAlphaPlane(plane.data(), plane.size(), b);
  EXPECT_TRUE(b.hasTransparency);
  const uint8_t* p = b.row(0);
  EXPECT_EQ(p[2], 80);  // red 200 -> 80
  EXPECT_EQ(p[1], 80);  // green 100 -> 80
  EXPECT_NEAR(p[0], 50, kTolerance);
  EXPECT_EQ(p[3], 80);
  EXPECT_EQ((p[4] | p[5] | p[6] | p[7]), 0);
  EXPECT_EQ(p[11], 255);
  EXPECT_NEAR(p[10], 200, kTolerance);
  expectNear(b, 1, 1, 50, 80, 80, 80, "second row");  // pixel 9
  expectNear(b, 2, 1, 50, 100, 200, 255, "past the plane");
}

}  // namespace
}  // namespace lumora
