#include "core/stage/invalid_region.h"

#include <algorithm>

#include "base/rect.h"

namespace lumora {

namespace {

// Cutting overlapping pairs apart can make a widened piece overlap a third
// rectangle; after this many cuts the remaining overlaps are merged instead,
// which always ends since every merge removes a rectangle.
constexpr int kMaxCuts = 16;

bool hasArea(const Rect& r) { return !r.isEmpty() && r.xmax > r.xmin && r.ymax > r.ymin; }

// Positive-area intersection of half-open rectangles.
bool overlapWithArea(const Rect& a, const Rect& b) {
  return std::max(a.xmin, b.xmin) < std::min(a.xmax, b.xmax) &&
         std::max(a.ymin, b.ymin) < std::min(a.ymax, b.ymax);
}

Rect boundingBox(const Rect& a, const Rect& b) {
  if (!hasArea(a)) return b;
  if (!hasArea(b)) return a;
  return unionRect(a, b);
}

int32_t clampTo(int64_t v, int32_t lo, int32_t hi) {
  return int32_t(std::clamp<int64_t>(v, lo, hi));
}

}  // namespace

InvalidRegion::InvalidRegion() { setScreen(kNoFrameSize, kNoFrameSize, 1); }

int64_t InvalidRegion::areaOf(const Rect& r) {
  if (!hasArea(r)) return 0;
  return (int64_t(r.xmax) - r.xmin) * (int64_t(r.ymax) - r.ymin);
}

void InvalidRegion::setScreen(int32_t widthPixels, int32_t heightPixels, int32_t factor) {
  factor = std::max<int32_t>(factor, 1);
  Rect screen{0, std::max<int32_t>(widthPixels, 1) * factor, 0,
              std::max<int32_t>(heightPixels, 1) * factor};
  if (screen == screen_ && factor == factor_) return;
  screen_ = screen;
  factor_ = factor;
  clear();
  invalidateAll();
}

void InvalidRegion::invalidateAll() { invalidate(screen_); }

void InvalidRegion::invalidate(const Rect& r) {
  if (r.isEmpty()) return;
  // 1. Grow, 2. keep what lies on the screen, 3. append, 4. stay below four.
  const int64_t grow = 2 * int64_t(factor_);
  Rect onScreen{clampTo(r.xmin - grow, screen_.xmin, screen_.xmax),
                clampTo(r.xmax + grow, screen_.xmin, screen_.xmax),
                clampTo(r.ymin - grow, screen_.ymin, screen_.ymax),
                clampTo(r.ymax + grow, screen_.ymin, screen_.ymax)};
  if (!hasArea(onScreen)) return;
  append(onScreen);
  bounds_ = unionRect(bounds_, onScreen);
  if (count_ == kMaxRects) {
    int i = 0, j = 0;
    int64_t cost = 0;
    if (cheapestPair(i, j, cost)) mergePair(i, j);
  }
}

void InvalidRegion::append(const Rect& r) {
  rects_[count_] = r;
  areas_[count_] = areaOf(r);
  count_++;
}

void InvalidRegion::removeAt(int i) {
  for (int k = i; k + 1 < count_; ++k) {
    rects_[k] = rects_[k + 1];
    areas_[k] = areas_[k + 1];
  }
  count_--;
}

// Ties keep the first pair in the order i = 0, 1, ...; j = i + 1, ...
bool InvalidRegion::cheapestPair(int& first, int& second, int64_t& cost) const {
  bool found = false;
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      int64_t c = areaOf(unionRect(rects_[i], rects_[j])) - areas_[i] - areas_[j];
      if (!found || c < cost) {
        found = true;
        cost = c;
        first = i;
        second = j;
      }
    }
  }
  return found;
}

void InvalidRegion::mergePair(int i, int j) {
  rects_[i] = unionRect(rects_[i], rects_[j]);
  areas_[i] = areaOf(rects_[i]);
  removeAt(j);
}

bool InvalidRegion::findOverlap(int& first, int& second) const {
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      if (overlapWithArea(rects_[i], rects_[j])) {
        first = i;
        second = j;
        return true;
      }
    }
  }
  return false;
}

// The union of the pair is cut into the rows above the overlap (the upper
// rectangle's), the overlapping rows (both rectangles' x range) and the rows
// below it (the lower rectangle's); the middle band joins whichever neighbour
// it widens less, the upper one on a tie.
//
// The cuts fall on pixel rows, widening the middle band outward, so that no
// pixel row is split between two pieces of different widths: the division
// to pixels hands a split row to the lower piece alone, and only the growth
// margin, which earlier cuts may have used up, would keep the upper piece's
// part of it from being lost.
void InvalidRegion::separatePair(int i, int j) {
  const Rect a = rects_[i], b = rects_[j];
  const Rect& upper = a.ymin <= b.ymin ? a : b;
  const Rect& lower = a.ymax >= b.ymax ? a : b;
  const int32_t overlapTop = alignDown(std::max(a.ymin, b.ymin));
  const int32_t overlapBottom = std::min(alignUp(std::min(a.ymax, b.ymax)), screen_.ymax);
  Rect top{upper.xmin, upper.xmax, upper.ymin, overlapTop};
  Rect middle{std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), overlapTop, overlapBottom};
  Rect bottom{lower.xmin, lower.xmax, overlapBottom, lower.ymax};

  Rect withTop = boundingBox(top, middle);
  Rect withBottom = boundingBox(middle, bottom);
  int64_t wasteUp = areaOf(withTop) - areaOf(top) - areaOf(middle);
  int64_t wasteDown = areaOf(withBottom) - areaOf(middle) - areaOf(bottom);
  Rect first = wasteUp <= wasteDown ? withTop : top;
  Rect second = wasteUp <= wasteDown ? bottom : withBottom;

  rects_[i] = first;
  areas_[i] = areaOf(first);
  rects_[j] = second;
  areas_[j] = areaOf(second);
  if (!hasArea(rects_[j])) removeAt(j);
  if (!hasArea(rects_[i])) removeAt(i);
}

void InvalidRegion::simplify() {
  int i = 0, j = 0;
  int64_t cost = 0;
  while (cheapestPair(i, j, cost) && cost < 0) mergePair(i, j);
  for (int cuts = 0; findOverlap(i, j); ++cuts) {
    if (cuts < kMaxCuts) {
      separatePair(i, j);
    } else {
      mergePair(i, j);
    }
  }
}

int32_t InvalidRegion::alignDown(int32_t y) const { return y - y % factor_; }

int32_t InvalidRegion::alignUp(int32_t y) const { return alignDown(y + factor_ - 1); }

Rect InvalidRegion::pixelRect(int i) const {
  const Rect& r = rects_[i];
  return {r.xmin / factor_, r.xmax / factor_, r.ymin / factor_, r.ymax / factor_};
}

void InvalidRegion::clear() {
  count_ = 0;
  bounds_ = Rect{};
}

}  // namespace lumora
