#pragma once
// The part of the screen that must be rendered again, as at most three
// rectangles in sub-pixels (a fourth is merged away as soon as it arrives).
//
// Rectangles are half-open for area and overlap: [xmin, xmax) x [ymin, ymax),
// area (xmax - xmin) * (ymax - ymin). Every invalidated rectangle is grown by
// 2f sub-pixels on each side, which covers anti-aliasing spill and makes the
// truncating division to pixels safe: a grown edge lies at least two pixels
// beyond what it protects. Merging takes the pair whose union adds the least
// area; before rendering, overlapping pairs are cut into non-overlapping
// pieces along pixel rows, so no pixel is rendered twice and every piece
// keeps its pixels after the division.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

class InvalidRegion {
 public:
  static constexpr int kMaxRects = 4;
  // The screen assumed before there is a frame buffer, in pixels.
  static constexpr int32_t kNoFrameSize = 2000;

  InvalidRegion();

  // The frame buffer in pixels and the anti-aliasing factor. A change of
  // either makes everything invalid; the same values change nothing.
  void setScreen(int32_t widthPixels, int32_t heightPixels, int32_t factor);
  int32_t factor() const { return factor_; }
  const Rect& screen() const { return screen_; }

  void invalidate(const Rect& subPixels);
  void invalidateAll();

  int count() const { return count_; }
  const Rect& rect(int i) const { return rects_[i]; }
  int64_t area(int i) const { return areas_[i]; }
  bool empty() const { return count_ == 0; }
  // Everything invalidated since the last clear.
  const Rect& bounds() const { return bounds_; }

  // Unforced merges until none applies, then overlapping pairs are cut
  // apart. Call once before rendering.
  void simplify();
  // Rectangle i in pixels, [xmin, xmax) x [ymin, ymax).
  Rect pixelRect(int i) const;

  void clear();

  static int64_t areaOf(const Rect& r);

 private:
  void append(const Rect& r);
  void removeAt(int i);
  // The cheapest pair; false when there are fewer than two rectangles.
  bool cheapestPair(int& first, int& second, int64_t& cost) const;
  void mergePair(int i, int j);
  bool findOverlap(int& first, int& second) const;
  void separatePair(int i, int j);
  // To pixel-row boundaries; coordinates here are never negative.
  int32_t alignDown(int32_t y) const;
  int32_t alignUp(int32_t y) const;

  Rect rects_[kMaxRects];
  int64_t areas_[kMaxRects] = {};
  int count_ = 0;
  Rect bounds_;
  Rect screen_;
  int32_t factor_ = 1;
};

}  // namespace lumora
