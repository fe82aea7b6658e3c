// The invalid region's bookkeeping: growth, clipping, merging by least added
// area, and the cuts that keep rendered rectangles apart.
#include "core/stage/invalid_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace lumora {
namespace {

// 100 x 80 pixels at factor 4: sub-pixels 0..400 x 0..320.
InvalidRegion screenOf100x80() {
  InvalidRegion region;
  region.setScreen(100, 80, 4);
  region.clear();
  return region;
}

TEST(InvalidRegionTest, GrowsByTwiceTheFactorAndKeepsToTheScreen) {
  InvalidRegion region = screenOf100x80();
  region.invalidate(Rect{100, 120, 40, 60});
  ASSERT_EQ(region.count(), 1);
  EXPECT_EQ(region.rect(0), (Rect{92, 128, 32, 68}));
  EXPECT_EQ(region.area(0), 36 * 36);

  region.invalidate(Rect{-50, 10, 300, 900});
  ASSERT_EQ(region.count(), 2);
  EXPECT_EQ(region.rect(1), (Rect{0, 18, 292, 320}));
  EXPECT_EQ(region.bounds(), (Rect{0, 128, 32, 320}));
}

TEST(InvalidRegionTest, WhatLiesOffTheScreenChangesNothing) {
  InvalidRegion region = screenOf100x80();
  region.invalidate(Rect{500, 600, 10, 20});
  region.invalidate(Rect{-100, -9, 10, 20});  // grown, it ends 1 sub-pixel short
  region.invalidate(Rect{});
  EXPECT_TRUE(region.empty());
  EXPECT_TRUE(region.bounds().isEmpty());
}

TEST(InvalidRegionTest, AFourthRectangleMergesThePairThatAddsLeast) {
  InvalidRegion region = screenOf100x80();
  // Grown: A 0..20 x 0..20, B 30..50 x 0..20, C 292..320 x 200..220,
  // D 300..320 x 250..270. A+B adds 200, C+D adds 1000.
  region.invalidate(Rect{8, 12, 8, 12});
  region.invalidate(Rect{300, 312, 208, 212});
  region.invalidate(Rect{38, 42, 8, 12});
  EXPECT_EQ(region.count(), 3);
  region.invalidate(Rect{308, 312, 258, 262});
  ASSERT_EQ(region.count(), 3);
  EXPECT_EQ(region.rect(0), (Rect{0, 50, 0, 20}));
  EXPECT_EQ(region.area(0), 1000);
  EXPECT_EQ(region.rect(1), (Rect{292, 320, 200, 220}));
  EXPECT_EQ(region.rect(2), (Rect{300, 320, 250, 270}));
}

TEST(InvalidRegionTest, TwoFarRectanglesStayApart) {
  InvalidRegion region = screenOf100x80();
  region.invalidate(Rect{10, 40, 10, 40});
  region.invalidate(Rect{350, 380, 280, 300});
  region.simplify();
  ASSERT_EQ(region.count(), 2);
  EXPECT_EQ(region.pixelRect(0), (Rect{0, 12, 0, 12}));
  EXPECT_EQ(region.pixelRect(1), (Rect{85, 97, 68, 77}));
}

TEST(InvalidRegionTest, SimplifyMergesWhatSavesAreaAndCutsOverlapsApart) {
  InvalidRegion region = screenOf100x80();
  // One inside another is merged away (the union adds nothing).
  region.invalidate(Rect{40, 200, 40, 200});
  region.invalidate(Rect{100, 120, 100, 120});
  region.simplify();
  ASSERT_EQ(region.count(), 1);
  EXPECT_EQ(region.rect(0), (Rect{32, 208, 32, 208}));

  // An L-shaped pair whose union would add area is cut instead.
  region.clear();
  region.invalidate(Rect{8, 208, 8, 48});     // 0..216 x 0..56, wide and flat
  region.invalidate(Rect{168, 208, 8, 308});  // 160..216 x 0..316, tall and narrow
  region.simplify();
  ASSERT_EQ(region.count(), 2);
  EXPECT_EQ(region.rect(0), (Rect{0, 216, 0, 56}));
  EXPECT_EQ(region.rect(1), (Rect{160, 216, 56, 316}));
}

TEST(InvalidRegionTest, ChangingTheScreenInvalidatesItAll) {
  InvalidRegion region = screenOf100x80();
  region.setScreen(100, 80, 4);
  EXPECT_TRUE(region.empty());
  region.setScreen(100, 80, 2);
  ASSERT_EQ(region.count(), 1);
  EXPECT_EQ(region.rect(0), (Rect{0, 200, 0, 160}));
  EXPECT_EQ(region.pixelRect(0), (Rect{0, 100, 0, 80}));
}

// Whatever arrives, the rectangles to render never overlap in pixels and
// cover every pixel that an invalidated rectangle touched.
TEST(InvalidRegionTest, RenderedRectanglesAreDisjointAndCoverEveryInvalidPixel) {
  std::mt19937 random(7);
  for (int f : {1, 2, 4}) {
    for (int round = 0; round < 300; ++round) {
      InvalidRegion region;
      region.setScreen(60, 40, f);
      region.clear();
      std::vector<Rect> wanted;
      int n = 1 + int(random() % 7);
      for (int i = 0; i < n; ++i) {
        int32_t x = int32_t(random() % (70 * f)) - 5 * f, y = int32_t(random() % (50 * f)) - 5 * f;
        Rect r{x, x + int32_t(random() % (30 * f)), y, y + int32_t(random() % (20 * f))};
        wanted.push_back(r);
        region.invalidate(r);
      }
      region.simplify();
      std::vector<int> hits(60 * 40, 0);
      for (int i = 0; i < region.count(); ++i) {
        Rect p = region.pixelRect(i);
        for (int y = p.ymin; y < p.ymax; ++y) {
          for (int x = p.xmin; x < p.xmax; ++x) hits[size_t(y * 60 + x)]++;
        }
      }
      for (int v : hits) ASSERT_LE(v, 1) << "f " << f << " round " << round;
      for (const Rect& r : wanted) {
        // Every pixel holding a sub-pixel of r (inclusive bounds).
        for (int y = std::max(r.ymin, 0) / f; y <= std::min(r.ymax, 40 * f - 1) / f; ++y) {
          for (int x = std::max(r.xmin, 0) / f; x <= std::min(r.xmax, 60 * f - 1) / f; ++x) {
            ASSERT_EQ(hits[size_t(y * 60 + x)], 1) << "f " << f << " round " << round << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumora
