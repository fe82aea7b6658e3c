#pragma once
// Turns path segments in sub-pixels into stored raster edges: oriented top to
// bottom, curves made monotonic in y and at most 256 sub-scanlines tall,
// flat curves marked straight, and far-away geometry folded into the 16-bit
// range the edge records hold.
#include <cstdint>

#include "base/geometry.h"
#include "base/point.h"
#include "render/raster/raster_edge.h"
#include "render/raster/record_pool.h"

namespace lumora {

struct EdgeLimits {
  int maxSplitDepth = 16;
  int maxCurveHeight = 256;  // sub-scanlines
  int32_t clipReach = 32000;  // stored coordinates stay within +-clipReach
  int32_t dropBeyond = 16000;  // clipping drops what lies wholly outside this
};

// Where the edges of one build go and which styles they carry.
struct EdgeSink {
  RecordPool<RasterEdge>* pool = nullptr;
  RasterEdge** list = nullptr;  // edges are pushed at its head
  PaintStyle* fill0 = nullptr;
  PaintStyle* fill1 = nullptr;
  FillRule rule = FillRule::EvenOdd;
  int16_t strokeWidth = 0;
  bool clipping = false;  // the object reaches beyond the 16-bit range
  bool rawEdges = false;  // store edges as supplied (vector printing)
  // Fills kept inside this rectangle (edit text inside its box): what lies
  // above or below goes, what lies to one side becomes a vertical edge on
  // that side, and edges that cross the border are split until they do not.
  bool clipToRect = false;
  Rect clipRect;
  EdgeLimits limits;
  int depth = 0;
  bool outOfMemory = false;  // sticky
};

void addEdge(EdgeSink& sink, Point start, Point control, Point end, bool straight);

inline void addLine(EdgeSink& sink, Point start, Point end) {
  addEdge(sink, start, midpoint(start, end), end, true);
}

// Returns every edge of the list to the pool and empties the list.
void releaseEdges(RecordPool<RasterEdge>& pool, RasterEdge*& list);

}  // namespace lumora
