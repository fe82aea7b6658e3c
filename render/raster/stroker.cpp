// Stroke outlines. Both regimes keep two offset chains per path, called plus
// and minus: each segment contributes a minus edge running forward and a plus
// edge running backward, so that the chains, joined between segments and
// capped (or joined) at the ends, make one closed outline whose winding
// number is non-zero inside the band.
//
// Thin strokes (w = 1..3 sub-pixels) offset the path along one axis by whole
// sub-pixels; curves are first cut where their tangent turns past an axis or
// reverses. Wide strokes offset along the normals by w / 2, approximate the
// offset of a curve by one quadratic (cutting curves that bend sharply), and
// put round arcs of at most 45 degrees on the outer side of joins and on the
// ends; the inner side of a join is a straight edge.
#include "render/raster/stroker.h"

#include <algorithm>
#include <cstdlib>

#include "base/fixed.h"
#include "base/fixed_trig.h"
#include "base/point.h"

namespace lumora {
namespace {

constexpr Fixed kDegree = kFixedOne;
constexpr Fixed kFullTurn = 360 * kDegree;
constexpr int kMaxThinSplits = 16;
constexpr int kMaxWideSplits = 5;

Point add(Point a, Point b) { return {addWrapped(a.x, b.x), addWrapped(a.y, b.y)}; }
Point sub(Point a, Point b) { return {subWrapped(a.x, b.x), subWrapped(a.y, b.y)}; }
int sign(int32_t v) { return (v > 0) - (v < 0); }

bool oppositeSigns(int32_t a, int32_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// The start normal of a segment: its tangent turned by -90 degrees.
Point normalOf(Point tangent) { return {tangent.y, -tangent.x}; }

}  // namespace

Stroker::Stroker(const EdgeSink& sink, int factor) : sink_(sink), factor_(factor), minWidth_(factor > 0 ? factor : 1) {
  sink_.fill1 = nullptr;
  sink_.rule = FillRule::NonZero;
  sink_.clipping = false;
}

void Stroker::beginStroke(int32_t width, PaintStyle* style) {
  width_ = std::max(width, minWidth_);
  round_ = width_ > 3;
  hasSegments_ = false;
  lastEnd_ = {kNoPoint, kNoPoint};
  sink_.fill0 = style;
  sink_.strokeWidth = sink_.rawEdges ? int16_t(std::min<int32_t>(width_, INT16_MAX)) : 0;
}

void Stroker::addEdge(Point start, Point control, Point end, bool straight) {
  if (sink_.rawEdges) {
    lumora::addEdge(sink_, start, control, end, straight);
    return;
  }
  if (start == control && control == end) return;
  if (!hasSegments_) pathStart_ = start;
  // Snapping comes before either construction: a one-pixel line at factor 2
  // is a thin stroke and needs it as much as the wide ones do.
  if (straight) snapAxisParallel(start, end);
  if (round_) {
    wideSegment(start, control, end, straight, 0);
  } else {
    thinCurve(start, control, end, straight, 0);
  }
  lastEnd_ = end;
}

void Stroker::line(Point from, Point to) { addLine(sink_, from, to); }

void Stroker::curve(Point from, Point control, Point to) { lumora::addEdge(sink_, from, control, to, false); }

// Thin strokes -------------------------------------------------------------

void Stroker::thinCurve(Point p0, Point p1, Point p2, bool straight, int depth) {
  if (!straight && depth < kMaxThinSplits && octagonalDistance(p1, midpoint(p0, p2)) > 2) {
    Point t0 = sub(p1, p0), t1 = sub(p2, p1);
    bool majorY0 = std::abs(t0.y) > std::abs(t0.x), majorY1 = std::abs(t1.y) > std::abs(t1.x);
    if (majorY0 != majorY1 || oppositeSigns(t0.x, t1.x) || oppositeSigns(t0.y, t1.y)) {
      Point q0 = midpoint(p0, p1), q1 = midpoint(p1, p2), m = midpoint(q0, q1);
      thinCurve(p0, q0, m, false, depth + 1);
      thinCurve(m, q1, p2, false, depth + 1);
      return;
    }
  }
  thinPiece(p0, p1, p2, straight);
}

void Stroker::thinPiece(Point p0, Point p1, Point p2, bool straight) {
  // Offsets along x for steep pieces, along y for flat ones.
  bool alongX = std::abs(p2.y - p0.y) > std::abs(p2.x - p0.x);
  int s = alongX ? sign(p2.y - p0.y) : sign(p0.x - p2.x);
  int32_t first, second;
  switch (width_) {
    case 1: first = 0, second = 1; break;
    case 2: first = s, second = -s; break;
    default: first = s, second = -2 * s; break;
  }
  Point o1 = alongX ? Point{first, 0} : Point{0, first};
  Point o2 = alongX ? Point{second, 0} : Point{0, second};
  Point minusStart = add(p0, o1), minusEnd = add(p2, o1);
  Point plusStart = add(p0, o2), plusEnd = add(p2, o2);
  if (straight) {
    line(minusStart, minusEnd);
    line(plusEnd, plusStart);
  } else {
    curve(minusStart, add(p1, o1), minusEnd);
    curve(plusEnd, add(p1, o2), plusStart);
  }
  if (hasSegments_) {
    line(lastMinus_, minusStart);
    line(plusStart, lastPlus_);
  }
  recordSegment(p0, minusStart, plusStart, p2, minusEnd, plusEnd);
}

// Wide strokes -------------------------------------------------------------

// Axis-parallel lines of an odd number of pixels are centred on a pixel,
// even ones on a pixel boundary, so they cover whole pixels.
void Stroker::snapAxisParallel(Point& p0, Point& p2) const {
  bool vertical = p0.x == p2.x, horizontal = p0.y == p2.y;
  if (vertical == horizontal) return;
  int32_t length = vertical ? std::abs(p2.y - p0.y) : std::abs(p2.x - p0.x);
  int32_t c = vertical ? p0.x : p0.y;
  if (factor_ == 4 && length > 12) {
    if (width_ == 4 || width_ == 12) c = (c & ~3) + 2;
    else if (width_ == 8) c = (c + 2) & ~3;
    else return;
  } else if (factor_ == 2 && length > 6) {
    if (width_ == 2 || width_ == 6) c |= 1;
    else if (width_ == 4) c = (c + 1) & ~1;
    else return;
  } else {
    return;
  }
  if (vertical) p0.x = p2.x = c;
  else p0.y = p2.y = c;
}

void Stroker::wideSegment(Point p0, Point p1, Point p2, bool straight, int depth) {
  if (!straight && depth < kMaxWideSplits) {
    int32_t bend = octagonalDistance(p1, midpoint(p0, p2));
    if (bend >= 7 && octagonalDistance(p0, p2) < 2 * bend) {
      Point q0 = midpoint(p0, p1), q1 = midpoint(p1, p2), m = midpoint(q0, q1);
      wideSegment(p0, q0, m, false, depth + 1);
      wideSegment(m, q1, p2, false, depth + 1);
      return;
    }
  }
  const int32_t half = width_ / 2;
  Point chord = sub(p2, p0);
  Point startTangent = sub(p1, p0), endTangent = sub(p2, p1);
  if (straight || (startTangent.x == 0 && startTangent.y == 0)) startTangent = chord;
  if (straight || (endTangent.x == 0 && endTangent.y == 0)) endTangent = chord;
  Point n = normalize(normalOf(startTangent), half);
  Point m = straight ? n : normalize(normalOf(endTangent), half);
  Point aPlus = add(p0, n), aMinus = sub(p0, n);
  Point bPlus = add(p2, m), bMinus = sub(p2, m);

  if (straight) {
    line(aMinus, bMinus);
    line(bPlus, aPlus);
  } else {
    // The offset curve from a to b copies the path's control polygon, scaled
    // by the ratio of the chords, from the end with the longer tangent.
    int32_t chordLength = vectorLength(chord.x, chord.y);
    auto offsetControl = [&](Point a, Point b) {
      Point ab = sub(b, a);
      Fixed k = chordLength < 1 ? kFixedOne : FixedDiv(vectorLength(ab.x, ab.y), chordLength);
      Point t0 = sub(p1, p0), t1 = sub(p1, p2);
      bool fromStart = vectorLength(t0.x, t0.y) >= vectorLength(t1.x, t1.y);
      Point t = fromStart ? t0 : t1;
      Point scaled{FixedMul(k, t.x), FixedMul(k, t.y)};
      return add(fromStart ? a : b, scaled);
    };
    curve(aMinus, offsetControl(aMinus, bMinus), bMinus);
    curve(bPlus, offsetControl(aPlus, bPlus), aPlus);
  }

  if (hasSegments_) {
    roundJoin(lastMinus_, aMinus, p0, false);
    roundJoin(aPlus, lastPlus_, p0, false);
  }
  recordSegment(p0, aMinus, aPlus, p2, bMinus, bPlus);
}

// The first segment's start is kept for the cap or the closing join; the
// last segment's end is where the next segment joins.
void Stroker::recordSegment(Point start, Point startMinus, Point startPlus, Point end,
                            Point endMinus, Point endPlus) {
  if (!hasSegments_) {
    firstStart_ = start;
    firstMinus_ = startMinus;
    firstPlus_ = startPlus;
    hasSegments_ = true;
  }
  lastMinus_ = endMinus;
  lastPlus_ = endPlus;
  lastCenter_ = end;
}

// An arc from `from` to `to` around `center`, turning clockwise on the
// screen (decreasing angle); a turn of more than 180 degrees is the inner
// side of a join and gets a straight edge. A cap always turns exactly 180
// degrees: its end angle is derived from its start so that rounding in the
// arctangent cannot flip it into a straight edge.
void Stroker::roundJoin(Point from, Point to, Point center, bool cap) {
  if (octagonalDistance(from, to) < 5) return line(from, to);
  Fixed a = vectorAngle(sub(from, center));
  Fixed b = cap ? a - 180 * kDegree : vectorAngle(sub(to, center));
  while (a < b) a += kFullTurn;
  Fixed delta = a - b;
  if (delta <= kDegree || delta > 180 * kDegree) return line(from, to);
  int n = std::max(1, (delta + 44 * kDegree) / (45 * kDegree));
  Fixed step = delta / n, halfStep = -step / 2;
  const int32_t radius = width_ / 2;
  int32_t controlRadius = FixedDiv(radius, FixedCos(halfStep));
  Point start = from;
  Point control = polarPoint(controlRadius, a + halfStep, center);
  for (int i = 0; i < n; ++i) {
    Point next = polarPoint(controlRadius, a + halfStep - (i + 1) * step, center);
    Point end = i == n - 1 ? to : midpoint(control, next);
    curve(start, control, end);
    start = end;
    control = next;
  }
}

void Stroker::endStroke() {
  if (sink_.rawEdges || !hasSegments_) {
    hasSegments_ = false;
    return;
  }
  bool closed = lastEnd_ == pathStart_;
  if (round_) {
    if (closed) {
      roundJoin(lastMinus_, firstMinus_, firstStart_, false);
      roundJoin(firstPlus_, lastPlus_, firstStart_, false);
    } else {
      roundJoin(lastMinus_, lastPlus_, lastCenter_, true);
      roundJoin(firstPlus_, firstMinus_, firstStart_, true);
    }
  } else if (closed) {
    line(lastMinus_, firstMinus_);
    line(firstPlus_, lastPlus_);
  } else {
    line(lastMinus_, lastPlus_);
    line(firstPlus_, firstMinus_);
  }
  hasSegments_ = false;
  lastEnd_ = {kNoPoint, kNoPoint};
}

}  // namespace lumora
