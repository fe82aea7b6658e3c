/*
 * Tests the gradient code in three layers. buildRampEntries turns ratio records into a
 * premultiplied color ramp indexed 0 to 256. linearGradientIndex and radialGradientIndex map
 * gradient coordinates to ramp indexes. The painting tests check that a prepared style renders the
 * ramp and gives each pixel one color however a run is cut. Styles pass through buildGradientRamp
 * and prepareGradientMatrix before use, and through releaseStyleData after.
 */
#include "render/paint/gradient.h"

#include <gtest/gtest.h>

#include "base/matrix.h"
#include "core/player/quality.h"
#include "test_scene.h"

namespace lumora {
namespace {

using test::rgba;

TEST(GradientRampTest, BlackToWhite) {
  GradientRecord records[2] = {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}};
  PaintColor ramp[kGradientRampSize];
  buildRampEntries(records, 2, ramp);
  EXPECT_EQ(rgba(ramp[0]), rgba(0, 0, 0));
  EXPECT_EQ(rgba(ramp[128]), rgba(128, 128, 128));
  EXPECT_EQ(rgba(ramp[255]), rgba(255, 255, 255));
  // Index 256 lies past the last ratio and repeats white.
  EXPECT_EQ(rgba(ramp[256]), rgba(255, 255, 255));
}

TEST(GradientRampTest, EndsRepeatAndColorsArePremultiplied) {
  // Two records share ratio 128, which gives a hard step: entry 128 is still blue, and every entry
  // after it uses the half-transparent green.
  GradientRecord records[3] = {
      {64, {255, 0, 0, 255}}, {128, {0, 0, 255, 255}}, {128, {0, 255, 0, 128}}};
  PaintColor ramp[kGradientRampSize];
  buildRampEntries(records, 3, ramp);
  EXPECT_EQ(rgba(ramp[0]), rgba(255, 0, 0));
  EXPECT_EQ(rgba(ramp[64]), rgba(255, 0, 0));
  EXPECT_EQ(rgba(ramp[96]), rgba(127, 0, 127));  // (255 * 32) / 64 rounded down
  EXPECT_EQ(rgba(ramp[128]), rgba(0, 0, 255));
  // Past the last ratio: the last color, premultiplied (255 * 129 >> 8).
  EXPECT_EQ(rgba(ramp[200]), rgba(0, 128, 0, 128));
  EXPECT_EQ(rgba(ramp[256]), rgba(0, 128, 0, 128));
}

TEST(GradientRampTest, FullyTransparentEntriesAreZero) {
  GradientRecord records[1] = {{0, {200, 100, 50, 0}}};
  PaintColor ramp[kGradientRampSize];
  buildRampEntries(records, 1, ramp);
  // With alpha 0, premultiplying zeroes every channel whatever the color.
  EXPECT_EQ(rgba(ramp[10]), rgba(0, 0, 0, 0));
}

TEST(GradientIndexTest, LinearSpansTheGradientSquare) {
  // The square spans ±16384 units scaled by 256, so index = (x / 256 + 16384) / 128. That makes 0
  // give 128, and values beyond either side clamp to 0 or 256.
  EXPECT_EQ(linearGradientIndex(-16384 * 256), 0);
  EXPECT_EQ(linearGradientIndex(-20000 * 256), 0);
  EXPECT_EQ(linearGradientIndex(0), 128);
  EXPECT_EQ(linearGradientIndex(16384 * 256), 256);
  EXPECT_EQ(linearGradientIndex(30000 * 256), 256);
}

TEST(GradientIndexTest, RadialCenterAndRim) {
  // The index is the distance from the center divided by 64 * 256, so 8192 * 256 gives 128.
  // Anything at or past radius 16384 * 256, even diagonally, clamps to 256.
  EXPECT_EQ(radialGradientIndex(0, 0), 0);
  EXPECT_EQ(radialGradientIndex(16384 * 256, 0), 256);
  EXPECT_EQ(radialGradientIndex(0, -16384 * 256), 256);
  EXPECT_EQ(radialGradientIndex(20000 * 256, 20000 * 256), 256);
  EXPECT_EQ(radialGradientIndex(8192 * 256, 0), 128);
}

TEST(GradientIndexTest, TrackedRadialIndexesFollowTheDistance) {
  // Along a row through the center, tracking from index to index must agree
  // with the square root it stands for.
  const int count = 256;
  uint16_t indexes[count];
  int32_t step = 128 * 256;
  int32_t gx = -128 * step, gy = 3000 * 256;
  radialGradientIndexes(gx, gy, step, 0, count, indexes);
  for (int i = 1; i < count; ++i) {
    // The expected index is the integer square root of u² + v² in units of 16384 (x >> 14), capped
    // at 256. At i = 128, u = 0 and v = 768000 >> 14 = 46, so the index must be 46 give or take
    // one.
    int64_t u = (gx + int64_t(i) * step) >> 14, v = gy >> 14;
    int64_t s = u * u + v * v;
    int expected = 0;
    while (expected < 256 && int64_t(expected + 1) * (expected + 1) <= s) ++expected;
    ASSERT_NEAR(indexes[i], expected, 1) << i;
  }
}

// A linear black-to-white gradient across 256 pixels: gradient x = 128 *
// (pixel - 128), so pixel x shows ramp entry x.
TEST(GradientPaintTest, LinearGradientAcrossARectangle) {
  for (uint8_t quality : {QualityState::Low, QualityState::High}) {
    test::TestScene scene(quality, 256, 2);
    scene.styles.emplace_back();
    PaintStyle* g = &scene.styles.back();
    g->kind = PaintKind::Gradient;
    g->gradientType = kLinearGradient;
    g->gradientCount = 2;
    g->gradient[0] = {0, {0, 0, 0, 255}};
    g->gradient[1] = {255, {255, 255, 255, 255}};
    g->fillMatrix = Matrix{0x200, 0, 0, 0x200, 128, 0};
    ASSERT_TRUE(buildGradientRamp(*g));
    // The device matrix is a pure scale by kFixedOne << shift with no offset, and
    // prepareGradientMatrix is given the same shift.
    Matrix device{kFixedOne << scene.raster.shift(), 0, 0, kFixedOne << scene.raster.shift(), 0, 0};
    prepareGradientMatrix(*g, device, scene.raster.shift(), 7);
    scene.rectObject(g, 0, 0, 256, 2);
    scene.render();
    // Every 15th pixel of row 1 is sampled, and both qualities must show gray x at pixel x.
    for (int x = 0; x < 256; x += 15) ASSERT_EQ(scene.at(x, 1), rgba(x, x, x)) << int(quality);
    releaseStyleData(*g);
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Partial updates cut runs anywhere: a pixel must get the same color from a
// run that starts at it, from one that starts far to its left, and from
// the single-pixel evaluation.
TEST(GradientPaintTest, PixelColorsDoNotDependOnWhereTheRunStarts) {
  for (uint8_t type : {uint8_t(kLinearGradient), uint8_t(kRadialGradient)}) {
    PaintStyle g;
    g.kind = PaintKind::Gradient;
    g.gradientType = type;
    g.gradientCount = 3;
    g.gradient[0] = {0, {255, 0, 0, 255}};
    g.gradient[1] = {90, {0, 255, 0, 255}};
    g.gradient[2] = {255, {0, 0, 255, 255}};
    g.fillMatrix = Matrix{0x1234, 0x0777, -0x0555, 0x1111, 3000, 2000};
    ASSERT_TRUE(buildGradientRamp(g));
    // A device scale of 4 is paired with shift 2, and the fill matrix has off-diagonal terms, so
    // the gradient is rotated and skewed relative to the rows.
    prepareGradientMatrix(g, Matrix{kFixedOne * 4, 0, 0, kFixedOne * 4, 0, 0}, 2, 7);
    const int width = 300;
    for (int y : {0, 37, 149}) {
      PaintColor whole[width];
      gradientRun(g, 0, y, width, whole);
      // The starts include 299, a one-pixel run at the row's end. Each partial run and each
      // gradientColorAt result must match the whole-row result exactly.
      for (int start : {1, 17, 128, 255, 299}) {
        PaintColor part[width];
        gradientRun(g, start, y, width - start, part);
        for (int x = start; x < width; ++x) {
          ASSERT_EQ(part[x - start], whole[x]) << int(type) << " y " << y << " start " << start << " x " << x;
          ASSERT_EQ(gradientColorAt(g, x, y), whole[x]) << int(type) << " y " << y << " x " << x;
        }
      }
    }
    releaseStyleData(g);
  }
}

}  // namespace
}  // namespace lumora
