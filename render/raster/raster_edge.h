#pragma once
// A device-space edge as the rasterizer stores it: built once per instance
// and re-inserted every frame until the instance changes.
#include <cstdint>

#include "render/paint/paint_style.h"

namespace lumora {

enum class FillRule : uint8_t {
  TwoSided = 0,  // fill style 1 present: crossing toggles both styles
  EvenOdd = 1,   // one fill of a shape
  NonZero = 2,   // glyphs and strokes: winding count
};

struct EdgePoint16 {
  int16_t x = 0;
  int16_t y = 0;
};

struct RasterEdge {
  RasterEdge* next = nullptr;        // the instance's edge list
  RasterEdge* bucketNext = nullptr;  // the raster's y bucket
  PaintStyle* fill0 = nullptr;
  PaintStyle* fill1 = nullptr;  // may be null
  EdgePoint16 start, control, end;  // sub-pixels, start.y <= end.y
  bool straight = true;
  FillRule rule = FillRule::EvenOdd;
  int8_t direction = 1;  // -1 when the edge was supplied bottom to top
  int16_t strokeWidth = 0;
};

}  // namespace lumora
