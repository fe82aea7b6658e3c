#include "render/scene/shape_hit_testing.h"

#include <vector>

#include "core/movie/character.h"
#include "core/stage/clip_drawing.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "base/rect.h"

namespace lumora {

namespace {

// x where the edge crosses y = 0; the edge runs downward and a curve is
// monotonic in y, so a bisection on its parameter finds the one crossing.
double crossingX(const RasterEdge& e) {
  const double x0 = e.start.x, y0 = e.start.y, x1 = e.end.x, y1 = e.end.y;
  if (e.straight) return x0 + (0.0 - y0) * (x1 - x0) / (y1 - y0);
  const double cx = e.control.x, cy = e.control.y;
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double t = (lo + hi) / 2, u = 1 - t;
    const double y = u * u * y0 + 2 * u * t * cy + t * t * y1;
    (y < 0 ? lo : hi) = t;
  }
  const double t = (lo + hi) / 2, u = 1 - t;
  return u * u * x0 + 2 * u * t * cx + t * t * x1;
}

// A style toggled by its crossings is on after an odd count; one wound by
// them is on while the winding is not zero.
struct StyleCount {
  const PaintStyle* style;
  int32_t count;
  bool winding;
  bool on() const { return winding ? count != 0 : (count & 1) != 0; }
};

void bump(std::vector<StyleCount>& counts, const PaintStyle* style, int32_t by, bool winding) {
  if (!style) return;
  for (StyleCount& c : counts) {
    if (c.style == style) {
      c.count += by;
      return;
    }
  }
  counts.push_back({style, by, winding});
}

}  // namespace

// The sweep puts an edge on sub-scanlines [start.y, end.y) and paints a
// style from each crossing to the next, so the point is covered when the
// crossings at or left of it leave the style on.
bool edgesCoverOrigin(const RasterEdge* edges) {
  std::vector<StyleCount> counts;
  for (const RasterEdge* e = edges; e; e = e->next) {
    if (!(e->start.y <= 0 && 0 < e->end.y)) continue;
    if (crossingX(*e) > 0) continue;
    switch (e->rule) {
      case FillRule::TwoSided:
        bump(counts, e->fill0, 1, false);
        bump(counts, e->fill1, 1, false);
        break;
      case FillRule::EvenOdd: bump(counts, e->fill0, 1, false); break;
      case FillRule::NonZero: bump(counts, e->fill0, e->direction, true); break;
    }
  }
  for (const StyleCount& c : counts) {
    if (c.on()) return true;
  }
  return false;
}

ShapeHitTester::ShapeHitTester() : builder_(raster_) {}

bool ShapeHitTester::contains(const Character& shape, const Matrix& toStage, uint16_t ratio,
                              Point stage) {
  if (!shape.movie || !shape.movie->buffer) return false;
  const bool morph = shape.kind == CharacterKind::Morph;
  if (shape.kind != CharacterKind::Shape && !morph) return false;
  Rect bounds = shape.bounds;
  if (morph) bounds = unionRect(bounds, shape.morphEndBounds);
  // Twips around the point: the point is the origin of the build.
  Matrix device = toStage;
  device.tx -= stage.x;
  device.ty -= stage.y;
  const Rect deviceBounds = transformBounds(device, bounds);
  if (!rectContains(deviceBounds, Point{0, 0})) return false;

  const Movie& movie = *shape.movie;
  ShapeSource source{movie.buffer, movie.fileLength, shape.data, shape.tagCode};
  ShapeBuildParams params;
  params.device = device;
  params.movieVersion = movie.version;
  params.noStrokes = true;
  params.deviceBounds = deviceBounds;
  params.ratio = ratio;
  params.dictionary = &movie.dictionary;
  InstanceGeometry geometry;
  if (morph) {
    builder_.buildMorph(source, params, geometry);
  } else {
    builder_.buildShape(source, params, geometry);
  }
  const bool hit = edgesCoverOrigin(geometry.edges);
  builder_.release(geometry);
  return hit;
}

bool ShapeHitTester::drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stage) {
  if (drawing.empty()) return false;
  Matrix device = toStage;
  device.tx -= stage.x;
  device.ty -= stage.y;
  if (!rectContains(transformBounds(device, drawing.bounds()), Point{0, 0})) return false;
  ShapeBuildParams params;
  params.device = device;
  params.noStrokes = true;
  InstanceGeometry geometry;
  builder_.buildDrawing(drawing, params, geometry);
  const bool hit = edgesCoverOrigin(geometry.edges);
  builder_.release(geometry);
  return hit;
}

}  // namespace lumora
