/*
 * Renders small scenes with TestScene and checks the frame's pixels. It covers exact pixel-aligned
 * fills, anti-aliased coverage at medium and high quality, compositing with or without a
 * background, stacking, two-sided edges, fill rules, opaque objects, masks, curves, clipping of
 * far geometry, update rectangles, mixer servicing, highlighting and 16-bit dithering. Shapes go
 * through edge sinks in sub-pixel coordinates, f() sub-pixels to the pixel. render() draws the
 * whole scene; the mask and update tests call beginUpdate, insertBackground, insertObject and
 * paint themselves, in that order.
 */
#include "render/raster/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/player/quality.h"
#include "test_scene.h"

namespace lumora {
namespace {

using test::rgba;
using test::TestScene;

// Low, medium and high quality, for tests that must hold at each.
const uint8_t kQualities[] = {QualityState::Low, QualityState::Medium, QualityState::High};

TEST(RasterTest, PixelAlignedRectangleIsExactAtEveryQuality) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 12, 10);
    scene.rectObject(scene.solid(255, 0, 0), 3, 2, 9, 7);
    scene.render();
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
        ASSERT_EQ(scene.at(x, y), inside ? rgba(255, 0, 0) : rgba(255, 255, 255))
            << "quality " << int(quality) << " at " << x << ", " << y;
      }
    }
  }
}

TEST(RasterTest, HalfCoveredPixelAveragesItsSamples) {
  TestScene scene(QualityState::High, 8, 4);
  test::TestObject& o = scene.object({scene.solid(255, 0, 0)});
  EdgeSink s = scene.sink(o, o.styles);
  // At high quality four sub-pixels make a pixel, so x from 4 to 18 covers pixels 1 to 3 and half
  // of pixel 4. That half is 8 of 16 samples, leaving 255 * 8 / 16 = 127 of white's green and
  // blue.
  scene.subRect(s, 4, 0, 4 * 4 + 2, 4 * 4);  // right edge through the middle of pixel 4
  scene.render();
  EXPECT_EQ(scene.at(3, 1), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(4, 1), rgba(255, 127, 127));
  EXPECT_EQ(scene.at(5, 1), rgba(255, 255, 255));
}

TEST(RasterTest, MediumQualityCoverageComesInQuarters) {
  TestScene scene(QualityState::Medium, 6, 6);
  test::TestObject& o = scene.object({scene.solid(0, 0, 0)});
  EdgeSink s = scene.sink(o, o.styles);
  scene.subRect(s, 3, 3, 8, 8);  // pixel (1, 1) has one sample of four covered
  scene.render();
  EXPECT_EQ(scene.at(1, 1), rgba(191, 191, 191));  // 3 * 255 >> 2
  EXPECT_EQ(scene.at(2, 1), rgba(127, 127, 127));  // half
  EXPECT_EQ(scene.at(2, 2), rgba(0, 0, 0));
  EXPECT_EQ(scene.at(4, 4), rgba(255, 255, 255));
}

TEST(RasterTest, LowQualityHasHardEdges) {
  TestScene scene(QualityState::Low, 6, 6);
  test::TestObject& o = scene.object({scene.solid(0, 0, 0)});
  EdgeSink s = scene.sink(o, o.styles);
  // A triangle with a slanted side crosses some pixels partly, yet at low quality each pixel must
  // be fully black or untouched white.
  addLine(s, {1, 0}, {5, 6});
  addLine(s, {5, 6}, {1, 6});
  addLine(s, {1, 6}, {1, 0});
  scene.render();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      std::string c = scene.at(x, y);
      ASSERT_TRUE(c == rgba(0, 0, 0) || c == rgba(255, 255, 255)) << c;
    }
}

TEST(RasterTest, ThinShapeCoversItsFractionOfAPixel) {
  // One sub-pixel wide at 4x4: four of sixteen samples in each pixel it crosses.
  TestScene scene(QualityState::High, 5, 5);
  test::TestObject& o = scene.object({scene.solid(0, 0, 0)});
  EdgeSink s = scene.sink(o, o.styles);
  scene.subRect(s, 9, 0, 10, 20);
  scene.render();
  // Pixel 2 spans sub-pixels 8 to 11, so 4 black samples of 16 leave 255 * 12 / 16 = 191.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(scene.at(2, y), rgba(191, 191, 191));
  EXPECT_EQ(scene.at(1, 2), rgba(255, 255, 255));
  EXPECT_EQ(scene.at(3, 2), rgba(255, 255, 255));
}

TEST(RasterTest, TransparentFillCompositesOverTheBackground) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 6, 6);
    // Red at alpha 128 over white leaves 127 in green and blue at every quality.
    scene.rectObject(scene.solid(255, 0, 0, 128), 1, 1, 5, 5);
    scene.render();
    EXPECT_EQ(scene.at(2, 2), rgba(255, 127, 127)) << int(quality);
    EXPECT_EQ(scene.at(0, 0), rgba(255, 255, 255));
  }
}

TEST(RasterTest, WithoutBackgroundCompositingReadsTheFrame) {
  // A new frame reads as white with alpha 0.
  TestScene scene(QualityState::High, 4, 4);
  scene.rectObject(scene.solid(255, 0, 0, 128), 0, 0, 2, 4);
  // With false passed to render, the half-transparent red is expected to keep alpha 128, and the
  // untouched pixel (3, 0) keeps the frame's own alpha.
  scene.render(false);
  EXPECT_EQ(scene.at(0, 0), rgba(255, 127, 127, 128));
  EXPECT_EQ(scene.at(3, 0), rgba(255, 255, 255, 0));
}

TEST(RasterTest, LaterObjectsAreOnTopWhateverTheirStyleKeys) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 10, 4);
    test::TestObject& below = scene.object({scene.solid(0, 0, 0), scene.solid(255, 0, 0)});
    // Style lists chain through listNext, so this sink uses the object's second style, the red
    // one.
    EdgeSink s = scene.sink(below, below.styles->listNext);  // key 2
    scene.rect(s, 0, 0, 6, 4);
    PaintStyle* blue = scene.solid(0, 0, 255);
    scene.rectObject(blue, 4, 0, 10, 4);  // key 1, inserted later
    scene.render();
    EXPECT_EQ(scene.at(3, 1), rgba(255, 0, 0));
    // Columns 4 and 5 are covered by both objects, and the later blue one wins.
    EXPECT_EQ(scene.at(5, 1), rgba(0, 0, 255)) << int(quality);
  }
}

TEST(RasterTest, TwoSidedEdgeSwitchesBetweenNeighbouringFills) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 10, 3);
    PaintStyle* left = scene.solid(255, 0, 0);
    PaintStyle* right = scene.solid(0, 255, 0);
    test::TestObject& o = scene.object({left, right});
    int f = scene.f();
    EdgeSink outer = scene.sink(o, left);
    addLine(outer, {2 * f, 0}, {2 * f, 3 * f});
    // The middle edge carries both styles: it ends the red fill begun at x = 2 and starts the
    // green fill that the edge at x = 8 ends.
    EdgeSink shared = scene.sink(o, left, right);
    addLine(shared, {5 * f, 0}, {5 * f, 3 * f});
    EdgeSink far = scene.sink(o, right);
    addLine(far, {8 * f, 0}, {8 * f, 3 * f});
    scene.render();
    EXPECT_EQ(scene.at(1, 1), rgba(255, 255, 255));
    EXPECT_EQ(scene.at(2, 1), rgba(255, 0, 0));
    EXPECT_EQ(scene.at(4, 1), rgba(255, 0, 0));
    EXPECT_EQ(scene.at(5, 1), rgba(0, 255, 0)) << int(quality);
    EXPECT_EQ(scene.at(7, 1), rgba(0, 255, 0));
    EXPECT_EQ(scene.at(8, 1), rgba(255, 255, 255));
  }
}

TEST(RasterTest, FillRulesDecideOverlaps) {
  // Two overlapping rectangles of one half-transparent style, both drawn
  // clockwise: even-odd leaves a hole, non-zero fills the overlap once.
  struct Case {
    FillRule rule;
    std::string overlap;
  };
  // Both rectangles add the same winding, so the overlap has count 2. Even-odd treats that as
  // outside and shows white, while non-zero paints it once.
  const Case cases[] = {{FillRule::EvenOdd, rgba(255, 255, 255)}, {FillRule::NonZero, rgba(255, 127, 127)}};
  for (const Case& c : cases) {
    TestScene scene(QualityState::High, 10, 4);
    PaintStyle* red = scene.solid(255, 0, 0, 128);
    test::TestObject& o = scene.object({red});
    EdgeSink s = scene.sink(o, red, nullptr, c.rule);
    scene.rect(s, 0, 0, 6, 4);
    scene.rect(s, 4, 0, 10, 4);
    scene.render();
    EXPECT_EQ(scene.at(2, 1), rgba(255, 127, 127));
    EXPECT_EQ(scene.at(5, 1), c.overlap);
    EXPECT_EQ(scene.at(8, 1), rgba(255, 127, 127));
  }
}

TEST(RasterTest, OpaqueObjectHidesTheOneBelow) {
  TestScene scene(QualityState::High, 10, 4);
  // A half-transparent blue lies under an opaque green, and no blue may show through anywhere from
  // x 1 to 8.
  scene.rectObject(scene.solid(0, 0, 255, 100), 2, 0, 8, 4);
  scene.rectObject(scene.solid(0, 255, 0), 1, 0, 9, 4);
  scene.render();
  for (int x = 1; x < 9; ++x) EXPECT_EQ(scene.at(x, 2), rgba(0, 255, 0));
}

TEST(RasterTest, MaskedStyleShowsOnlyWhereItsMaskIsOn) {
  TestScene scene(QualityState::High, 10, 2);
  PaintStyle* mask = scene.solid(0, 0, 0);
  mask->kind = PaintKind::Mask;
  test::TestObject& maskObject = scene.rectObject(mask, 0, 0, 5, 2);
  PaintStyle* red = scene.solid(255, 0, 0);
  test::TestObject& masked = scene.rectObject(red, 2, 0, 8, 2);
  scene.raster.beginUpdate(scene.frame.get(), 0, 0, 10, 2);
  scene.raster.insertBackground(PaintColor{255, 255, 255, 255});
  // The mask object is inserted with clipChainEnd() as its clip, and the red object names the mask
  // style as its clip. Red therefore appears only on columns 2 to 4, where both cover.
  scene.raster.insertObject(maskObject.edges, maskObject.styles, clipChainEnd());
  scene.raster.insertObject(masked.edges, masked.styles, mask);
  scene.raster.paint();
  EXPECT_EQ(scene.at(1, 1), rgba(255, 255, 255));  // the mask itself is not painted
  EXPECT_EQ(scene.at(3, 1), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(6, 1), rgba(255, 255, 255));
}

// A mask is the union of its parts, whether the parts overlap in one object
// (two fills of one shape) or in two (two instances inside the mask); a part
// that meets another along an edge leaves no seam.
TEST(RasterTest, MaskShowsWhereverAnyOfItsPartsCovers) {
  for (uint8_t quality : kQualities) {
    for (bool oneObject : {false, true}) {
      TestScene scene(quality, 16, 2);
      PaintStyle* mask = scene.solid(0, 0, 0);
      mask->kind = PaintKind::Mask;
      mask->transparent = true;
      PaintStyle* parts[3] = {scene.solid(0, 0, 0), scene.solid(0, 0, 0), scene.solid(0, 0, 0)};
      for (PaintStyle* p : parts) makeMaskPart(*p, mask);
      // Parts at 1..6 and 4..9 overlap; 9..12 meets the second along x = 9.
      const int spans[3][2] = {{1, 6}, {4, 9}, {9, 12}};
      std::vector<test::TestObject*> maskObjects;
      if (oneObject) {
        test::TestObject& o = scene.object({parts[0], parts[1], parts[2]});
        for (int i = 0; i < 3; ++i) {
          EdgeSink s = scene.sink(o, parts[i]);
          scene.rect(s, spans[i][0], 0, spans[i][1], 2);
        }
        maskObjects.push_back(&o);
      } else {
        for (int i = 0; i < 3; ++i) maskObjects.push_back(&scene.rectObject(parts[i], spans[i][0], 0, spans[i][1], 2));
      }
      test::TestObject& masked = scene.rectObject(scene.solid(255, 0, 0), 0, 0, 16, 2);
      scene.raster.beginUpdate(scene.frame.get(), 0, 0, 16, 2);
      scene.raster.insertBackground(PaintColor{255, 255, 255, 255});
      for (test::TestObject* o : maskObjects) {
        // The mask style heads the list each mask object is inserted with, followed by that
        // object's own part styles. listNext is cleared afterwards, so the mask style stands alone
        // when it serves as the red object's clip.
        mask->listNext = o->styles;
        scene.raster.insertObject(o->edges, mask, clipChainEnd());
      }
      mask->listNext = nullptr;
      scene.raster.insertObject(masked.edges, masked.styles, mask);
      scene.raster.paint();
      for (int x = 0; x < 16; ++x) {
        // The union of 1..6, 4..9 and 9..12 is columns 1 to 11, with no gap at the shared x = 9.
        bool inside = x >= 1 && x < 12;
        EXPECT_EQ(scene.at(x, 1), inside ? rgba(255, 0, 0) : rgba(255, 255, 255))
            << int(quality) << " " << oneObject << " x=" << x;
      }
    }
  }
}

// A circle of eight quadratic curves; its painted coverage is its area.
void addCircle(EdgeSink& s, double cx, double cy, double r) {
  const double kPi = 3.14159265358979;
  for (int i = 0; i < 8; ++i) {
    // Each arc spans 45 degrees. The control point sits on the bisecting angle at r / cos(22.5°),
    // where the tangents at the arc's ends meet, and every point is rounded to whole sub-pixels.
    double a0 = i * kPi / 4, a1 = (i + 1) * kPi / 4, am = (a0 + a1) / 2;
    double rc = r / std::cos(kPi / 8);
    Point p0{int(std::lround(cx + r * std::cos(a0))), int(std::lround(cy + r * std::sin(a0)))};
    Point p1{int(std::lround(cx + rc * std::cos(am))), int(std::lround(cy + rc * std::sin(am)))};
    Point p2{int(std::lround(cx + r * std::cos(a1))), int(std::lround(cy + r * std::sin(a1)))};
    addEdge(s, p0, p1, p2, false);
  }
}

TEST(RasterTest, CurvedShapeCoversItsArea) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 64, 64);
    test::TestObject& o = scene.object({scene.solid(0, 0, 0)});
    EdgeSink s = scene.sink(o, o.styles);
    int f = scene.f();
    addCircle(s, 32.0 * f, 32.0 * f, 25.0 * f);
    scene.render();
    // Black over white makes (255 - green) / 255 the pixel's coverage, so the sum should approach
    // pi * 25² ≈ 1963.5 pixels.
    double covered = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) covered += (255 - scene.frame->pixel(x, y).green) / 255.0;
    // Eight quadratics bulge 0.3 % beyond the circle. Forward differencing
    // lags on flat stretches by up to half a sub-pixel step, which shows
    // most without anti-aliasing.
    double tolerance = quality == QualityState::Low ? 0.025 : 0.01;
    EXPECT_NEAR(covered, 3.14159265 * 25 * 25, tolerance * 3.14159265 * 25 * 25) << int(quality);
  }
}

TEST(RasterTest, FarGeometryIsClippedToAVerticalEdge) {
  // The left side lies beyond x = -16000 sub-pixels; it becomes a vertical
  // edge at -32000, which fills the same spans to its right.
  TestScene scene(QualityState::High, 10, 4);
  PaintStyle* red = scene.solid(255, 0, 0);
  test::TestObject& o = scene.object({red});
  EdgeSink s = scene.raster.edgeSink(&o.edges, red, nullptr, FillRule::EvenOdd, true);
  // The right side at sub-pixel 24 is pixel 6 at four sub-pixels per pixel, so red ends after
  // pixel 5. The horizontal top and bottom add no edges, which leaves two.
  scene.subRect(s, -70000, 0, 24, 16);
  int edges = 0;
  int32_t minX = 0;
  for (RasterEdge* e = o.edges; e; e = e->next, ++edges) minX = std::min<int32_t>(minX, e->start.x);
  EXPECT_EQ(edges, 2);
  EXPECT_EQ(minX, -32000);
  scene.render();
  EXPECT_EQ(scene.at(0, 1), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(5, 1), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(6, 1), rgba(255, 255, 255));
}

TEST(RasterTest, UpdateRectangleLimitsPainting) {
  TestScene scene(QualityState::High, 8, 8);
  scene.frame->clear(PaintColor{0, 0, 0, 255});
  scene.rectObject(scene.solid(255, 0, 0), 0, 0, 8, 8);
  // The update covers x 2 to 4 and y 3 to 5. Because the frame was cleared to black, the probes
  // just outside it stay black.
  scene.raster.beginUpdate(scene.frame.get(), 2, 3, 5, 6);
  scene.raster.insertBackground(PaintColor{255, 255, 255, 255});
  scene.raster.insertObject(scene.objects[0].edges, scene.objects[0].styles);
  scene.raster.paint();
  EXPECT_EQ(scene.at(1, 4), rgba(0, 0, 0));
  EXPECT_EQ(scene.at(2, 3), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(4, 5), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(5, 5), rgba(0, 0, 0));
  EXPECT_EQ(scene.at(4, 6), rgba(0, 0, 0));
}

class CountingMixer : public MixerService {
 public:
  void serviceDuringPaint() override { ++calls; }
  int calls = 0;
};

TEST(RasterTest, MixerIsServicedEvery32SubScanlines) {
  TestScene scene(QualityState::High, 4, 64);
  CountingMixer mixer;
  scene.raster.setMixerService(&mixer);
  scene.render();
  // High quality gives 4 sub-scanlines per row, so 64 * 4 = 256 sub-scanlines at one call per 32
  // make 8 calls.
  EXPECT_EQ(mixer.calls, 64 * 4 / 32);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST(HighlightTest, SolidRunsAlternateWithWhiteOrTheInvertedColor) {
  struct Case {
    uint8_t mode;
    int otherPixels;  // of the 16 in a 4 x 4 block
    std::string other;
  };
  // Mode 0 changes nothing, mode 1 turns 8 of 16 pixels white, mode 2 inverts 2 pixels and mode 3
  // inverts all 16. Inverting (100, 0, 200) gives 255 minus each channel.
  const Case cases[] = {{0, 0, ""}, {1, 8, rgba(255, 255, 255)}, {2, 2, rgba(155, 255, 55)}, {3, 16, rgba(155, 255, 55)}};
  for (const Case& c : cases) {
    // The 4 x 4 frame holds exactly one block of the pattern.
    TestScene scene(QualityState::Low, 4, 4);
    PaintStyle* style = scene.solid(100, 0, 200);
    style->highlight = c.mode;
    scene.rectObject(style, 0, 0, 4, 4);
    scene.render();
    int others = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        std::string p = scene.at(x, y);
        if (p != rgba(100, 0, 200)) {
          EXPECT_EQ(p, c.other);
          ++others;
        }
      }
    EXPECT_EQ(others, c.otherPixels) << int(c.mode);
  }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// On a 5-6-5 frame an opaque solid run is written by truncation, while the
// same gray reached through compositing (a clear style above it) is
// dithered, at every quality.
TEST(RasterTest, SixteenBitFramesDitherOnlyCompositedRuns) {
  for (uint8_t quality : kQualities) {
    TestScene scene(quality, 8, 8, PixelFormat::Rgb565);
    scene.rectObject(scene.solid(100, 100, 100), 0, 0, 8, 8);
    // A fully clear style over the lower half leaves the gray unchanged but sends those pixels
    // through compositing.
    scene.rectObject(scene.solid(0, 0, 0, 0), 0, 4, 8, 8);
    scene.render();
    std::set<std::string> plain, composited;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) plain.insert(scene.at(x, y));
    for (int y = 4; y < 8; ++y)
      for (int x = 0; x < 8; ++x) composited.insert(scene.at(x, y));
    // Red and blue 100 >> 3 = 12 widen to 103, green 100 >> 2 = 25 to 103.
    EXPECT_EQ(plain, std::set<std::string>{rgba(103, 103, 103)}) << int(quality);
    // More than one distinct color in the lower half shows the dither.
    EXPECT_GT(composited.size(), 1u) << int(quality);
  }
}

}  // namespace
}  // namespace lumora
