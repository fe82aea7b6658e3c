/*
 * Tests for point helpers and fixed-point trigonometry. These include the vectorLength table and
 * its accuracy, octagonal distance, normalizing, interpolation and polar points. They also cover
 * vector angles, anti-aliasing scale factors, FixedSin, FixedCos and FixedAtan2, and a midpoint
 * that cannot overflow.
 */
#include "base/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/fixed_trig.h"

namespace lumora {
namespace {

TEST(VectorLengthTest, TableHoldsRoundedSquareRoots) {
  const auto& table = vectorLengthTable();
  // Entry i is sqrt(1 + (i/64)^2) scaled by 2^20 and rounded, so entry 0 is exactly 2^20. The
  // extra entry 65 repeats entry 64.
  for (int i = 0; i <= 64; i++) {
    long double exact = std::ldexp(std::sqrt(1.0L + (i / 64.0L) * (i / 64.0L)), 20);
    EXPECT_EQ(table[i], int32_t(std::llround(exact))) << i;
  }
  EXPECT_EQ(table[0], 1048576);
  EXPECT_EQ(table[32], 1172344);
  EXPECT_EQ(table[64], 1482910);
  EXPECT_EQ(table[65], table[64]);
}

// (100, 100) gives 141.42, which rounds down to 141. INT32_MIN has no positive int32 counterpart,
// so its length saturates to INT32_MAX.
TEST(VectorLengthTest, Examples) {
  const struct {
    int32_t x, y, length;
  } cases[] = {
      {0, 0, 0}, {3, 4, 5}, {-4, -3, 5}, {-7, 0, 7}, {0, 9, 9}, {100, 100, 141}, {20000, 1, 20000},
      {INT32_MIN, 0, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(vectorLength(c.x, c.y), c.length) << c.x << "," << c.y;
}

TEST(VectorLengthTest, StaysCloseToTheTrueLength) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(-2000000, 2000000);
  for (int i = 0; i < 20000; i++) {
    int32_t x = coordinate(random), y = coordinate(random);
    double exact = std::hypot(double(x), double(y));
    // The allowed error is one unit plus 3e-5 of the true length.
    EXPECT_NEAR(vectorLength(x, y), exact, 1.0 + exact * 3e-5) << x << "," << y;
  }
}

TEST(PointTest, OctagonalDistance) {
  // Each case equals the larger delta plus half the smaller: 10 + 4 / 2 = 12 and 10 + 10 / 2 = 15.
  EXPECT_EQ(octagonalDistance({0, 0}, {10, 4}), 12);
  EXPECT_EQ(octagonalDistance({10, 4}, {0, 0}), 12);
  EXPECT_EQ(octagonalDistance({-5, -5}, {5, 5}), 15);
  EXPECT_EQ(octagonalDistance({3, 3}, {3, 3}), 0);
}

TEST(PointTest, NormalizeAndInterpolate) {
  // (3, 4) has length 5, so scaling it to length 10 gives (6, 8), and the zero vector stays zero.
  // An interpolation factor of 0x8000 is a half, so 1.5 rounds to 2.
  EXPECT_EQ(normalize({3, 4}, 10), (Point{6, 8}));
  EXPECT_EQ(normalize({0, 0}, 10), (Point{0, 0}));
  EXPECT_EQ(interpolate({0, 0}, {10, -10}, 0x8000), (Point{5, -5}));
  EXPECT_EQ(interpolate({7, 9}, {100, -3}, 0), (Point{7, 9}));
  EXPECT_EQ(interpolate({7, 9}, {100, -3}, kFixedOne), (Point{100, -3}));
  EXPECT_EQ(interpolate({0, 0}, {3, 3}, 0x8000), (Point{2, 2}));  // halves round upward
}

TEST(PointTest, PolarPointAndAngle) {
  EXPECT_EQ(polarPoint(100, 0), (Point{100, 0}));
  EXPECT_EQ(polarPoint(100, 90 << 16), (Point{0, 100}));
  // The optional third argument is the centre: 100 units at 180 degrees from (10, 20) lands on
  // (-90, 20).
  EXPECT_EQ(polarPoint(100, 180 << 16, {10, 20}), (Point{-90, 20}));
  EXPECT_EQ(polarPoint(1000, 45 << 16), (Point{707, 707}));
  EXPECT_EQ(vectorAngle({5, 5}), 45 << 16);
  EXPECT_EQ(vectorAngle({-5, -5}), -135 << 16);
  EXPECT_EQ(vectorAngle({0, 0}), 0);
}

TEST(PointTest, ScalingByTheAntiAliasingFactorTruncatesTowardZero) {
  EXPECT_EQ(scaleUp(Point{-3, 5}, 4), (Point{-12, 20}));
  // -7 / 4 = -1.75 truncates to -1, not -2.
  EXPECT_EQ(scaleDown(Point{-7, 7}, 4), (Point{-1, 1}));
  EXPECT_EQ(scaleDown(Point{-7, 7}, 1), (Point{-7, 7}));
}

// Angles are degrees in 16.16. Multiples of 90 are exact even past 360 and below zero.
TEST(FixedTrigTest, ExactOnTheAxes) {
  const struct {
    int degrees;
    Fixed sin, cos;
  } cases[] = {{0, 0, kFixedOne},     {90, kFixedOne, 0}, {180, 0, -kFixedOne}, {270, -kFixedOne, 0},
               {360, 0, kFixedOne},   {-90, -kFixedOne, 0}, {450, kFixedOne, 0}, {-720, 0, kFixedOne}};
  for (const auto& c : cases) {
    EXPECT_EQ(FixedSin(c.degrees << 16), c.sin) << c.degrees;
    EXPECT_EQ(FixedCos(c.degrees << 16), c.cos) << c.degrees;
  }
  EXPECT_EQ(FixedSin(30 << 16), 0x8000);
  EXPECT_EQ(FixedCos(60 << 16), 0x8000);
}

// Halfway between any two points, however far apart: the sum of two
// coordinates near the ends of the range no longer fits 32 bits.
TEST(PointTest, MidpointIsExactAcrossTheWholeRange) {
  const struct {
    Point a, b, mid;
  } kCases[] = {
      {{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}},
      {{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}},
      {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {-1, -1}},
      {{0x40000000, -0x40000000}, {0x40000001, -0x40000001}, {0x40000000, -0x40000001}},
      {{3, -3}, {4, -4}, {3, -4}},
  };
  for (const auto& c : kCases) {
    const Point m = midpoint(c.a, c.b);
    EXPECT_EQ(m.x, c.mid.x) << c.a.x << "," << c.b.x;
    EXPECT_EQ(m.y, c.mid.y) << c.a.y << "," << c.b.y;
  }
}

TEST(FixedTrigTest, WithinAUnitOfTheTrueValues) {
  std::mt19937 random(3);
  std::uniform_int_distribution<Fixed> angle(-(1000 << 16), 1000 << 16);
  for (int i = 0; i < 20000; i++) {
    Fixed a = angle(random);
    double radians = a / 65536.0 * M_PI / 180.0;
    // Each result must lie within 0.7 of a unit of the true value scaled by 65536, and sine must
    // be exactly odd.
    EXPECT_NEAR(FixedSin(a), std::sin(radians) * 65536.0, 0.7) << a;
    EXPECT_NEAR(FixedCos(a), std::cos(radians) * 65536.0, 0.7) << a;
    EXPECT_EQ(FixedSin(-a), -FixedSin(a)) << a;
  }
}

TEST(FixedTrigTest, Atan2WithinOneUnitOfTheTrueAngle) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> coordinate(-3000000, 3000000);
  for (int i = 0; i < 20000; i++) {
    int32_t x = coordinate(random), y = coordinate(random);
    if (x == 0 && y == 0) continue;
    double exact = std::atan2(double(y), double(x)) * 180.0 / M_PI * 65536.0;
    EXPECT_NEAR(FixedAtan2(y, x), exact, 1.0) << x << "," << y;
  }
  // The negative x axis gives +180, not -180, and INT32_MIN on both axes still gives -135.
  EXPECT_EQ(FixedAtan2(0, -1), 180 << 16);
  EXPECT_EQ(FixedAtan2(-1, 0), -90 << 16);
  EXPECT_EQ(FixedAtan2(INT32_MIN, INT32_MIN), -135 << 16);
  EXPECT_NEAR(FixedAtan2(1, INT32_MAX), 0, 1);
}

}  // namespace
}  // namespace lumora
