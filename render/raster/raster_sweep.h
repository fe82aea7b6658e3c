#pragma once
// Records that live only while one update rectangle is painted.
#include <cstdint>

#include "render/paint/paint_style.h"
#include "render/raster/raster_edge.h"

namespace lumora {

// One edge crossing the current sub-scanline. Positions are 16.16, curve
// differences 8.24 (64-bit, so a wide flat curve cannot overflow them).
struct ActiveEdge {
  ActiveEdge* prev = nullptr;
  ActiveEdge* next = nullptr;
  int32_t x = 0;  // at the top of the current sub-scanline
  int32_t endY = 0;
  bool straight = true;
  FillRule rule = FillRule::EvenOdd;
  int8_t direction = 1;
  PaintStyle* fill0 = nullptr;
  PaintStyle* fill1 = nullptr;
  int64_t posX = 0, posY = 0;  // straight: posX at the current sub-scanline
  int64_t slope = 0;
  int64_t dx = 0, dy = 0, ddx = 0, ddy = 0;
  int32_t remaining = 0;
};

constexpr int kMaxSubRows = 4;
constexpr int kMaxCoverageStack = 12;

// A stretch [x0, x1) of sub-pixels of the current pixel row with the visible
// stack recorded for each sub-row that painted it (top style first).
struct CoverageRun {
  CoverageRun* next = nullptr;
  int32_t x0 = 0, x1 = 0;
  uint8_t rows = 0;
  bool nonSolid = false;
  bool identical = true;
  bool anyTransparent = false;
  uint8_t counts[kMaxSubRows] = {};
  PaintStyle* stacks[kMaxSubRows][kMaxCoverageStack] = {};
};

}  // namespace lumora
