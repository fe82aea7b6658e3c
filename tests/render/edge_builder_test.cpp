/*
 * Drives the edge builder through an EdgeSink and inspects the RasterEdge list it fills.
 * Horizontal lines vanish, and edges are stored top to bottom with a direction. Curves are clamped
 * or split at their vertical extremum, tall curves are halved within a depth limit, and nearly
 * straight curves are flagged. Far or out-of-rectangle geometry is dropped, folded or cut. New
 * edges go to the head of the list, so edges() returns them newest first.
 */
#include "render/raster/edge_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

// Owns the pool and list head the sink writes into, plus one fill style; the destructor returns
// the listed edges to the pool before the pool member is destroyed.
struct Built {
  RecordPool<RasterEdge> pool;
  RasterEdge* list = nullptr;
  PaintStyle style;
  EdgeSink sink;
  Built() {
    sink.pool = &pool;
    sink.list = &list;
    sink.fill0 = &style;
  }
  ~Built() { releaseEdges(pool, list); }
  std::vector<RasterEdge*> edges() const {
    std::vector<RasterEdge*> out;
    for (RasterEdge* e = list; e; e = e->next) out.push_back(e);
    return out;
  }
};

TEST(EdgeBuilderTest, HorizontalEdgesContributeNothing) {
  Built b;
  addLine(b.sink, {0, 5}, {100, 5});
  EXPECT_TRUE(b.edges().empty());
}

TEST(EdgeBuilderTest, EdgesRunTopToBottomAndRememberTheirDirection) {
  Built b;
  // This line runs upward, so it is stored flipped with direction -1; because it is added first,
  // it ends up second in the list.
  addLine(b.sink, {3, 10}, {7, 2});
  addLine(b.sink, {1, 2}, {1, 9});
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0]->direction, 1);
  EXPECT_EQ(edges[1]->direction, -1);
  EXPECT_EQ(edges[1]->start.y, 2);
  EXPECT_EQ(edges[1]->start.x, 7);
  EXPECT_EQ(edges[1]->end.y, 10);
}

TEST(EdgeBuilderTest, ControlPointSlightlyOutsideIsClampedNotSplit) {
  Built b;
  addEdge(b.sink, {0, 10}, {40, 9}, {80, 100}, false);
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->control.y, 10);
  EXPECT_FALSE(edges[0]->straight);
}

TEST(EdgeBuilderTest, CurveBeyondItsEndsIsSplitAtTheExtremum) {
  Built b;
  // The control point lies below both ends, so the curve peaks at t = 0.5 with y = 0.25·0 +
  // 0.5·100 + 0.25·0 = 50, and it is split there into a falling half and a rising half.
  addEdge(b.sink, {0, 0}, {50, 100}, {100, 0}, false);
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 2u);
  for (RasterEdge* e : edges) {
    EXPECT_LE(e->start.y, e->control.y);
    EXPECT_LE(e->control.y, e->end.y);
    EXPECT_EQ(e->end.y, 50);  // the extremum of the curve
  }
  EXPECT_NE(edges[0]->direction, edges[1]->direction);
}

TEST(EdgeBuilderTest, TallCurvesAreSplitUntilEveryPieceIsAtMost256High) {
  Built b;
  addEdge(b.sink, {0, 0}, {900, 300}, {100, 1000}, false);
  auto edges = b.edges();
  EXPECT_GE(edges.size(), 4u);
  int32_t covered = 0;
  for (RasterEdge* e : edges) {
    EXPECT_LE(e->end.y - e->start.y, 256);
    // The heights sum to 1000, so the pieces neither overlap nor leave gaps.
    covered += e->end.y - e->start.y;
  }
  EXPECT_EQ(covered, 1000);
}

TEST(EdgeBuilderTest, SplittingStopsAtTheDepthLimit) {
  Built b;
  b.sink.limits.maxSplitDepth = 2;
  // The control point sits on the chord, so the curve is monotonic and only its 4000 height forces
  // splitting.
  addEdge(b.sink, {0, 0}, {10, 2000}, {20, 4000}, false);
  // Two levels of halving give four pieces of 1000; they are still too tall
  // and are dropped rather than split further.
  EXPECT_TRUE(b.edges().empty());
}

TEST(EdgeBuilderTest, NearlyStraightCurvesAreMarkedStraight) {
  Built b;
  // The control points are 1 and 10 off the chord's midpoint (50, 50). The second curve added is
  // edges[0] and stays curved, while the slight one is flagged straight.
  addEdge(b.sink, {0, 0}, {51, 50}, {100, 100}, false);
  addEdge(b.sink, {0, 0}, {60, 50}, {100, 100}, false);
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_FALSE(edges[0]->straight);
  EXPECT_TRUE(edges[1]->straight);
}

TEST(EdgeBuilderTest, ClippingDropsWhatLiesFarAboveOrBelow) {
  Built b;
  b.sink.clipping = true;
  // The two lines lying wholly at |y| of 17000 or more are dropped; the one crossing the middle is
  // kept with its ends unchanged.
  addLine(b.sink, {0, -50000}, {10, -17000});
  addLine(b.sink, {0, 17000}, {10, 50000});
  addLine(b.sink, {0, -20000}, {10, 20000});
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->start.y, -20000);
}

TEST(EdgeBuilderTest, GeometryBeyondTheLimitIsFoldedWithoutTheClippingFlag) {
  Built b;
  // x = 100000 is pulled in to 32000 while y is kept.
  addLine(b.sink, {100000, 0}, {100000, 50});
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->start.x, 32000);
  EXPECT_EQ(edges[0]->end.y, 50);
}

TEST(EdgeBuilderTest, RawEdgesAreStoredAsSupplied) {
  Built b;
  b.sink.rawEdges = true;
  addEdge(b.sink, {0, 10}, {5, 0}, {10, 0}, false);
  auto edges = b.edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0]->start.y, 10);
  EXPECT_EQ(edges[0]->direction, 1);
}

TEST(EdgeBuilderTest, AClipRectangleKeepsEdgesInsideIt) {
  Built b;
  b.sink.clipToRect = true;
  b.sink.clipRect = Rect{10, 50, 10, 50};
  addLine(b.sink, {20, 0}, {20, 5});      // wholly above: dropped
  addLine(b.sink, {60, 20}, {60, 40});    // wholly right: a vertical edge on the right side
  addLine(b.sink, {0, 0}, {0, 100});      // left, crossing both: cut to the rectangle's rows
  addLine(b.sink, {30, 20}, {30, 40});    // inside: kept as it is
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  bool onRight = false, inside = false;
  for (RasterEdge* e : b.edges()) {
    top = std::min<int32_t>(top, e->start.y);
    bottom = std::max<int32_t>(bottom, e->end.y);
    EXPECT_GE(e->start.x, 10);
    EXPECT_LE(e->start.x, 50);
    // The line at x 60 is moved onto the right side, x = 50, and keeps its rows 20 to 40.
    onRight = onRight || (e->start.x == 50 && e->start.y == 20 && e->end.y == 40);
    inside = inside || (e->start.x == 30 && e->end.x == 30);
  }
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 50);
  EXPECT_TRUE(onRight);
  EXPECT_TRUE(inside);
}

}  // namespace
}  // namespace lumora
