#pragma once
// Whether a shape's fills cover a point: the shape is built as for drawing,
// without strokes, with the point moved to the origin, and the edges that
// cross the row through it are counted from the left the way the sweep
// counts them, per fill style: a style switched on at the point covers it.
#include <cstdint>

#include "base/geometry.h"
#include "render/raster/raster.h"
#include "render/scene/shape_builder.h"

namespace lumora {

struct Character;
class ClipDrawing;

class ShapeHitTester {
 public:
  ShapeHitTester();
  ShapeHitTester(const ShapeHitTester&) = delete;
  ShapeHitTester& operator=(const ShapeHitTester&) = delete;

  // `toStage` places the shape (twips to stage twips); `stage` is the point.
  bool contains(const Character& shape, const Matrix& toStage, uint16_t ratio, Point stage);
  // The same for what a script drew on a clip.
  bool drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stage);

 private:
  Raster raster_;  // owns the edge pool the builder draws from
  ShapeBuilder builder_;
};

// The crossings of an edge list with the row y = 0 left of x = 0 (x <= 0),
// applied per style by the edges' fill rules: true when some style is on.
bool edgesCoverOrigin(const RasterEdge* edges);

}  // namespace lumora
