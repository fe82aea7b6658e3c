/*
 * Wraps a Raster and a FrameBuffer so a test can make solid styles, chain them into objects, feed
 * rectangle edges through an edge sink, render, and read pixels back as text. Styles and objects
 * live in deques, which keep references to their elements valid as more are added, so the pointers
 * handed out stay usable. An object needs its styles from object() before sink() builds edges into
 * it. render() inserts the background first, then every object in creation order, and the
 * destructor returns each object's edges to the raster's edge pool.
 */
#pragma once
// Builds small scenes for raster tests: styles and edges made directly, in
// pixels, scaled to the raster's sub-pixels.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "render/raster/edge_builder.h"
#include "render/image/frame_buffer.h"
#include "render/raster/raster.h"

namespace lumora::test {

// Colors compare as text, which also reads well in failure messages.
inline std::string rgba(int r, int g, int b, int a = 255) {
  return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}
inline std::string rgba(PaintColor c) { return rgba(c.red, c.green, c.blue, c.alpha); }

// Heads of two lists: the edges a sink builds, and the styles chained through listNext.
struct TestObject {
  RasterEdge* edges = nullptr;
  PaintStyle* styles = nullptr;
};

class TestScene {
 public:
  TestScene(uint8_t quality, int width, int height, PixelFormat format = PixelFormat::Bgra32)
      : frame(FrameBuffer::create(format, width, height)) {
    raster.setQuality(quality);
  }
  ~TestScene() {
    for (auto& o : objects) releaseEdges(raster.edgePool(), o.edges);
  }

  // Sub-pixels per pixel as the raster reports it; rect() multiplies pixel coordinates by it.
  int f() const { return raster.factor(); }

  PaintStyle* solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    styles.emplace_back();
    setSolid(styles.back(), RgbaColor{r, g, b, a});
    return &styles.back();
  }

  // Links the styles in the order given and numbers their orderKey from 1, restarting for each
  // object; an empty list leaves o.styles null.
  TestObject& object(std::initializer_list<PaintStyle*> objectStyles) {
    objects.emplace_back();
    TestObject& o = objects.back();
    PaintStyle** tail = &o.styles;
    uint32_t key = 1;
    for (PaintStyle* s : objectStyles) {
      s->orderKey = key++;
      *tail = s;
      tail = &s->listNext;
    }
    return o;
  }

  EdgeSink sink(TestObject& o, PaintStyle* fill0, PaintStyle* fill1 = nullptr,
                FillRule rule = FillRule::EvenOdd) {
    // Passing a second fill switches the rule to TwoSided, whatever rule was asked for.
    return raster.edgeSink(&o.edges, fill0, fill1, fill1 ? FillRule::TwoSided : rule);
  }

  // A rectangle in sub-pixels, drawn clockwise.
  void subRect(EdgeSink& s, int x0, int y0, int x1, int y1) {
    addLine(s, {x0, y0}, {x1, y0});
    addLine(s, {x1, y0}, {x1, y1});
    addLine(s, {x1, y1}, {x0, y1});
    addLine(s, {x0, y1}, {x0, y0});
  }
  void rect(EdgeSink& s, int x0, int y0, int x1, int y1) {
    // For example, if f() is 4, pixels (1,2)-(3,4) become sub-pixels (4,8)-(12,16).
    subRect(s, x0 * f(), y0 * f(), x1 * f(), y1 * f());
  }

  // A one-style rectangle object.
  TestObject& rectObject(PaintStyle* style, int x0, int y0, int x1, int y1) {
    TestObject& o = object({style});
    EdgeSink s = sink(o, style);
    rect(s, x0, y0, x1, y1);
    return o;
  }

  void render(bool withBackground = true, PaintColor background = {255, 255, 255, 255}) {
    raster.beginUpdate(frame.get(), 0, 0, frame->width(), frame->height());
    if (withBackground) raster.insertBackground(background);
    for (auto& o : objects) raster.insertObject(o.edges, o.styles);
    raster.paint();
  }

  // Reads the frame as it stands, so call render() first.
  std::string at(int x, int y) const { return rgba(frame->pixel(x, y)); }

  Raster raster;
  std::unique_ptr<FrameBuffer> frame;
  std::deque<PaintStyle> styles;
  std::deque<TestObject> objects;
};


}  // namespace lumora::test

