#include "render/raster/stroker.h"

#include <gtest/gtest.h>

#include <string>

#include "core/player/quality.h"
#include "test_scene.h"

namespace lumora {
namespace {

using test::rgba;
using test::TestScene;

const uint8_t kQualities[] = {QualityState::Low, QualityState::Medium, QualityState::High};

struct StrokeScene : TestScene {
  StrokeScene(uint8_t quality, int w, int h) : TestScene(quality, w, h) {}

  // A polyline in pixels (doubles allowed), stroked with `width` sub-pixels.
  void polyline(PaintStyle* style, int32_t width, std::initializer_list<std::pair<double, double>> points) {
    test::TestObject& o = objectFor(style);
    Stroker stroker(raster.edgeSink(&o.edges, style, nullptr, FillRule::NonZero), f());
    stroker.beginStroke(width, style);
    Point previous{};
    bool first = true;
    for (auto [x, y] : points) {
      Point p{int32_t(x * f()), int32_t(y * f())};
      if (!first) addLine(stroker, previous, p);
      previous = p;
      first = false;
    }
    stroker.endStroke();
  }

  test::TestObject& objectFor(PaintStyle* style) {
    for (auto& o : objects)
      if (o.styles == style) return o;
    return object({style});
  }

  static void addLine(Stroker& s, Point a, Point b) {
    s.addEdge(a, Point{(a.x + b.x) >> 1, (a.y + b.y) >> 1}, b, true);
  }
};

// On a pixel middle or on a pixel boundary, where a line two sub-pixels wide
// at factor 2 would otherwise cover two half pixels.
TEST(StrokerTest, HairlineIsOnePixelWideAtEveryQuality) {
  for (uint8_t quality : kQualities) {
    for (double offset : {0.5, 0.0}) {
      StrokeScene scene(quality, 12, 10);
      scene.polyline(scene.solid(0, 0, 0), 0, {{2, 5 + offset}, {8, 5 + offset}});
      scene.polyline(scene.solid(0, 0, 0), 0, {{10 + offset, 1}, {10 + offset, 9}});
      scene.render();
      std::string where = std::to_string(quality) + " offset " + std::to_string(offset);
      for (int x = 0; x < 10; ++x) {
        bool on = x >= 2 && x < 8;
        EXPECT_EQ(scene.at(x, 5), on ? rgba(0, 0, 0) : rgba(255, 255, 255)) << where << " x " << x;
        EXPECT_EQ(scene.at(x, 4), rgba(255, 255, 255)) << where << " x " << x;
        EXPECT_EQ(scene.at(x, 6), rgba(255, 255, 255)) << where << " x " << x;
      }
      for (int y = 1; y < 9; ++y) {
        EXPECT_EQ(scene.at(10, y), rgba(0, 0, 0)) << where << " y " << y;
        EXPECT_EQ(scene.at(9, y), rgba(255, 255, 255)) << where << " y " << y;
        EXPECT_EQ(scene.at(11, y), rgba(255, 255, 255)) << where << " y " << y;
      }
    }
  }
}

TEST(StrokerTest, OnePixelLineIsMovedToThePixelMiddle) {
  // 10.3 pixels at high quality is sub-pixel 41, moved to 42: column 10 exactly.
  StrokeScene scene(QualityState::High, 16, 12);
  PaintStyle* black = scene.solid(0, 0, 0);
  test::TestObject& o = scene.object({black});
  Stroker stroker(scene.raster.edgeSink(&o.edges, black, nullptr, FillRule::NonZero), 4);
  stroker.beginStroke(4, black);
  StrokeScene::addLine(stroker, {41, 8}, {41, 40});
  stroker.endStroke();
  scene.render();
  for (int y = 2; y < 10; ++y) {
    EXPECT_EQ(scene.at(10, y), rgba(0, 0, 0)) << y;
    EXPECT_EQ(scene.at(9, y), rgba(255, 255, 255)) << y;
    EXPECT_EQ(scene.at(11, y), rgba(255, 255, 255)) << y;
  }
}

int countCurves(const RasterEdge* list) {
  int n = 0;
  for (const RasterEdge* e = list; e; e = e->next) n += !e->straight;
  return n;
}

// Strokes straight into a plain edge list, without a scene, so the edges
// themselves can be inspected.
struct EdgeListStroke {
  RecordPool<RasterEdge> pool;
  RasterEdge* list = nullptr;
  PaintStyle style;

  void lines(int32_t width, std::initializer_list<std::pair<Point, Point>> segments) {
    EdgeSink sink;
    sink.pool = &pool;
    sink.list = &list;
    Stroker stroker(sink, 4);
    stroker.beginStroke(width, &style);
    for (auto [from, to] : segments) StrokeScene::addLine(stroker, from, to);
    stroker.endStroke();
  }
};

TEST(StrokerTest, WideCornerHasTwoArcsOutsideAndRoundCaps) {
  EdgeListStroke s;
  s.lines(40, {{{100, 100}, {300, 100}}, {{300, 100}, {300, 300}}});
  // 90 degrees: (90 + 44) / 45 = 2 arcs; each cap turns 180 degrees in 4.
  EXPECT_EQ(countCurves(s.list), 2 + 4 + 4);
  for (const RasterEdge* e = s.list; e; e = e->next) {
    EXPECT_EQ(e->rule, FillRule::NonZero);
    EXPECT_EQ(e->fill0, &s.style);
  }
  releaseEdges(s.pool, s.list);
}

TEST(StrokerTest, ClosedPathIsJoinedWhereOpenPathIsCapped) {
  for (bool closed : {false, true}) {
    StrokeScene scene(QualityState::High, 40, 40);
    PaintStyle* black = scene.solid(0, 0, 0);
    if (closed) scene.polyline(black, 24, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    else scene.polyline(black, 24, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    scene.render();
    // Sides are covered 3 pixels either side of the path; outer corners are round.
    EXPECT_EQ(scene.at(20, 8), rgba(0, 0, 0));
    EXPECT_EQ(scene.at(32, 20), rgba(0, 0, 0));
    EXPECT_EQ(scene.at(6, 6), rgba(255, 255, 255)) << closed;
    EXPECT_EQ(scene.at(33, 33), rgba(255, 255, 255));
    EXPECT_EQ(scene.at(13, 13), rgba(255, 255, 255));  // inner corner: sharp, outside the band
    // The open end at (10, 30) with the start at (10, 10): the gap between
    // them is closed only when the path is.
    EXPECT_EQ(scene.at(9, 20), closed ? rgba(0, 0, 0) : rgba(255, 255, 255));
    // A round cap reaches 3 pixels beyond the path's open end at (10, 30).
    EXPECT_EQ(scene.at(8, 30), rgba(0, 0, 0));
  }
}

TEST(StrokerTest, CrossingStrokesOfOneStyleFillTheirOverlapOnce) {
  for (int32_t width : {2, 12}) {
    StrokeScene scene(QualityState::High, 20, 20);
    PaintStyle* red = scene.solid(255, 0, 0, 128);
    scene.polyline(red, width, {{2, 10.5}, {18, 10.5}});
    scene.polyline(red, width, {{10.5, 2}, {10.5, 18}});
    scene.render();
    EXPECT_EQ(scene.at(10, 10), rgba(255, 127, 127)) << width;
    EXPECT_EQ(scene.at(5, 10), rgba(255, 127, 127)) << width;
  }
}

TEST(StrokerTest, ZeroLengthEdgesAddNothing) {
  EdgeListStroke s;
  s.lines(40, {{{100, 100}, {100, 100}}});
  EXPECT_EQ(s.list, nullptr);
}

TEST(StrokerTest, CurvesAreStrokedAlongTheirLength) {
  for (int32_t width : {0, 3, 16}) {
    StrokeScene scene(QualityState::High, 40, 40);
    PaintStyle* black = scene.solid(0, 0, 0);
    test::TestObject& o = scene.object({black});
    Stroker stroker(scene.raster.edgeSink(&o.edges, black, nullptr, FillRule::NonZero), 4);
    stroker.beginStroke(width, black);
    stroker.addEdge({20, 80}, {80, -40}, {140, 80}, false);  // a hump, top near y = 5 px
    stroker.endStroke();
    scene.render();
    double ink = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ink += (255 - scene.frame->pixel(x, y).green) / 255.0;
    // A parabola 30 pixels wide and 15 high is about 46 pixels long.
    double w = std::max(width, 4) / 4.0;
    EXPECT_NEAR(ink, 46 * w, 0.1 * 46 * w) << width;
    EXPECT_LT(scene.frame->pixel(20, 5).green, 128) << width;  // the top of the hump
    EXPECT_EQ(scene.at(20, 12), rgba(255, 255, 255)) << width;
  }
}

}  // namespace
}  // namespace lumora
