/*
 * Checks the Rect helpers against cases worked by hand. A Rect is written as xmin, xmax, ymin,
 * ymax, and points on either edge count as inside. The empty rect stands for "nothing": union
 * ignores it, and intersection, overlap, inset, offset and scaling all leave it empty.
 */
#include "base/rect.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// kR covers x 0..10 and y 0..20 and is the shared operand of the tests below.
const Rect kR{0, 10, 0, 20};

TEST(RectTest, EmptyAndHuge) {
  Rect empty = emptyRect();
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty, (Rect{0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF}));
  EXPECT_EQ(hugeRect(), (Rect{-4194304, 4194303, -4194304, 4194303}));
  EXPECT_EQ(rectFromPoints({5, -1}, {-3, 7}), (Rect{-3, 5, -1, 7}));
  EXPECT_EQ(rectFromPoint({4, 9}), (Rect{4, 4, 9, 9}));
}

TEST(RectTest, UnionTreatsEmptyAsNothing) {
  EXPECT_EQ(unionRect(emptyRect(), kR), kR);
  EXPECT_EQ(unionRect(kR, emptyRect()), kR);
  // Union takes each minimum and each maximum: x runs from min(0,-5) to max(10,3), and y from
  // min(0,15) to max(20,40).
  EXPECT_EQ(unionRect(kR, Rect{-5, 3, 15, 40}), (Rect{-5, 10, 0, 40}));
  EXPECT_TRUE(unionRect(emptyRect(), emptyRect()).isEmpty());
}

TEST(RectTest, Intersection) {
  // Edges are inclusive, so sharing only x=10 still leaves a one-column rect, while starting at 11
  // leaves nothing.
  Rect touching = intersectRect(kR, Rect{10, 30, 5, 8});
  EXPECT_FALSE(touching.isEmpty());
  EXPECT_EQ(touching, (Rect{10, 10, 5, 8}));
  EXPECT_TRUE(intersectRect(kR, Rect{11, 30, 5, 8}).isEmpty());
  EXPECT_TRUE(intersectRect(kR, emptyRect()).isEmpty());
  EXPECT_TRUE(intersectRect(emptyRect(), kR).isEmpty());
}

TEST(RectTest, Overlap) {
  EXPECT_TRUE(rectsOverlap(kR, Rect{10, 30, 20, 25}));
  EXPECT_FALSE(rectsOverlap(kR, Rect{11, 30, 5, 8}));
  EXPECT_FALSE(rectsOverlap(kR, Rect{0, 10, 21, 30}));
  EXPECT_FALSE(rectsOverlap(emptyRect(), kR));
}

TEST(RectTest, InsetOutsetAndOffset) {
  // Inset 6 puts xmin 6 past xmax 4, which empties the rect; inset 5 still leaves the single
  // column x=5.
  EXPECT_TRUE(insetRect(kR, 6).isEmpty());
  EXPECT_EQ(insetRect(kR, 5), (Rect{5, 5, 5, 15}));
  EXPECT_EQ(outsetRect(kR, 2), (Rect{-2, 12, -2, 22}));
  EXPECT_TRUE(outsetRect(kR, -11).isEmpty());
  EXPECT_TRUE(insetRect(emptyRect(), -100).isEmpty());
  EXPECT_EQ(offsetRect(kR, 3, -4), (Rect{3, 13, -4, 16}));
  EXPECT_TRUE(offsetRect(emptyRect(), 3, -4).isEmpty());
}

TEST(RectTest, AddPointAndContains) {
  Rect r = addPointToRect(emptyRect(), {3, 4});
  EXPECT_EQ(r, (Rect{3, 3, 4, 4}));
  r = addPointToRect(r, {-1, 10});
  EXPECT_EQ(r, (Rect{-1, 3, 4, 10}));
  EXPECT_TRUE(rectContains(r, {3, 10}));
  EXPECT_FALSE(rectContains(r, {4, 10}));
  EXPECT_FALSE(rectContains(emptyRect(), {0, 0}));
}

TEST(RectTest, NearEquality) {
  EXPECT_TRUE(rectsNearlyEqual(emptyRect(), emptyRect(), 0));
  EXPECT_FALSE(rectsNearlyEqual(emptyRect(), kR, 1000));
  EXPECT_FALSE(rectsNearlyEqual(kR, emptyRect(), 1000));
  // Each edge may differ by up to the tolerance: 0/2, 10/8, 0/-2 and 20/22 all differ by 2, but 23
  // differs by 3.
  EXPECT_TRUE(rectsNearlyEqual(kR, Rect{2, 8, -2, 22}, 2));
  EXPECT_FALSE(rectsNearlyEqual(kR, Rect{2, 8, -2, 23}, 2));
}

TEST(RectTest, ReferencePoints) {
  const Rect r{-3, 10, 0, 7};
  // Indexes 0-3 are the corners, starting at xmin,ymax and going clockwise. Indexes 4-7 are the
  // top, right, bottom and left midpoints, and 8 and 9 are both the centre; (-3+10)/2 gives 3.
  const Point expected[] = {{-3, 7}, {10, 7}, {10, 0}, {-3, 0}, {3, 7}, {10, 3}, {3, 0}, {-3, 3}, {3, 3}, {3, 3}};
  for (int i = 0; i < 10; i++) EXPECT_EQ(referencePoint(r, i), expected[i]) << i;
}

TEST(RectTest, DiagonalAndDistance) {
  EXPECT_EQ(diagonalLength(Rect{0, 30, 0, 40}), 50);
  // The gaps are 3 in x (10 to 13) and 4 in y (20 to 24), giving 5; where one axis overlaps, only
  // the other gap counts.
  EXPECT_EQ(rectDistance(kR, Rect{13, 20, 24, 30}), 5);
  EXPECT_EQ(rectDistance(kR, Rect{17, 20, 5, 30}), 7);   // overlapping in y
  EXPECT_EQ(rectDistance(kR, Rect{-20, -10, 5, 30}), 10);
  EXPECT_EQ(rectDistance(kR, Rect{5, 6, 5, 6}), 0);
}

TEST(RectTest, ScalingByTheAntiAliasingFactor) {
  EXPECT_EQ(scaleUp(Rect{-1, 2, 3, 4}, 4), (Rect{-4, 8, 12, 16}));
  // Division drops the fraction toward zero: -5/4 gives -1 and 9/4 gives 2.
  EXPECT_EQ(scaleDown(Rect{-5, 7, -8, 9}, 4), (Rect{-1, 1, -2, 2}));
  EXPECT_TRUE(scaleUp(emptyRect(), 4).isEmpty());
  EXPECT_TRUE(scaleDown(emptyRect(), 4).isEmpty());
}

}  // namespace
}  // namespace lumora
