/*
 * Tests ShapeBuilder by encoding shape, morph and glyph definitions with the kit writer, pointing
 * a ShapeSource at the first byte after the header rectangles, and checking the edge and style
 * lists or the pixels they rasterize to. The record helpers build style changes, straight and
 * curve deltas and squares, and shapeBody or morphBody turn a definition into bytes plus a start
 * position. The ShapeTest fixture owns a 20 by 20 high-quality scene whose rasterizer the builder
 * uses, and one InstanceGeometry that the destructor releases. Rebuilding with buildShape or
 * buildMorph replaces the geometry's lists, while appendGlyph adds to them, so the glyph tests
 * release the geometry first.
 */
#include "render/scene/shape_builder.h"

#include <gtest/gtest.h>

#include <map>

#include "core/player/quality.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "test_scene.h"
#include "tools/shape_writer.h"

namespace lumora {
namespace {

using kit::FillStyle;
using kit::LineStyle;
using kit::ShapeRecord;
using test::rgba;

// Each std::nullopt leaves that part of the record unset, while a fill index of 0 is set
// explicitly and means no fill on that side, as the side tests below rely on.
ShapeRecord styleChange(std::optional<Point> moveTo, std::optional<uint32_t> fill0, std::optional<uint32_t> fill1,
                        std::optional<uint32_t> line = std::nullopt) {
  ShapeRecord r;
  r.moveTo = moveTo;
  r.fill0 = fill0;
  r.fill1 = fill1;
  r.line = line;
  return r;
}

ShapeRecord straight(int32_t dx, int32_t dy) {
  ShapeRecord r;
  r.kind = ShapeRecord::Kind::Straight;
  r.dx = dx;
  r.dy = dy;
  return r;
}

ShapeRecord curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  ShapeRecord r;
  r.kind = ShapeRecord::Kind::Curve;
  // The anchor delta in ax and ay is taken from the control point, not from the pen.
  r.dx = cx, r.dy = cy, r.ax = ax, r.ay = ay;
  return r;
}

// A square outline (clockwise) of side `size` from the pen.
void square(std::vector<ShapeRecord>& records, int32_t size) {
  // The four deltas sum to zero, so the outline ends where the pen started.
  records.push_back(straight(size, 0));
  records.push_back(straight(0, size));
  records.push_back(straight(-size, 0));
  records.push_back(straight(0, -size));
}

FillStyle solidFill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  FillStyle f;
  f.color = Rgba{r, g, b, a};
  return f;
}

struct Built {
  std::vector<uint8_t> body;
  ShapeSource source;
};

// The cursor starts two bytes in and skips one rectangle, so the source position lands on the
// style counts that buildShape reads first.
Built shapeBody(const kit::ShapeDefinition& shape) {
  Built b;
  std::string error;
  EXPECT_TRUE(kit::writeShape(shape, b.body, error)) << error;
  StreamCursor c(b.body.data(), int32_t(b.body.size()), 2);
  c.readRect();
  b.source = ShapeSource{b.body.data(), int32_t(b.body.size()), c.position, shape.code};
  return b;
}

// Skips two rectangles instead of one, and tags the source T_MORPH whatever the definition holds.
Built morphBody(const kit::MorphDefinition& morph) {
  Built b;
  std::string error;
  EXPECT_TRUE(kit::writeMorph(morph, b.body, error)) << error;
  StreamCursor c(b.body.data(), int32_t(b.body.size()), 2);
  c.readRect();
  c.readRect();
  b.source = ShapeSource{b.body.data(), int32_t(b.body.size()), c.position, T_MORPH};
  return b;
}

// One twip per sub-pixel keeps the coordinates readable.
struct ShapeTest : ::testing::Test {
  test::TestScene scene{QualityState::High, 20, 20};
  ShapeBuilder builder{scene.raster};
  InstanceGeometry geometry;
  ShapeBuildParams params;

  // Returns whatever the last build or append left, so tests need not clean up.
  ~ShapeTest() override { builder.release(geometry); }

  std::vector<RasterEdge*> edges() const {
    std::vector<RasterEdge*> out;
    for (RasterEdge* e = geometry.edges; e; e = e->next) out.push_back(e);
    return out;
  }
  int styleCount() const {
    int n = 0;
    for (PaintStyle* s = geometry.styles; s; s = s->listNext) ++n;
    return n;
  }
  PaintStyle* styleWithKey(uint32_t key) const {
    for (PaintStyle* s = geometry.styles; s; s = s->listNext)
      if ((s->orderKey & 0xFFFF) == key) return s;
    return nullptr;
  }
  void render() {
    scene.raster.beginUpdate(scene.frame.get(), 0, 0, 20, 20);
    scene.raster.insertBackground(PaintColor{255, 255, 255, 255});
    scene.raster.insertObject(geometry.edges, geometry.styles);
    scene.raster.paint();
  }
};

TEST_F(ShapeTest, FilledSquareRenders) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  shape.styles.fills = {solidFill(255, 0, 0)};
  shape.records.push_back(styleChange(Point{8, 8}, 1, std::nullopt));
  // At one twip per sub-pixel and four sub-pixels per pixel, the square spans sub-pixels 8 to 48,
  // so pixels 2 through 11 are red and pixel 12 is white.
  square(shape.records, 40);
  Built b = shapeBody(shape);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  render();
  EXPECT_EQ(scene.at(2, 2), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(11, 11), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(12, 12), rgba(255, 255, 255));
  EXPECT_EQ(scene.at(1, 5), rgba(255, 255, 255));
}

TEST_F(ShapeTest, CurveRecordsGiveCurvedEdgesThroughTheDeviceMatrix) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE;
  shape.styles.fills = {solidFill(0, 0, 0)};
  shape.records.push_back(styleChange(Point{10, 0}, 1, std::nullopt));
  shape.records.push_back(curve(40, 0, 0, 40));
  // Doubles x, keeps y and adds 5 to x: the pen at (10, 0) maps to x 25, the control point at (50,
  // 0) to (105, 0), and the end at (50, 40) to (105, 40).
  params.device = Matrix{2 * kFixedOne, 0, 0, kFixedOne, 5, 0};
  Built b = shapeBody(shape);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  auto list = edges();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0]->straight);
  EXPECT_EQ(list[0]->start.x, 25);
  EXPECT_EQ(list[0]->control.x, 105);
  EXPECT_EQ(list[0]->control.y, 0);
  EXPECT_EQ(list[0]->end.x, 105);
  EXPECT_EQ(list[0]->end.y, 40);
}

TEST_F(ShapeTest, SecondFillAloneMovesToTheFirstSideInShapesOnly) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  shape.styles.fills = {solidFill(1, 1, 1), solidFill(2, 2, 2), solidFill(3, 3, 3)};
  // Fill0 is 0 and fill1 is style 3, so the first edge has only a second fill; the builder moves
  // it to fill0 with the even-odd rule, while the last edge, with style 3 on both sides, stays
  // two-sided.
  shape.records.push_back(styleChange(Point{0, 0}, 0, 3));
  shape.records.push_back(straight(0, 40));
  shape.records.push_back(styleChange(std::nullopt, 3, 3));
  shape.records.push_back(straight(40, 0));
  shape.records.push_back(straight(0, -40));
  Built b = shapeBody(shape);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  PaintStyle* third = styleWithKey(3);
  auto list = edges();
  ASSERT_EQ(list.size(), 2u);  // the horizontal edge contributes nothing
  // Edges are kept newest first.
  EXPECT_EQ(list[1]->fill0, third);
  EXPECT_EQ(list[1]->fill1, nullptr);
  EXPECT_EQ(list[1]->rule, FillRule::EvenOdd);
  EXPECT_EQ(list[0]->fill0, third);
  EXPECT_EQ(list[0]->fill1, third);
  EXPECT_EQ(list[0]->rule, FillRule::TwoSided);
}

TEST_F(ShapeTest, MorphKeepsSidesAndDropsADuplicateSecondFill) {
  kit::MorphDefinition morph;
  kit::MorphFillStyle fill;
  fill.startColor = fill.endColor = Rgba{9, 9, 9, 255};
  morph.styles.fills = {fill, fill, fill};
  // The same records in a morph keep the lone second fill on its side under the two-sided rule,
  // and drop a second fill equal to the first, leaving an even-odd edge.
  morph.startRecords.push_back(styleChange(Point{0, 0}, 0, 3));
  morph.startRecords.push_back(straight(0, 40));
  morph.startRecords.push_back(styleChange(std::nullopt, 3, 3));
  morph.startRecords.push_back(straight(0, 40));
  // The end records carry no fills and no style break; each end edge gives the end position of the
  // start edge in the same place.
  morph.endRecords.push_back(styleChange(Point{0, 0}, std::nullopt, std::nullopt));
  morph.endRecords.push_back(straight(0, 80));
  morph.endRecords.push_back(straight(0, 80));
  Built b = morphBody(morph);
  ASSERT_TRUE(builder.buildMorph(b.source, params, geometry));
  PaintStyle* third = styleWithKey(3);
  auto list = edges();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->fill0, nullptr);
  EXPECT_EQ(list[1]->fill1, third);
  EXPECT_EQ(list[1]->rule, FillRule::TwoSided);
  EXPECT_EQ(list[0]->fill0, third);
  EXPECT_EQ(list[0]->fill1, nullptr);
  EXPECT_EQ(list[0]->rule, FillRule::EvenOdd);
}

TEST_F(ShapeTest, MorphInterpolatesByRatio) {
  kit::MorphDefinition morph;
  kit::MorphFillStyle fill;
  fill.startColor = Rgba{0, 0, 0, 255};
  fill.endColor = Rgba{200, 100, 0, 255};
  morph.styles.fills = {fill};
  morph.startRecords.push_back(styleChange(Point{0, 0}, 1, std::nullopt));
  morph.startRecords.push_back(straight(0, 40));
  morph.endRecords.push_back(styleChange(Point{100, 0}, std::nullopt, std::nullopt));
  morph.endRecords.push_back(straight(0, 80));
  Built b = morphBody(morph);
  struct Case {
    Fixed ratio;
    int16_t x, endY;
    std::string color;
  };
  // At 65535 the result is end - (end - start) / 65536, rounded.
  const Case cases[] = {{0, 0, 40, rgba(0, 0, 0)}, {32768, 50, 60, rgba(100, 50, 0)}, {65535, 100, 80, rgba(200, 100, 0)}};
  // At ratio 32768 every value is halfway: x from 0 to 100 gives 50, the end y from 40 to 80 gives
  // 60, and red from 0 to 200 gives 100.
  for (const Case& c : cases) {
    params.ratio = c.ratio;
    // Each build replaces the previous geometry, which is why the list holds one edge on every
    // pass.
    ASSERT_TRUE(builder.buildMorph(b.source, params, geometry));
    auto list = edges();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->start.x, c.x) << c.ratio;
    EXPECT_EQ(list[0]->end.y, c.endY) << c.ratio;
    EXPECT_EQ(rgba(list[0]->fill0->color), c.color) << c.ratio;
  }
}

TEST_F(ShapeTest, ColorsByTagAndTransform) {
  struct Case {
    int code;
    ColorTransform cx;
    std::string color;
    bool transparent;
  };
  ColorTransform halfRed;
  halfRed.flags = ColorTransform::kHasMultiply;
  halfRed.redMul = 128;
  // T_SHAPE3 keeps the alpha byte and stores the color premultiplied; T_SHAPE2 ignores it, and the
  // red multiplier 128 then takes 255 to 127, as 255 * 128 >> 8.
  const Case cases[] = {
      {T_SHAPE3, {}, rgba(128, 0, 0, 128), true},   // 255 * 129 >> 8
      {T_SHAPE2, {}, rgba(255, 0, 0, 255), false},  // three-byte colors are opaque
      {T_SHAPE2, halfRed, rgba(127, 0, 0, 255), false},
  };
  for (const Case& c : cases) {
    kit::ShapeDefinition shape;
    shape.code = c.code;
    shape.styles.fills = {solidFill(255, 0, 0, 128)};
    shape.records.push_back(styleChange(Point{0, 0}, 1, std::nullopt));
    square(shape.records, 40);
    Built b = shapeBody(shape);
    params.colorTransform = c.cx;
    ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
    PaintStyle* s = styleWithKey(1);
    EXPECT_EQ(rgba(s->color), c.color) << c.code;
    EXPECT_EQ(s->transparent, c.transparent) << c.code;
  }
}

TEST_F(ShapeTest, EscapedStyleCountAndOrderKeysAcrossNewStyles) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE;
  // 300 fills do not fit a one-byte count, so the count byte is the 0xFF escape; 300 fills plus 2
  // lines give 302 styles.
  shape.styles.fills.assign(300, solidFill(1, 2, 3));
  shape.styles.lines.assign(2, LineStyle{20, Rgba{0, 0, 0, 255}});
  ShapeRecord change = styleChange(Point{0, 0}, 1, std::nullopt);
  shape.records.push_back(change);
  square(shape.records, 40);
  Built b = shapeBody(shape);
  // The count byte follows the two leading bytes and the rectangle, whose length encodedRectBytes
  // derives from its first byte.
  ASSERT_EQ(b.body[2 + encodedRectBytes(b.body[2])], 0xFF);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  EXPECT_EQ(styleCount(), 302);

  // After 5 fills and 2 lines the next array's first fill has key 8.
  kit::ShapeDefinition next;
  next.code = T_SHAPE;
  next.styles.fills.assign(5, solidFill(1, 2, 3));
  next.styles.lines.assign(2, LineStyle{20, Rgba{0, 0, 0, 255}});
  ShapeRecord renew = styleChange(Point{0, 0}, 1, std::nullopt);
  // Fill 1 in this same record names the (7, 7, 7) fill of the new arrays, whose key continues
  // after the 7 earlier styles at 8.
  renew.newStyles = kit::StyleArrays{{solidFill(7, 7, 7)}, {}};
  next.records.push_back(renew);
  square(next.records, 40);
  Built nb = shapeBody(next);
  ASSERT_TRUE(builder.buildShape(nb.source, params, geometry));
  PaintStyle* first = styleWithKey(8);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->color.red, 7);
  EXPECT_EQ(edges()[0]->fill0, first);
}

TEST_F(ShapeTest, BitmapFillWithoutDictionaryPaintsOpaqueRed) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  FillStyle bitmap;
  bitmap.type = kit::kFillBitmap;
  // No dictionary holds bitmap 65535, so this fill falls back to opaque red.
  bitmap.bitmapId = 65535;
  shape.styles.fills = {bitmap, solidFill(0, 255, 0)};
  shape.records.push_back(styleChange(Point{0, 0}, 1, std::nullopt));
  square(shape.records, 40);
  // Sub-pixels 40 to 60 are pixels 10 to 14, so (12, 12) samples this green square and (5, 5) the
  // bitmap square.
  shape.records.push_back(styleChange(Point{40, 40}, 2, std::nullopt));
  square(shape.records, 20);
  Built b = shapeBody(shape);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  render();
  EXPECT_EQ(scene.at(5, 5), rgba(255, 0, 0));
  EXPECT_EQ(scene.at(12, 12), rgba(0, 255, 0));  // the records after it are read in step
}

TEST_F(ShapeTest, LinesAreStrokedUnlessGeometryIsForHitTesting) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  shape.styles.lines = {LineStyle{8, Rgba{0, 0, 255, 255}}};
  // Only a line style is set, so every edge comes from stroking the outline 8 sub-pixels wide.
  shape.records.push_back(styleChange(Point{10, 10}, std::nullopt, std::nullopt, 1));
  square(shape.records, 40);
  Built b = shapeBody(shape);
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  ASSERT_FALSE(edges().empty());
  for (RasterEdge* e : edges()) EXPECT_EQ(e->rule, FillRule::NonZero);
  render();
  // The top side at y 10 with width 8 covers sub-pixels 6 to 14, which include all of pixel row 2.
  EXPECT_EQ(scene.at(6, 2), rgba(0, 0, 255));  // along the top side, y = 10 sub-pixels

  // The rebuild replaces the stroked list, and with noStrokes set the same body yields no edges.
  params.noStrokes = true;
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  EXPECT_TRUE(edges().empty());
}

TEST_F(ShapeTest, MaskInstancesFillWithTheMaskStyleAndDropLines) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  shape.styles.fills = {solidFill(255, 0, 0)};
  shape.styles.lines = {LineStyle{8, Rgba{0, 0, 255, 255}}};
  shape.records.push_back(styleChange(Point{0, 0}, 1, std::nullopt, 1));
  square(shape.records, 40);
  Built b = shapeBody(shape);
  PaintStyle mask;
  mask.kind = PaintKind::Mask;
  // With a mask style the fill's two vertical edges remain, the line is not stroked, and each edge
  // fills with a mask-kind, transparent style owned by the mask instead of the red fill.
  params.maskStyle = &mask;
  ASSERT_TRUE(builder.buildShape(b.source, params, geometry));
  ASSERT_EQ(edges().size(), 2u);
  for (RasterEdge* e : edges()) {
    ASSERT_NE(e->fill0, nullptr);
    EXPECT_EQ(e->fill0->maskOwner, &mask);
    EXPECT_EQ(e->fill0->kind, PaintKind::Mask);
    EXPECT_TRUE(e->fill0->transparent);
  }
}

TEST_F(ShapeTest, TruncatedBodyFailsWithoutReadingPastIt) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE3;
  shape.styles.fills = {solidFill(255, 0, 0)};
  shape.records.push_back(styleChange(Point{0, 0}, 1, std::nullopt));
  square(shape.records, 40);
  Built b = shapeBody(shape);
  // Each prefix, from the style counts to two bytes short of the end, is copied into a vector of
  // exactly that size, so any read beyond cut leaves the allocation; every such build must fail.
  for (int32_t cut = b.source.position; cut < int32_t(b.body.size()) - 1; ++cut) {
    std::vector<uint8_t> part(b.body.begin(), b.body.begin() + cut);
    ShapeSource source{part.data(), cut, b.source.position, T_SHAPE3};
    EXPECT_FALSE(builder.buildShape(source, params, geometry)) << cut;
  }
}

// A glyph is bare records: a shape body without style arrays, read from the
// index widths on.
Built glyphBody(const std::vector<ShapeRecord>& records) {
  kit::ShapeDefinition shape;
  shape.code = T_SHAPE;
  shape.records = records;
  Built b = shapeBody(shape);
  b.source.position += 2;  // the two empty style counts
  return b;
}

// An outer square with an inner one: wound the same way the inner one is
// filled (non-zero), wound the other way it is a hole.
TEST_F(ShapeTest, GlyphsFillByWindingWithTheCallersStyle) {
  // The outer square covers pixels 2 to 13 and the inner one pixels 6 to 9; (8, 8) lies inside
  // both and (15, 15) outside both.
  for (bool hole : {false, true}) {
    std::vector<ShapeRecord> records{styleChange(Point{8, 8}, std::nullopt, 1)};
    square(records, 48);
    records.push_back(styleChange(Point{24, 24}, std::nullopt, std::nullopt));
    if (hole) {
      // Down, right, up, left reverses the order of the square helper, giving the opposite
      // winding.
      for (auto [dx, dy] : {std::pair{0, 16}, {16, 0}, {0, -16}, {-16, 0}}) records.push_back(straight(dx, dy));
    } else {
      square(records, 16);
    }
    Built b = glyphBody(records);
    PaintStyle* ink = scene.solid(0, 0, 128);
    // appendGlyph adds to the existing list, so the previous pass's edges are released first.
    builder.release(geometry);
    ASSERT_TRUE(builder.appendGlyph(b.source, params, ink, geometry));
    // Glyph edges point at the caller's style and add no styles of their own, so the object is
    // inserted with ink as its style list.
    EXPECT_EQ(geometry.styles, nullptr);
    for (RasterEdge* e : edges()) {
      EXPECT_EQ(e->rule, FillRule::NonZero);
      EXPECT_EQ(e->fill0, ink);
      EXPECT_EQ(e->fill1, nullptr);
    }
    scene.raster.beginUpdate(scene.frame.get(), 0, 0, 20, 20);
    scene.raster.insertBackground(PaintColor{255, 255, 255, 255});
    scene.raster.insertObject(geometry.edges, ink);
    scene.raster.paint();
    EXPECT_EQ(scene.at(3, 3), rgba(0, 0, 128)) << hole;
    EXPECT_EQ(scene.at(8, 8), hole ? rgba(255, 255, 255) : rgba(0, 0, 128)) << hole;
    EXPECT_EQ(scene.at(15, 15), rgba(255, 255, 255)) << hole;
  }
}

TEST_F(ShapeTest, GlyphsCollectInOneListAndStopAtNewStyles) {
  std::vector<ShapeRecord> records{styleChange(Point{0, 0}, 1, std::nullopt)};
  square(records, 16);
  Built b = glyphBody(records);
  PaintStyle ink;
  ASSERT_TRUE(builder.appendGlyph(b.source, params, &ink, geometry));
  size_t one = edges().size();
  EXPECT_EQ(one, 2u);  // the horizontal sides add nothing
  // Appending the same glyph again adds to the list instead of replacing it.
  ASSERT_TRUE(builder.appendGlyph(b.source, params, &ink, geometry));
  EXPECT_EQ(edges().size(), 2 * one);
  // A null style makes appendGlyph fail.
  EXPECT_FALSE(builder.appendGlyph(b.source, params, nullptr, geometry));

  // A mask instance's glyphs fill with a part of its mask style.
  PaintStyle mask;
  params.maskStyle = &mask;
  builder.release(geometry);
  ASSERT_TRUE(builder.appendGlyph(b.source, params, &ink, geometry));
  for (RasterEdge* e : edges()) {
    ASSERT_NE(e->fill0, nullptr);
    EXPECT_EQ(e->fill0->maskOwner, &mask);
    EXPECT_EQ(e->fill0->kind, PaintKind::Mask);
  }
  // Cleared so the last case builds with the plain ink.
  params.maskStyle = nullptr;

  // Glyphs have no style arrays, so a new-styles record ends them.
  kit::StyleArrays more;
  more.fills = {solidFill(0, 255, 0)};
  ShapeRecord change = styleChange(Point{40, 40}, 1, std::nullopt);
  change.newStyles = more;
  records.push_back(change);
  square(records, 16);
  Built withNewStyles = glyphBody(records);
  builder.release(geometry);
  // The return value is not checked; only the first square's edges remain, since reading stops at
  // the record carrying new styles.
  builder.appendGlyph(withNewStyles.source, params, &ink, geometry);
  EXPECT_EQ(edges().size(), one);
}

}  // namespace
}  // namespace lumora
