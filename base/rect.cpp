/*
 * Implements the inclusive-rectangle operations. Most of them check isEmpty first and either pass
 * an empty input through or return emptyRect, then combine sides with min, max or wrapped
 * addition. Results whose sides may cross, after an inset or an intersection, go through
 * emptyIfInverted. Distances are measured as 64-bit gaps clamped to int32 before vectorLength, and
 * scaling sends the two corners through the Point versions.
 */
#include "base/rect.h"

#include <algorithm>

#include "base/point.h"

namespace lumora {
namespace {

// Only a max below its min counts as crossed. A zero-width rectangle (xmin == xmax) is kept, which
// is how touching rectangles meet in a non-empty one.
Rect emptyIfInverted(const Rect& r) {
  if (r.xmax < r.xmin || r.ymax < r.ymin) return emptyRect();
  return r;
}

// The gap between [amin, amax] and [bmin, bmax], 0 when they overlap.
int64_t gap(int32_t amin, int32_t amax, int32_t bmin, int32_t bmax) {
  // Worked in 64 bits so that far-apart spans cannot overflow. For example, [0, 10] and [15, 20]
  // are 5 apart.
  if (bmin > amax) return int64_t(bmin) - amax;
  if (amin > bmax) return int64_t(amin) - bmax;
  return 0;
}

// A gap past INT32_MAX reads as INT32_MAX, so vectorLength always gets int32 arguments.
int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

Rect emptyRect() { return Rect{}; }

Rect hugeRect() { return {Rect::kHugeMin, Rect::kHugeMax, Rect::kHugeMin, Rect::kHugeMax}; }

Rect rectFromPoint(Point p) { return {p.x, p.x, p.y, p.y}; }

Rect rectFromPoints(Point p, Point q) {
  return {std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y)};
}

bool rectContains(const Rect& r, Point p) {
  // An empty rectangle contains no point, whatever its stored coordinates.
  return !r.isEmpty() && r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy) {
  // The empty marker is returned unmoved; shifting it would turn it into a real rectangle.
  if (r.isEmpty()) return r;
  return {addWrapped(r.xmin, dx), addWrapped(r.xmax, dx), addWrapped(r.ymin, dy), addWrapped(r.ymax, dy)};
}

// Positive n shrinks every side. For example, [0, 10] inset by 6 becomes [6, 4], which is crossed
// and so empty.
Rect insetRect(const Rect& r, int32_t n) {
  if (r.isEmpty()) return r;
  return emptyIfInverted(
      {addWrapped(r.xmin, n), subWrapped(r.xmax, n), addWrapped(r.ymin, n), subWrapped(r.ymax, n)});
}

// Negates n and insets, so [0, 10] outset by 3 becomes [-3, 13].
Rect outsetRect(const Rect& r, int32_t n) { return insetRect(r, subWrapped(0, n)); }

Rect unionRect(const Rect& a, const Rect& b) {
  // An empty rectangle is the identity for union.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin), std::max(a.ymax, b.ymax)};
}

Rect intersectRect(const Rect& a, const Rect& b) {
  if (a.isEmpty() || b.isEmpty()) return emptyRect();
  return emptyIfInverted(
      {std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin), std::min(a.ymax, b.ymax)});
}

bool rectsOverlap(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return false;
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

Rect addPointToRect(const Rect& r, Point p) {
  // Starting from empty, the result is the single-point rectangle.
  if (r.isEmpty()) return rectFromPoint(p);
  return {std::min(r.xmin, p.x), std::max(r.xmax, p.x), std::min(r.ymin, p.y), std::max(r.ymax, p.y)};
}

bool rectsNearlyEqual(const Rect& a, const Rect& b, int32_t tolerance) {
  // Two empty rectangles are equal, and an empty one is never near a non-empty one.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  auto near = [tolerance](int32_t u, int32_t v) {
    // The difference is taken in 64 bits, so opposite extremes do not overflow.
    int64_t d = int64_t(u) - v;
    return (d < 0 ? -d : d) <= tolerance;
  };
  return near(a.xmin, b.xmin) && near(a.xmax, b.xmax) && near(a.ymin, b.ymin) && near(a.ymax, b.ymax);
}

Point referencePoint(const Rect& r, int index) {
  // The sum is taken in 64 bits, and the shift rounds toward minus infinity. For example, xmin -3
  // and xmax 0 give -2.
  int32_t midX = int32_t((int64_t(r.xmin) + r.xmax) >> 1);
  int32_t midY = int32_t((int64_t(r.ymin) + r.ymax) >> 1);
  switch (index) {
    case 0: return {r.xmin, r.ymax};
    case 1: return {r.xmax, r.ymax};
    case 2: return {r.xmax, r.ymin};
    case 3: return {r.xmin, r.ymin};
    case 4: return {midX, r.ymax};
    case 5: return {r.xmax, midY};
    case 6: return {midX, r.ymin};
    case 7: return {r.xmin, midY};
    default: return {midX, midY};
  }
}

int32_t diagonalLength(const Rect& r) {
  if (r.isEmpty()) return 0;
  return vectorLength(subWrapped(r.xmax, r.xmin), subWrapped(r.ymax, r.ymin));
}

int32_t rectDistance(const Rect& a, const Rect& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  // For example, [0, 10] x [0, 10] against [13, 20] x [14, 30] gives gaps of 3 and 4, a length of
  // about 5.
  return vectorLength(saturate(gap(a.xmin, a.xmax, b.xmin, b.xmax)), saturate(gap(a.ymin, a.ymax, b.ymin, b.ymax)));
}

Rect scaleUp(const Rect& r, int32_t f) {
  // The empty marker is kept unscaled.
  if (r.isEmpty()) return r;
  Point lo = scaleUp(Point{r.xmin, r.ymin}, f), hi = scaleUp(Point{r.xmax, r.ymax}, f);
  return {lo.x, hi.x, lo.y, hi.y};
}

Rect scaleDown(const Rect& r, int32_t f) {
  if (r.isEmpty()) return r;
  Point lo = scaleDown(Point{r.xmin, r.ymin}, f), hi = scaleDown(Point{r.xmax, r.ymax}, f);
  return {lo.x, hi.x, lo.y, hi.y};
}

}  // namespace lumora
