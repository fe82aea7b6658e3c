#pragma once
// The drawing side shared by static and edit text: solid fills of text
// colors under the instance's color transform (one style per color run,
// stacked in the order they are made), embedded glyphs through the shape
// decoder, rectangles (backgrounds, borders, selections, the caret) and
// outlines given as path segments (device glyphs).
#include <cstdint>

#include "base/geometry.h"
#include "render/raster/edge_builder.h"
#include "render/scene/shape_builder.h"

namespace lumora {

class FontView;

class GlyphPainter {
 public:
  GlyphPainter(ShapeBuilder& builder, const ShapeBuildParams& params, InstanceGeometry& out)
      : builder_(builder), params_(params), out_(out) {}

  // A fill of the color, made once per run of equal colors; null when
  // memory ran out.
  PaintStyle* fillFor(RgbaColor color);
  // A new fill even when the color repeats (to stack above what follows).
  PaintStyle* newFill(RgbaColor color);

  // Glyph `index` of an embedded font, its origin at (x, y) of the space
  // `toDevice` maps, scaled from the em square to `height` twips.
  void drawGlyph(const FontView& font, int index, int32_t x, int32_t y, int32_t height, RgbaColor color,
                 const Matrix& toDevice);
  // A rectangle of twips mapped by `toDevice`.
  void fillRect(const Rect& r, RgbaColor color, const Matrix& toDevice);
  // A sink for outlines in device sub-pixels, filled with `fill` by winding.
  EdgeSink outlineSink(PaintStyle* fill);

  bool failed() const { return failed_; }

 private:
  ShapeBuilder& builder_;
  const ShapeBuildParams& params_;
  InstanceGeometry& out_;
  PaintStyle* current_ = nullptr;
  RgbaColor currentColor_;
  uint16_t key_ = 0;
  bool failed_ = false;
};

}  // namespace lumora
