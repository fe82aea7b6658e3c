/*
 * Checks premultiply and compositeOver, a source-over blend of a premultiplied source onto a
 * destination, against hand-worked colors and, on random input, against compositeOverScalar.
 * PaintColor lists blue, green, red, alpha while rgba() takes red first, so the expected values
 * appear reversed.
 */
#include "render/paint/compositing.h"

#include <gtest/gtest.h>

#include <random>

#include "render/paint/paint_style.h"
#include "test_scene.h"

namespace lumora {
namespace {

using test::rgba;

TEST(CompositingTest, HalfTransparentRedOverOpaqueWhite) {
  PaintColor red = premultiply(PaintColor{0, 0, 255, 128});
  EXPECT_EQ(rgba(red), rgba(128, 0, 0, 128));
  // Green and blue keep white's 255 scaled by the remaining 127 of alpha; red adds the source's
  // 128 to that and reaches 255.
  EXPECT_EQ(rgba(compositeOver(red, PaintColor{255, 255, 255, 255})), rgba(255, 127, 127, 255));
}

TEST(CompositingTest, OpaqueSourceReplacesAndClearSourceKeeps) {
  PaintColor dst{10, 20, 30, 40};
  EXPECT_EQ(rgba(compositeOver(PaintColor{1, 2, 3, 255}, dst)), rgba(3, 2, 1, 255));
  EXPECT_EQ(rgba(compositeOver(PaintColor{0, 0, 0, 0}, dst)), rgba(dst));
}

TEST(CompositingTest, PackedFormMatchesLaneByLane) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  // The fixed seed 7 makes any mismatch reproducible, and ASSERT stops at the first one.
  for (int i = 0; i < 200000; ++i) {
    PaintColor src = premultiply(PaintColor{uint16_t(byte(random)), uint16_t(byte(random)),
                                              uint16_t(byte(random)), uint16_t(byte(random))});
    PaintColor dst{uint16_t(byte(random)), uint16_t(byte(random)), uint16_t(byte(random)),
                   uint16_t(byte(random))};
    ASSERT_EQ(rgba(compositeOver(src, dst)), rgba(compositeOverScalar(src, dst)));
  }
}

TEST(PremultiplyTest, UsesAlphaPlusOne) {
  EXPECT_EQ(rgba(premultiply(PaintColor{255, 255, 255, 128})), rgba(128, 128, 128, 128));
  EXPECT_EQ(rgba(premultiply(PaintColor{200, 100, 50, 255})), rgba(50, 100, 200, 255));
  EXPECT_EQ(rgba(premultiply(PaintColor{255, 255, 255, 0})), rgba(0, 0, 0, 0));
}

}  // namespace
}  // namespace lumora
