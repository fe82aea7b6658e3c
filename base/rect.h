#pragma once
// Operations on inclusive rectangles. An empty rectangle (xmin == kEmpty)
// stays empty through every operation that does not give it a point.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

Rect emptyRect();
Rect hugeRect();
Rect rectFromPoint(Point p);
Rect rectFromPoints(Point p, Point q);

bool rectContains(const Rect& r, Point p);

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy);
// Both turn a rectangle empty when its sides cross.
Rect insetRect(const Rect& r, int32_t n);
Rect outsetRect(const Rect& r, int32_t n);

Rect unionRect(const Rect& a, const Rect& b);
// Touching rectangles meet in a zero-width but non-empty rectangle.
Rect intersectRect(const Rect& a, const Rect& b);
bool rectsOverlap(const Rect& a, const Rect& b);
Rect addPointToRect(const Rect& r, Point p);
bool rectsNearlyEqual(const Rect& a, const Rect& b, int32_t tolerance);

// 0..3 the corners (xmin,ymax) (xmax,ymax) (xmax,ymin) (xmin,ymin); 4..7 the
// middles of the ymax, xmax, ymin and xmin sides; anything else the center.
Point referencePoint(const Rect& r, int index);

int32_t diagonalLength(const Rect& r);
// The length of the gap between a and b; an axis on which they overlap adds
// nothing, so overlapping rectangles are 0 apart. 0 when either is empty.
int32_t rectDistance(const Rect& a, const Rect& b);

// Pixels to sub-pixels and back for anti-aliasing factor f; the way back
// truncates toward zero.
Rect scaleUp(const Rect& r, int32_t f);
Rect scaleDown(const Rect& r, int32_t f);

}  // namespace lumora
