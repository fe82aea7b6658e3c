/*
 * Tests for Matrix, with linear terms a, b, c, d in 16.16 and translations tx, ty in whole units.
 * The tests cover inversion, including singular and degenerate cases, and its precision against a
 * double computation. They also cover transforming points, vectors and bounds, the order of
 * concatenation, shortcut paths against the full formulas, rect-to-rect mapping, near equality,
 * line widths and scaling down device matrices.
 */
#include "base/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/rect.h"

namespace lumora {
namespace {

constexpr Fixed kHalf = 0x8000;
constexpr Fixed kTwo = 0x20000;

// Scaling by 2 with (100, 200) inverts to 0.5 with -(0.5 * 100) = -50 and -100. A zero determinant
// gives identity, and a zero diagonal term saturates to 0x7FFFFFFF while d = 0.5 inverts to 2.
TEST(MatrixTest, InversionCases) {
  const struct {
    Matrix m, inverse;
  } cases[] = {
      {{kTwo, 0, 0, kTwo, 100, 200}, {kHalf, 0, 0, kHalf, -50, -100}},
      {{kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0}, identityMatrix()},  // singular
      {{0, 0, 0, kHalf, 0, 0}, {0x7FFFFFFF, 0, 0, kTwo, 0, 0}},              // no rotation: saturates
      {{0, 0, 0, 0, 0, 0}, {0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 0, 0}},
      {{0, kFixedOne, -kFixedOne, 0, 0, 0}, {0, -kFixedOne, kFixedOne, 0, 0, 0}},  // quarter turn
      {{0, kTwo, kTwo, 0, 40, 60}, {0, kHalf, kHalf, 0, -30, -20}},
  };
  for (const auto& c : cases) EXPECT_EQ(invert(c.m), c.inverse) << c.m.a << " " << c.m.b;
}

// The inverse computed in double from the same 16.16 terms.
Matrix exactInverse(const Matrix& m) {
  // tx and ty are used unscaled, so the inverse translation comes out in whole units, like the
  // matrix's own.
  double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, d = m.d / 65536.0;
  double det = a * d - b * c;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  auto fixed = [](double v) { return Fixed(std::llround(v * 65536.0)); };
  return {fixed(ia), fixed(ib), fixed(ic), fixed(id), Fixed(std::llround(-(ia * m.tx + ic * m.ty))),
          Fixed(std::llround(-(ib * m.tx + id * m.ty)))};
}

TEST(MatrixTest, InverseKeepsItsPrecisionAtEveryScale) {
  // Terms from 1/64 to 16000 take every branch of the determinant's scaling.
  const Fixed scales[] = {0x400, 0x1000, 0x10000, 0x35000, 0x1000000, 0x3E800000};
  const Fixed angles[] = {30 << 16, 100 << 16, -45 << 16, 7 << 16};
  for (Fixed scale : scales) {
    for (Fixed angle : angles) {
      // x is scaled by scale and y by half of it, then the result is rotated.
      Matrix m = concatenate(scaleMatrix(scale, scale / 2), rotationMatrix(angle));
      m.tx = 1234;
      m.ty = -777;
      Matrix inverse = invert(m), exact = exactInverse(m);
      // The tolerance is 2 units plus 1e-4 of the exact value.
      auto tolerance = [](Fixed v) { return 2.0 + std::abs(double(v)) * 1e-4; };
      EXPECT_NEAR(inverse.a, exact.a, tolerance(exact.a)) << scale << " " << angle;
      EXPECT_NEAR(inverse.b, exact.b, tolerance(exact.b)) << scale << " " << angle;
      EXPECT_NEAR(inverse.c, exact.c, tolerance(exact.c)) << scale << " " << angle;
      EXPECT_NEAR(inverse.d, exact.d, tolerance(exact.d)) << scale << " " << angle;
      EXPECT_NEAR(inverse.tx, exact.tx, tolerance(exact.tx)) << scale << " " << angle;
      EXPECT_NEAR(inverse.ty, exact.ty, tolerance(exact.ty)) << scale << " " << angle;
    }
  }
}

TEST(MatrixTest, TransformPointsVectorsAndBounds) {
  const Matrix m{kTwo, 0, 0, kHalf, 10, -10};
  EXPECT_EQ(transformPoint(m, {5, 7}), (Point{20, -6}));  // 3.5 rounds up to 4
  // transformVector ignores tx and ty: (5 * 2, 7 * 0.5) = (10, 3.5), which rounds to (10, 4).
  EXPECT_EQ(transformVector(m, {5, 7}), (Point{10, 4}));
  EXPECT_EQ(transformPoint(identityMatrix(), {-9, 9}), (Point{-9, 9}));

  const Matrix quarterTurn = rotationMatrix(90 << 16);
  EXPECT_EQ(quarterTurn, (Matrix{0, kFixedOne, -kFixedOne, 0, 0, 0}));
  // A quarter turn has b = 1 and c = -1, so (3, 1) maps to (a*x + c*y, b*x + d*y) = (-1, 3). A
  // Rect is listed as x min, x max, y min, y max, so x in [0, 10] and y in [0, 20] become x in
  // [-20, 0] and y in [0, 10].
  EXPECT_EQ(transformPoint(quarterTurn, {3, 1}), (Point{-1, 3}));
  EXPECT_EQ(transformBounds(quarterTurn, Rect{0, 10, 0, 20}), (Rect{-20, 0, 0, 10}));
  EXPECT_TRUE(transformBounds(quarterTurn, emptyRect()).isEmpty());
}

TEST(MatrixTest, ConcatenateAppliesTheFirstMatrixFirst) {
  const Matrix scale = scaleMatrix(kTwo, kTwo);
  Matrix move = identityMatrix();
  move.tx = 100;
  // Scaling first leaves the move at 100, while moving first means the 100 is then doubled to 200.
  EXPECT_EQ(concatenate(scale, move), (Matrix{kTwo, 0, 0, kTwo, 100, 0}));
  EXPECT_EQ(concatenate(move, scale), (Matrix{kTwo, 0, 0, kTwo, 200, 0}));
  const Matrix m{0x12345, 0x678, -0x9AB, 0xCDEF0, 55, -66};
  EXPECT_EQ(concatenate(identityMatrix(), m), m);
  EXPECT_EQ(concatenate(m, identityMatrix()), m);
  Point p{321, -123};
  EXPECT_NEAR(transformPoint(concatenate(m, scale), p).x, transformPoint(scale, transformPoint(m, p)).x, 1);
}

Matrix randomMatrix(std::mt19937& random, bool rotated) {
  std::uniform_int_distribution<int32_t> term(-0x400000, 0x400000), translation(-1 << 24, 1 << 24);
  Matrix m{term(random), 0, 0, term(random), translation(random), translation(random)};
  if (rotated) {
    m.b = term(random);
    m.c = term(random);
  }
  return m;
}

TEST(MatrixTest, ShortcutsMatchTheFullFormulas) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int32_t> coordinate(-(1 << 20), 1 << 20);
  for (int i = 0; i < 50000; i++) {
    // Only m1 is rotated when i % 4 == 1, only m2 when i % 4 == 2, and neither otherwise. The
    // shortcuts must match the full formulas exactly, not just nearly.
    Matrix m1 = randomMatrix(random, i % 4 == 1), m2 = randomMatrix(random, i % 4 == 2);
    ASSERT_EQ(concatenate(m1, m2), concatenateFull(m1, m2)) << i;
    Point p{coordinate(random), coordinate(random)};
    ASSERT_EQ(transformPoint(m1, p), transformPointFull(m1, p)) << i;
    Matrix linear = m1;
    linear.tx = linear.ty = 0;
    ASSERT_EQ(transformVector(m1, p), transformPointFull(linear, p)) << i;
  }
}

TEST(MatrixTest, RectToRectMapping) {
  // A 100 by 50 source onto a 200 by 100 target scales by 2 and moves to (10, 20). In the second
  // case tx = 0 - 4 * 0.5 = -2 and ty = 0 - 6 * 2 = -12.
  EXPECT_EQ(rectToRectMatrix(Rect{0, 100, 0, 50}, Rect{10, 210, 20, 120}), (Matrix{kTwo, 0, 0, kTwo, 10, 20}));
  EXPECT_EQ(rectToRectMatrix(Rect{4, 104, 6, 56}, Rect{0, 50, 0, 100}), (Matrix{kHalf, 0, 0, kTwo, -2, -12}));
  // A source narrower than 2 counts as 1 wide.
  EXPECT_EQ(rectToRectMatrix(Rect{5, 5, 0, 1}, Rect{0, 8, 0, 8}), (Matrix{8 << 16, 0, 0, 8 << 16, -40, 0}));
}

TEST(MatrixTest, NearEqualityAndAxisAlignment) {
  const Matrix m{kFixedOne, 16, -16, 5, 0, 0};
  // b and c up to 16 still count as axis-aligned, but 17 does not, and neither does a negative a
  // or a zero d. Near equality allows each term to differ by up to 3, so a ty off by 4 fails.
  EXPECT_TRUE(isAxisAligned(m));
  EXPECT_FALSE(isAxisAligned(Matrix{kFixedOne, 17, 0, 5, 0, 0}));
  EXPECT_FALSE(isAxisAligned(Matrix{-kFixedOne, 0, 0, 5, 0, 0}));
  EXPECT_FALSE(isAxisAligned(Matrix{kFixedOne, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(matricesNearlyEqual(m, Matrix{kFixedOne + 3, 13, -13, 2, 3, -3}, 3));
  EXPECT_FALSE(matricesNearlyEqual(m, Matrix{kFixedOne, 16, -16, 5, 0, 4}, 3));
}

TEST(MatrixTest, LineWidths) {
  EXPECT_EQ(scaleLineWidth(identityMatrix(), 20), 20);
  EXPECT_EQ(scaleLineWidth(scaleMatrix(kTwo, kTwo), 20), 40);
  // 20 * 1/256 is well below 1, so the width is held at 1, while a zero width stays 0 and a
  // 45-degree rotation keeps 100.
  EXPECT_EQ(scaleLineWidth(scaleMatrix(0x100, 0x100), 20), 1);  // never thinner than 1
  EXPECT_EQ(scaleLineWidth(identityMatrix(), 0), 0);
  EXPECT_EQ(scaleLineWidth(rotationMatrix(45 << 16), 100), 100);
}

TEST(MatrixTest, DeviceMatrixToPixels) {
  const Matrix m{0x3333, 0, 0, 0x3333, 400, -80};
  EXPECT_EQ(scaleDownDeviceMatrix(m, 1), m);
  // 0x3333 / 4 = 0xCCC.C rounds to 0x0CCD and 400 / 4 = 100. Halving gives 0x1999.8, which rounds
  // to 0x199A.
  EXPECT_EQ(scaleDownDeviceMatrix(m, 4), (Matrix{0x0CCD, 0, 0, 0x0CCD, 100, -20}));
  EXPECT_EQ(scaleDownDeviceMatrix(m, 2), (Matrix{0x199A, 0, 0, 0x199A, 200, -40}));
}

}  // namespace
}  // namespace lumora
