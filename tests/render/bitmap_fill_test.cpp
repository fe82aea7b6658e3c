// Bitmap fills sampled through their inverse paint matrix: exact texels for
// an unscaled bitmap, edge pixels extending for clamped fills, wrap-around
// for repeating ones, and the color transform tables.
#include "render/paint/bitmap_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/color_transform.h"
#include "base/matrix.h"
#include "render/paint/style_paint.h"
#include "tests/render/test_scene.h"

namespace lumora {
namespace {

using test::rgba;

// A 3x2 bitmap whose texel (x, y) has red 10x + 1, green 10y + 1, blue 7, in
// the given format; 5-5-5 channels hold n and read back as 8n + 7.
void fillBitmap(Bitmap& b, BitmapFormat format) {
  // Allocation must succeed before the rows are written; a failure ends the test here.
  ASSERT_EQ(b.allocate(format, 3, 2, BitmapSettings{}), BitmapStatus::Ok);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      uint8_t* row = b.row(y);
      // Palette texel (x, y) holds index y * 3 + x, and that entry gets the color in blue, green,
      // red, alpha order, for example entry 4 = texel (1, 1) = red 11, green 11, blue 7.
      if (format == BitmapFormat::Palette8) {
        int i = y * 3 + x;
        row[x] = uint8_t(i);
        uint8_t* e = b.palette->entries[i];
        e[0] = 7, e[1] = uint8_t(10 * y + 1), e[2] = uint8_t(10 * x + 1), e[3] = 255;
        b.palette->count = 6;
      } else if (format == BitmapFormat::Rgb555) {
        // Red goes in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, stored low byte first;
        // texel (2, 1) packs as 21 << 10 | 11 << 5 | 7.
        uint16_t p = uint16_t((10 * x + 1) << 10 | (10 * y + 1) << 5 | 7);
        row[2 * x] = uint8_t(p), row[2 * x + 1] = uint8_t(p >> 8);
      } else {
        // Bgra32 texels store blue first and alpha last.
        uint8_t* e = row + 4 * x;
        e[0] = 7, e[1] = uint8_t(10 * y + 1), e[2] = uint8_t(10 * x + 1), e[3] = 255;
      }
    }
  }
}

std::string texel(BitmapFormat format, int x, int y) {
  // 5-5-5 channels come back widened, so the expected values pass through expand5To8, such as 1
  // becoming 15.
  if (format == BitmapFormat::Rgb555) return rgba(expand5To8(10 * x + 1), expand5To8(10 * y + 1), expand5To8(7));
  // Palette and Bgra32 texels keep their bytes exactly.
  return rgba(10 * x + 1, 10 * y + 1, 7);
}

// The fill placed with its top-left corner at device pixel (left, top), one
// texel per pixel, at anti-aliasing factor 1.
struct FillCase {
  PaintStyle style;
  Bitmap bitmap;

  FillCase(BitmapFormat format, uint8_t type, int left, int top, ColorTransform cx = {}) {
    fillBitmap(bitmap, format);
    style.gradientType = type;
    // The fill matrix is a pure translation, so the bitmap lands unscaled with its corner at
    // (left, top).
    style.fillMatrix = identityMatrix();
    style.fillMatrix.tx = left;
    style.fillMatrix.ty = top;
    // Attaching takes a lock on the bitmap, as the lock count of 1 below shows.
    EXPECT_TRUE(attachBitmap(style, &bitmap, cx));
    prepareBitmapMatrix(style, identityMatrix(), 0, 7);
  }
  // The destructor body runs before the members are destroyed, so the style's data is released
  // while bitmap still exists.
  ~FillCase() { releaseStyleData(style); }

  // Samples count pixels of device row y starting at x0 and turns them into text so whole rows
  // compare in one check.
  std::vector<std::string> row(int x0, int y, int count) {
    std::vector<PaintColor> out(count);
    computeStyleRun(style, x0, y, count, out.data());
    std::vector<std::string> text;
    for (const PaintColor& c : out) text.push_back(rgba(c));
    return text;
  }
};

class BitmapFillFormats : public ::testing::TestWithParam<BitmapFormat> {};

TEST_P(BitmapFillFormats, UnscaledBitmapAtIntegerPositionGivesItsTexels) {
  BitmapFormat format = GetParam();
  // Clamped, nearest-texel fill with its corner at device pixel (5, 4).
  FillCase fill(format, kBitmapClamped | kBitmapNoSmoothing, 5, 4);
  EXPECT_TRUE(fill.style.paintsPattern());
  EXPECT_EQ(fill.bitmap.lockCount, 1);
  for (int y = 0; y < 2; ++y) {
    // Device pixels 5 to 7 on rows 4 and 5 map one to one onto texels 0 to 2 of rows 0 and 1.
    EXPECT_EQ(fill.row(5, 4 + y, 3),
              (std::vector<std::string>{texel(format, 0, y), texel(format, 1, y), texel(format, 2, y)}));
  }
}

// Runs the test once for each of the three source formats fillBitmap writes.
INSTANTIATE_TEST_SUITE_P(AllSampledFormats, BitmapFillFormats,
                         ::testing::Values(BitmapFormat::Palette8, BitmapFormat::Rgb555, BitmapFormat::Bgra32));

TEST(BitmapFill, ClampedFillExtendsItsEdgePixels) {
  FillCase fill(BitmapFormat::Bgra32, kBitmapClamped | kBitmapNoSmoothing, 5, 4);
  std::string a = texel(BitmapFormat::Bgra32, 0, 0), b = texel(BitmapFormat::Bgra32, 1, 0),
              c = texel(BitmapFormat::Bgra32, 2, 0);
  // Pixels 3 to 9 on row 4: pixels 3 and 4 lie left of the corner and take texel 0, pixels 5 to 7
  // take texels 0 to 2, and pixels 8 and 9 repeat texel 2.
  EXPECT_EQ(fill.row(3, 4, 7), (std::vector<std::string>{a, a, a, b, c, c, c}));
  // Rows above and below repeat the top and bottom rows.
  EXPECT_EQ(fill.row(5, -100, 1), (std::vector<std::string>{a}));
  EXPECT_EQ(fill.row(7, 100, 1), (std::vector<std::string>{texel(BitmapFormat::Bgra32, 2, 1)}));
}

TEST(BitmapFill, RepeatingFillWrapsAround) {
  // Without the clamped bit the fill repeats in both directions.
  FillCase fill(BitmapFormat::Bgra32, kBitmapNoSmoothing, 5, 4);
  auto t = [](int x, int y) { return texel(BitmapFormat::Bgra32, x, y); };
  // Pixel 2 is three texels (one width) left of the corner, then 8 more.
  EXPECT_EQ(fill.row(2, 4, 8), (std::vector<std::string>{t(0, 0), t(1, 0), t(2, 0), t(0, 0), t(1, 0), t(2, 0),
                                                           t(0, 0), t(1, 0)}));
  // Pixel (4, 3) is one column left of the corner and one row above it, so it wraps to texel (2,
  // 1).
  EXPECT_EQ(fill.row(4, 3, 1), (std::vector<std::string>{t(2, 1)}));
  // x offset -30001 - 5 = -30006, a multiple of the width 3, gives texel column 0; y offset 2001
  // is odd, so it lands in texel row 1.
  EXPECT_EQ(fill.row(-30001, 4 + 2 * 1000 + 1, 1), (std::vector<std::string>{t(0, 1)}));
}

TEST(BitmapFill, ColorTransformGoesThroughLookupTables) {
  ColorTransform cx;
  cx.redMul = 0;
  cx.redAdd = 200;
  // 256 is the unit multiplier, so redMul 0 with redAdd 200 makes red 200 and blueMul 512 doubles
  // blue; texel (1, 1) = (11, 11, 7) becomes (200, 11, 14).
  cx.blueMul = 512;
  // The flags are recomputed after the fields change so they match the new multipliers.
  cx = withRecomputedFlags(cx);
  FillCase fill(BitmapFormat::Bgra32, kBitmapNoSmoothing, 0, 0, cx);
  EXPECT_FALSE(fill.style.transparent);
  EXPECT_EQ(fill.row(1, 1, 1), (std::vector<std::string>{rgba(200, 11, 14)}));

  // Halving alpha makes the style transparent and premultiplies again.
  ColorTransform half;
  half.alphaMul = 128;
  half = withRecomputedFlags(half);
  FillCase faded(BitmapFormat::Bgra32, kBitmapNoSmoothing, 0, 0, half);
  EXPECT_TRUE(faded.style.transparent);
  // Texel (2, 0) = (21, 1, 7) with each channel times 128 >> 8, and alpha 255 * 128 >> 8 = 127.
  EXPECT_EQ(faded.row(2, 0, 1), (std::vector<std::string>{rgba(21 * 128 >> 8, 1 * 128 >> 8, 7 * 128 >> 8, 127)}));
}

TEST(BitmapFill, EmptyBitmapIsRefusedAndLeavesTheStyleAlone) {
  Bitmap empty;
  PaintStyle style;
  setSolid(style, RgbaColor{255, 0, 0, 255});
  EXPECT_FALSE(attachBitmap(style, &empty, ColorTransform{}));
  // A null bitmap is refused just like an empty one.
  EXPECT_FALSE(attachBitmap(style, nullptr, ColorTransform{}));
  EXPECT_EQ(style.kind, PaintKind::Solid);
  EXPECT_FALSE(style.paintsPattern());
}

TEST(BitmapFill, SmoothingFollowsQualityFrameCountAndScale) {
  // The cases pin the rule: a first argument of 1 never smooths, and with the second false a third
  // argument of 2 turns smoothing off where 1 keeps it.
  EXPECT_FALSE(rasterSmoothsBitmaps(1, true, 1));   // no anti-aliasing
  EXPECT_FALSE(rasterSmoothsBitmaps(4, false, 2));  // a moving movie below best
  EXPECT_TRUE(rasterSmoothsBitmaps(4, false, 1));   // a still one
  EXPECT_TRUE(rasterSmoothsBitmaps(2, true, 50));

  struct Case {
    Fixed a;
    Fixed b;
    bool unscaled;
  } cases[] = {{kFixedOne, 0, true},      {kFixedOne + 16, 0, true}, {kFixedOne + 17, 0, false},
               {kFixedOne - 15, 0, true}, {kFixedOne - 16, 0, false}, {-kFixedOne, 0, true},
               {kFixedOne, 1, false}};
  // From these cases: a may sit up to 16 above or 15 below kFixedOne and still count as unscaled,
  // -kFixedOne counts too, and any nonzero b does not.
  for (const Case& c : cases) {
    Matrix m = identityMatrix();
    m.a = c.a;
    m.b = c.b;
    EXPECT_EQ(isUnscaledInverse(m), c.unscaled) << c.a << " " << c.b;
  }
}

// Two texels, drawn twice as wide: every odd pixel falls halfway between
// texels and blends them; the opaque blend keeps blue's top seven bits.
struct SmoothCase {
  PaintStyle style;
  Bitmap bitmap;

  SmoothCase(uint8_t type, bool transparent) {
    // A 2 x 1 Bgra32 bitmap: texel 0 is opaque black, texel 1 has blue 103, green 100, red 200.
    EXPECT_EQ(bitmap.allocate(BitmapFormat::Bgra32, 2, 1, BitmapSettings{}), BitmapStatus::Ok);
    uint8_t texels[8] = {0, 0, 0, 255, 103, 100, 200, 255};
    std::copy(texels, texels + 8, bitmap.row(0));
    bitmap.hasTransparency = transparent;
    style.gradientType = type;
    // Scaling by 2 puts each odd device pixel halfway between two texels.
    style.fillMatrix = scaleMatrix(2 * kFixedOne, 2 * kFixedOne);
    EXPECT_TRUE(attachBitmap(style, &bitmap, ColorTransform{}));
    prepareBitmapMatrix(style, identityMatrix(), 0, 7);
    // Smoothing is requested here; the no-smoothing bit still turns it off, as the last smoothing
    // test shows.
    chooseBitmapSampling(style, true);
  }
  ~SmoothCase() { releaseStyleData(style); }

  std::vector<std::string> row(int x0, int count) {
    std::vector<PaintColor> out(count);
    computeStyleRun(style, x0, 0, count, out.data());
    std::vector<std::string> text;
    for (const PaintColor& c : out) text.push_back(rgba(c));
    return text;
  }
};

TEST(BitmapFill, SmoothedRepeatingFillBlendsAcrossTheWrap) {
  SmoothCase fill(0, false);
  EXPECT_TRUE(fill.style.smoothing);
  std::string half = rgba(100, 50, 50);
  // Pixel 2 is texel 1 with blue 103 cut to 102; pixel 3 blends texel 1 with texel 0 wrapped round
  // from the left edge, giving the same half as pixel 1.
  EXPECT_EQ(fill.row(0, 4), (std::vector<std::string>{rgba(0, 0, 0), half, rgba(200, 100, 102), half}));
}

TEST(BitmapFill, SmoothedTransparentBitmapWeightsAllFourChannels) {
  SmoothCase fill(0, true);
  // The transparent path blends blue to 51 where the opaque one gives 50.
  EXPECT_EQ(fill.row(1, 1), (std::vector<std::string>{rgba(100, 50, 51, 255)}));
}

TEST(BitmapFill, SmoothedClampedFillNeverShowsTheOtherSide) {
  SmoothCase fill(kBitmapClamped, false);
  std::string last = rgba(200, 100, 102);
  // Clamped: pixels past the right edge repeat texel 1 with no blend toward texel 0, and pixels
  // left of the bitmap show texel 0.
  EXPECT_EQ(fill.row(2, 4), (std::vector<std::string>{last, last, last, last}));
  EXPECT_EQ(fill.row(-3, 3), (std::vector<std::string>{rgba(0, 0, 0), rgba(0, 0, 0), rgba(0, 0, 0)}));
}

TEST(BitmapFill, NoSmoothingBitKeepsNearestSampling) {
  SmoothCase fill(kBitmapNoSmoothing, false);
  EXPECT_FALSE(fill.style.smoothing);
  // With nearest sampling, pixel 1 at texel position 0.5 takes texel 0.
  EXPECT_EQ(fill.row(1, 1), (std::vector<std::string>{rgba(0, 0, 0)}));
}

// The run writer copies nearest texels straight into direct-color frames.
// At 24 and 32 bits that gives the very bytes the general path writes.
TEST(BitmapFill, DirectCopyMatchesTheGeneralPathAtFullColor) {
  Matrix turned = identityMatrix();
  // A rotated, slightly scaled inverse matrix with an odd translation, so the direct path walks
  // texels at an angle.
  turned.a = 40000, turned.b = 9000, turned.c = -9000, turned.d = 40000;
  turned.tx = -123456, turned.ty = 654321;
  // Unscaled, with positions that run past the 32-bit range along a row.
  Matrix farRight = identityMatrix();
  farRight.tx = INT32_MAX - 10 * kFixedOne;
  for (BitmapFormat format : {BitmapFormat::Palette8, BitmapFormat::Rgb555, BitmapFormat::Bgra32}) {
    for (uint8_t type : {uint8_t(kBitmapNoSmoothing), uint8_t(kBitmapClamped | kBitmapNoSmoothing)}) {
      // Placement 0 keeps the plain translation; 1 and 2 overwrite the inverse paint matrix that
      // FillCase prepared.
      for (int placement = 0; placement < 3; ++placement) {
        FillCase fill(format, type, 5, 4);
        if (placement == 1) fill.style.inversePaint = turned;
        if (placement == 2) fill.style.inversePaint = farRight;
        for (PixelFormat frameFormat : {PixelFormat::Bgra32, PixelFormat::Bgr24}) {
          // Same size frames: one filled by writeStyleRun, the other by computing colors and
          // writing them through the general row writer.
          auto direct = FrameBuffer::create(frameFormat, 24, 12);
          auto general = FrameBuffer::create(frameFormat, 24, 12);
          std::vector<PaintColor> colors(30);
          for (int y = 0; y < 12; ++y) {
            // The run covers x from -3 to 27, 30 pixels that overhang both edges of the 24-pixel
            // frame.
            writeStyleRun(fill.style, *direct, y, -3, 27);
            computeStyleRun(fill.style, -3, y, 30, colors.data());
            general->writeRow(y, -3, 27, colors.data());
          }
          // The whole buffer is compared byte for byte, padding included.
          size_t bytes = size_t(direct->rowBytes()) * 12;
          EXPECT_TRUE(std::equal(direct->bits(), direct->bits() + bytes, general->bits()))
              << int(format) << " type " << int(type) << " placement " << placement << " frame " << int(frameFormat);
        }
      }
    }
  }
}

// A 5-5-5 bitmap on a 5-5-5 frame keeps its exact texels where the general
// path would dither them; what the copy cannot do goes the general way.
TEST(BitmapFill, DirectCopyIsExactAtSixteenBitsAndKnowsItsLimits) {
  FillCase fill(BitmapFormat::Rgb555, kBitmapClamped | kBitmapNoSmoothing, 0, 0);
  auto frame = FrameBuffer::create(PixelFormat::Rgb555, 3, 2);
  frame->setConversionMode(2);
  // The run is copied straight into the 5-5-5 frame, with no conversion of the texels.
  for (int y = 0; y < 2; ++y) writeStyleRun(fill.style, *frame, y, 0, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = frame->row(y) + 2 * x;
      // Each frame pixel must equal the packed texel fillBitmap wrote, low byte first.
      EXPECT_EQ(p[0] | p[1] << 8, (10 * x + 1) << 10 | (10 * y + 1) << 5 | 7) << x << "," << y;
    }

  auto palette = FrameBuffer::create(PixelFormat::Palette8, 3, 2);
  // Each call below returns false when the direct copy can't handle the case: a palette frame, a
  // highlight, smoothing or a color transform.
  EXPECT_FALSE(copyBitmapRun(fill.style, *palette, 0, 0, 3));
  fill.style.highlight = 1;
  EXPECT_FALSE(copyBitmapRun(fill.style, *frame, 0, 0, 3));
  fill.style.highlight = 0;
  fill.style.smoothing = true;
  EXPECT_FALSE(copyBitmapRun(fill.style, *frame, 0, 0, 3));
  ColorTransform cx;
  cx.redMul = 0;
  FillCase tinted(BitmapFormat::Rgb555, kBitmapNoSmoothing, 0, 0, withRecomputedFlags(cx));
  EXPECT_FALSE(copyBitmapRun(tinted.style, *frame, 0, 0, 3));
}

}  // namespace
}  // namespace lumora
