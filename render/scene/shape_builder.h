#pragma once
// Shape and morph-shape instances as render objects: the definition's style
// arrays become PaintStyles (color-transformed, premultiplied, gradients
// prepared) and its records become device-space edges, filled or stroked.
// A definition is decoded again whenever an instance needs its edges for a
// new device matrix, color transform or ratio.
#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "render/image/bitmap_character.h"
#include "render/paint/paint_style.h"
#include "render/raster/raster.h"
#include "render/raster/raster_edge.h"
#include "render/raster/record_pool.h"

namespace lumora {

class ClipDrawing;
class Dictionary;

// What one instance hands the raster each frame.
struct InstanceGeometry {
  RasterEdge* edges = nullptr;
  PaintStyle* styles = nullptr;
};

struct PaintStyle;
struct ColorTransform;
// A solid style of a straight color, through the instance's color
// transform, then premultiplied.
void setSolidStyle(PaintStyle& s, RgbaColor color, const ColorTransform& transform);

struct ShapeBuildParams {
  Matrix device;  // twips to sub-pixels
  ColorTransform colorTransform;
  int movieVersion = 7;  // of the movie that defined the shape
  bool noStrokes = false;  // geometry for hit testing
  // The instance is part of this mask: every fill becomes a part of it
  // and lines go.
  PaintStyle* maskStyle = nullptr;
  Rect deviceBounds;  // sub-pixels; beyond +-32000 the edges are clipped
  // Fills are kept inside this sub-pixel rectangle (text in its box).
  const Rect* clipRect = nullptr;
  Fixed ratio = 0;    // morphs: 0 .. 65535 from start to end
  // Where bitmap fills find their bitmaps; without one they paint red.
  const Dictionary* dictionary = nullptr;
  bool smoothBitmaps = false;  // the raster smooths scaled bitmap fills
  BitmapCharacterSettings bitmaps;  // ceilings for decoding their pixels
};

// Where a definition's body lies: the bytes after its bounds.
struct ShapeSource {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t position = 0;
  int tagCode = 0;
};

class ShapeBuilder {
 public:
  explicit ShapeBuilder(Raster& raster);
  ~ShapeBuilder();
  ShapeBuilder(const ShapeBuilder&) = delete;
  ShapeBuilder& operator=(const ShapeBuilder&) = delete;

  // Both release the instance's previous lists first. False when the body
  // was malformed or memory ran out; what was built so far stays.
  bool buildShape(const ShapeSource& source, const ShapeBuildParams& params, InstanceGeometry& out);
  bool buildMorph(const ShapeSource& source, const ShapeBuildParams& params, InstanceGeometry& out);

  // A font glyph: records alone (the two index widths, then records up to
  // the end record) at `source.position`, filled with `fill` (or a new part
  // of the mask) under the non-zero rule, never stroked. Its edges are added to
  // `out`, which is not released first: one text instance collects all its
  // glyphs. `fill` stays the caller's; it is not put in `out.styles`.
  bool appendGlyph(const ShapeSource& source, const ShapeBuildParams& params, PaintStyle* fill,
                   InstanceGeometry& out);

  // What scripts drew on an instance, replayed into edges and styles.
  // Closing lines that replay adds to open fills stay in the drawing's list.
  bool buildDrawing(ClipDrawing& drawing, const ShapeBuildParams& params, InstanceGeometry& out);

  void release(InstanceGeometry& geometry);

  RecordPool<PaintStyle>& stylePool() { return stylePool_; }
  // Where edges of other outlines (text rectangles, device glyphs) go.
  Raster& raster() { return raster_; }

 private:
  friend class ShapeDecoder;
  friend class DrawingReplay;
  Raster& raster_;
  RecordPool<PaintStyle> stylePool_;
  // Style tables, kept between builds so that decoding allocates nothing
  // once they have grown.
  std::vector<PaintStyle*> fills_;
  std::vector<PaintStyle*> lines_;
  std::vector<int32_t> lineWidths_;
};

}  // namespace lumora
