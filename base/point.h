#pragma once
// Operations on points and vectors in twips or sub-pixels.
#include <array>
#include <cstdint>

#include "base/fixed.h"
#include "base/geometry.h"

namespace lumora {

// dx + dy - min(dx, dy) / 2: a cheap distance estimate, also the curve
// flatness measure of the rasterizer.
int32_t octagonalDistance(Point p, Point q);

// The length of (x, y), from a table of sqrt(1 + t^2) interpolated on
// t = small / big; within 3 parts in 100000 of the true length.
int32_t vectorLength(int32_t x, int32_t y);
// T[i] = round(2^20 * sqrt(1 + (i / 64)^2)) for i = 0..64; T[65] = T[64].
const std::array<int32_t, 66>& vectorLengthTable();

// The point halfway between a and b, rounded toward minus infinity; exact
// for any two points, however far apart.
inline Point midpoint(Point a, Point b) {
  return {int32_t((int64_t{a.x} + b.x) >> 1), int32_t((int64_t{a.y} + b.y) >> 1)};
}

// v scaled to the given length; unchanged when v has no length.
Point normalize(Point v, int32_t length);
// p0 + t * (p1 - p0) per coordinate, t in 16.16.
Point interpolate(Point p0, Point p1, Fixed t);
// The point at distance r and angle `degrees` (16.16) from origin.
Point polarPoint(int32_t r, Fixed degrees, Point origin = {});
// The angle of the vector v in 16.16 degrees.
Fixed vectorAngle(Point v);

// Pixels to sub-pixels and back for anti-aliasing factor f (1, 2 or 4);
// the way back truncates toward zero.
Point scaleUp(Point p, int32_t f);
Point scaleDown(Point p, int32_t f);

}  // namespace lumora
