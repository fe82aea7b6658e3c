#include "render/raster/edge_builder.h"

#include <algorithm>
#include <cstdlib>

#include "base/fixed.h"
#include "base/point.h"

namespace lumora {
namespace {


int16_t to16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

void store(EdgeSink& sink, Point s, Point c, Point e, bool straight, int8_t direction) {
  RasterEdge* edge = sink.pool ? sink.pool->allocate() : nullptr;
  if (!edge) {
    sink.outOfMemory = true;
    return;
  }
  edge->fill0 = sink.fill0;
  edge->fill1 = sink.fill1;
  edge->rule = sink.rule;
  edge->strokeWidth = sink.strokeWidth;
  edge->start = {to16(s.x), to16(s.y)};
  edge->control = {to16(c.x), to16(c.y)};
  edge->end = {to16(e.x), to16(e.y)};
  edge->straight = straight;
  edge->direction = direction;
  edge->next = *sink.list;
  *sink.list = edge;
}

// Builds both halves of a split one level deeper; beyond the depth limit the
// piece is dropped, which bounds the recursion on any input.
void buildHalves(EdgeSink& sink, Point p0, Point q0, Point m, Point q1, Point p2, bool straight) {
  if (sink.depth + 1 > sink.limits.maxSplitDepth) return;
  ++sink.depth;
  addEdge(sink, p0, q0, m, straight);
  addEdge(sink, m, q1, p2, straight);
  --sink.depth;
}

void splitAt(EdgeSink& sink, Point p0, Point p1, Point p2, Fixed t) {
  Point q0 = interpolate(p0, p1, t), q1 = interpolate(p1, p2, t);
  buildHalves(sink, p0, q0, interpolate(q0, q1, t), q1, p2, false);
}

void splitInHalf(EdgeSink& sink, Point p0, Point p1, Point p2, bool straight) {
  Point q0 = midpoint(p0, p1), q1 = midpoint(p1, p2);
  buildHalves(sink, p0, q0, midpoint(q0, q1), q1, p2, straight);
}

void splitAtExtremum(EdgeSink& sink, Point p0, Point p1, Point p2) {
  splitAt(sink, p0, p1, p2, FixedDiv(p0.y - p1.y, p0.y - 2 * p1.y + p2.y));
}

bool outside16Bits(int32_t lo, int32_t hi) { return lo < INT16_MIN || hi > INT16_MAX; }

}  // namespace

// Steps of the build, in order: raw storage for vector printing; orientation;
// curve clamping and splitting; dropping flat edges; clipping of far
// geometry; flatness; storage.
void addEdge(EdgeSink& sink, Point p0, Point p1, Point p2, bool straight) {
  if (sink.outOfMemory) return;
  if (sink.rawEdges) {
    store(sink, p0, p1, p2, straight, 1);
    return;
  }

  // Orientation: stored edges run top to bottom.
  Point s = p0, e = p2;
  int8_t direction = 1;
  if (e.y < s.y) {
    std::swap(s, e);
    direction = -1;
  }

  // Curves: monotonic in y (a control point within 2 sub-pixels outside the
  // span is pulled onto it), then no taller than the stepping accepts.
  if (!straight) {
    if (p1.y < s.y) {
      if (s.y - p1.y > 2) return splitAtExtremum(sink, p0, p1, p2);
      p1.y = s.y;
    }
    if (p1.y > e.y) {
      if (p1.y - e.y > 2) return splitAtExtremum(sink, p0, p1, p2);
      p1.y = e.y;
    }
    if (e.y - s.y > sink.limits.maxCurveHeight) return splitInHalf(sink, p0, p1, p2, false);
  }

  if (s.y == e.y) return;

  // Far geometry: what lies wholly above or below the screen area goes, what
  // lies wholly to one side becomes a vertical edge at the limit (it fills
  // the same spans to its right), and the rest is split until it fits.
  int32_t minX = std::min({s.x, e.x, straight ? s.x : p1.x}), maxX = std::max({s.x, e.x, straight ? s.x : p1.x});
  int32_t minY = s.y, maxY = e.y;
  if (sink.clipping || outside16Bits(minX, maxX) || outside16Bits(minY, maxY)) {
    const EdgeLimits& l = sink.limits;
    if (maxY < -l.dropBeyond || minY > l.dropBeyond) return;
    if (minX < -l.clipReach || maxX > l.clipReach || minY < -l.clipReach || maxY > l.clipReach) {
      if (maxX < -l.dropBeyond || minX > l.dropBeyond) {
        int32_t x = maxX < -l.dropBeyond ? -l.clipReach : l.clipReach;
        Point top{x, std::max(minY, -l.clipReach)}, bottom{x, std::min(maxY, l.clipReach)};
        if (top.y == bottom.y) return;
        return store(sink, top, midpoint(top, bottom), bottom, true, direction);
      }
      if (sink.depth < l.maxSplitDepth) return splitInHalf(sink, p0, p1, p2, straight);
    }
  }

  if (sink.clipToRect) {
    const Rect& r = sink.clipRect;
    if (maxY <= r.ymin || minY >= r.ymax) return;
    const bool crossesY = minY < r.ymin || maxY > r.ymax;
    if (maxX <= r.xmin || minX >= r.xmax) {
      if (crossesY && sink.depth < sink.limits.maxSplitDepth) return splitInHalf(sink, p0, p1, p2, straight);
      const int32_t x = maxX <= r.xmin ? r.xmin : r.xmax;
      Point top{x, std::max(minY, r.ymin)}, bottom{x, std::min(maxY, r.ymax)};
      if (top.y == bottom.y) return;
      return store(sink, top, midpoint(top, bottom), bottom, true, direction);
    }
    if (crossesY || minX < r.xmin || maxX > r.xmax) {
      if (sink.depth < sink.limits.maxSplitDepth) return splitInHalf(sink, p0, p1, p2, straight);
      // A piece still on the border at the depth limit is a fraction of a
      // sub-pixel: pulled inside, it changes nothing that shows.
      auto inside = [&r](Point p) { return Point{std::clamp(p.x, r.xmin, r.xmax), std::clamp(p.y, r.ymin, r.ymax)}; };
      s = inside(s);
      e = inside(e);
      p1 = inside(p1);
      if (s.y == e.y) return;
    }
  }

  Point c = p1;
  if (!straight && octagonalDistance(c, midpoint(s, e)) < 2) straight = true;
  store(sink, s, c, e, straight, direction);
}

void releaseEdges(RecordPool<RasterEdge>& pool, RasterEdge*& list) {
  while (list) {
    RasterEdge* next = list->next;
    pool.release(list);
    list = next;
  }
}

}  // namespace lumora
