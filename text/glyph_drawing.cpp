/*
 * Turns glyphs and rectangles into fills and edges of one instance's geometry. Each fill style is
 * taken from the builder's pool, linked at the head of out_.styles and given the next order key.
 * Glyph records and rectangle outlines then add edges that refer to that fill. When the pool runs
 * dry, failed_ is set and the current call draws nothing.
 */
#include "text/glyph_drawing.h"

#include "core/movie/character.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "render/paint/paint_style.h"
#include "text/font_character.h"

namespace lumora {

PaintStyle* GlyphPainter::newFill(RgbaColor color) {
  PaintStyle* s = builder_.stylePool().allocate();
  if (!s) {
    failed_ = true;
    return nullptr;
  }
  setSolidStyle(*s, color, params_.colorTransform);
  // Each new style gets the next key, so later fills stack above earlier ones; key_ is 16-bit and
  // wraps after 65535 fills.
  s->orderKey = ++key_;
  if (params_.maskStyle) makeMaskPart(*s, params_.maskStyle);
  s->listNext = out_.styles;
  out_.styles = s;
  current_ = s;
  currentColor_ = color;
  return s;
}

PaintStyle* GlyphPainter::fillFor(RgbaColor color) {
  // The last fill is reused only while the color stays the same, so alternating colors make a new
  // style on every change.
  if (current_ && currentColor_ == color) return current_;
  return newFill(color);
}

void GlyphPainter::drawGlyph(const FontView& font, int index, int32_t x, int32_t y, int32_t height,
                             RgbaColor color, const Matrix& toDevice) {
  const int32_t shape = font.glyphShape(index);
  if (shape < 0) return;
  PaintStyle* fill = fillFor(color);
  if (!fill) return;
  const Fixed scale = Fixed(int64_t(height) * 64);
  // The glyph matrix scales the em-square records and moves them to (x, y) before toDevice
  // applies.
  Matrix glyph{scale, 0, 0, scale, x, y};
  ShapeBuildParams params = params_;
  params.device = concatenate(glyph, toDevice);
  const Movie& movie = *font.character()->movie;
  // The glyph's records are decoded as a T_SHAPE, starting at its offset and bounded by the tag
  // end.
  ShapeSource source{movie.buffer, font.shapeLimit(), shape, T_SHAPE};
  builder_.appendGlyph(source, params, fill, out_);
}

EdgeSink GlyphPainter::outlineSink(PaintStyle* fill) {
  EdgeSink sink = builder_.raster().edgeSink(&out_.edges, fill, nullptr, FillRule::NonZero);
  if (params_.clipRect) {
    sink.clipToRect = true;
    sink.clipRect = *params_.clipRect;
  }
  return sink;
}

void GlyphPainter::fillRect(const Rect& r, RgbaColor color, const Matrix& toDevice) {
  if (r.isEmpty()) return;
  PaintStyle* fill = newFill(color);
  if (!fill) return;
  EdgeSink sink = outlineSink(fill);
  const Point p[4] = {transformPoint(toDevice, {r.xmin, r.ymin}), transformPoint(toDevice, {r.xmax, r.ymin}),
                      transformPoint(toDevice, {r.xmax, r.ymax}), transformPoint(toDevice, {r.xmin, r.ymax})};
  // The four corners form one closed loop; (i + 1) & 3 takes the last corner back to the first.
  for (int i = 0; i < 4; ++i) addLine(sink, p[i], p[(i + 1) & 3]);
  if (sink.outOfMemory) failed_ = true;
}

}  // namespace lumora
