#pragma once
// Turns stroked paths into filled outlines. Every path edge becomes the
// edges of a band around it, handed to the edge builder with the line's
// style under the non-zero rule, so strokes are filled and anti-aliased like
// shapes and a stroke crossing itself is painted once.
#include <cstdint>

#include "base/geometry.h"
#include "render/raster/edge_builder.h"

namespace lumora {

class Stroker {
 public:
  // `sink` receives the outline edges; its styles and rule are set here.
  // `factor` is the anti-aliasing factor: the thinnest stroke is one pixel.
  Stroker(const EdgeSink& sink, int factor);

  void beginStroke(int32_t width, PaintStyle* style);
  void addEdge(Point start, Point control, Point end, bool straight);
  // Caps an open path, joins a closed one.
  void endStroke();

  int32_t width() const { return width_; }
  const EdgeSink& sink() const { return sink_; }

 private:
  static constexpr int32_t kNoPoint = INT32_MIN;

  // Thin strokes (1 to 3 sub-pixels): two offset copies of each piece.
  void thinCurve(Point p0, Point p1, Point p2, bool straight, int depth);
  void thinPiece(Point p0, Point p1, Point p2, bool straight);
  // Wide strokes: offset curves along the normals, round joins and caps.
  void snapAxisParallel(Point& p0, Point& p2) const;
  void wideSegment(Point p0, Point p1, Point p2, bool straight, int depth);
  void roundJoin(Point from, Point to, Point center, bool cap);
  void line(Point from, Point to);
  void curve(Point from, Point control, Point to);

  void recordSegment(Point start, Point startMinus, Point startPlus, Point end, Point endMinus,
                     Point endPlus);

  EdgeSink sink_;
  int factor_;
  int32_t minWidth_;
  int32_t width_ = 0;
  bool round_ = false;
  bool hasSegments_ = false;
  Point firstStart_, firstPlus_, firstMinus_;
  Point lastEnd_{kNoPoint, kNoPoint}, lastCenter_, lastPlus_, lastMinus_;
  Point pathStart_;  // as supplied, for recognising a closed path
};

}  // namespace lumora
