/*
 * Computes lengths, distances and point arithmetic with integers only. vectorLength multiplies the
 * larger coordinate by sqrt(1 + t^2), t being the smaller over the larger, read from a
 * compile-time table in 64 steps and interpolated; normalize builds on it, and polarPoint and
 * vectorAngle use the fixed-point trigonometry.
 */
#include "base/point.h"

#include <algorithm>

#include "base/fixed_trig.h"

namespace lumora {
namespace {

// 2^20 * sqrt(1 + (i/64)^2) = sqrt(2^28 * (4096 + i^2)), so every entry is a
// correctly rounded integer square root, computed without floating point.
constexpr uint64_t isqrt(uint64_t n) {
  // Digit-by-digit square root giving floor(sqrt(n)), consuming two bits of n per step.
  uint64_t root = 0, bit = uint64_t(1) << 62;
  while (bit > n) bit >>= 2;
  while (bit) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

constexpr int32_t roundedSqrt(uint64_t n) {
  uint64_t root = isqrt(n);
  // sqrt(n) >= root + 1/2 exactly when n > root^2 + root.
  return int32_t(n - root * root > root ? root + 1 : root);
}

constexpr std::array<int32_t, 66> makeLengthTable() {
  std::array<int32_t, 66> table{};
  for (int i = 0; i <= 64; i++) table[i] = roundedSqrt((uint64_t(4096 + i * i)) << 28);
  // The duplicated last entry lets the interpolation read table[i + 1] when t is exactly 1.0 and i
  // is 64.
  table[65] = table[64];
  return table;
}

constexpr auto kLengthTable = makeLengthTable();
static_assert(kLengthTable[0] == 1048576 && kLengthTable[32] == 1172344 && kLengthTable[64] == 1482910);

// |v| saturated, so that -2^31 has a magnitude.
int32_t magnitude(int32_t v) {
  if (v == INT32_MIN) return INT32_MAX;
  return v < 0 ? -v : v;
}

}  // namespace

const std::array<int32_t, 66>& vectorLengthTable() { return kLengthTable; }

int32_t octagonalDistance(Point p, Point q) {
  int64_t dx = int64_t(p.x) - q.x, dy = int64_t(p.y) - q.y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  // dx + dy - min/2 approximates the Euclidean distance by an octagon; for example (3, 4) gives 3
  // + 4 - 1 = 6 against a true 5.
  return int32_t(uint32_t(uint64_t(dx + dy - std::min(dx, dy) / 2)));
}

int32_t vectorLength(int32_t x, int32_t y) {
  int32_t ax = magnitude(x), ay = magnitude(y);
  int32_t big = std::max(ax, ay), small = std::min(ax, ay);
  if (big == 0) return 0;
  Fixed t = FixedDiv(small, big);
  // t is at most 1.0, so i runs 0..64 and f holds the 10 bits between two entries.
  int32_t i = t >> 10, f = t & 1023;
  // Entries carry 20 fraction bits; weighting by up to 1024 adds 10 more, and the shift by 14
  // leaves a 16.16 factor.
  int32_t factor = (kLengthTable[i] * (1024 - f) + kLengthTable[i + 1] * f) >> 14;
  return FixedMul(big, factor);
}

Point normalize(Point v, int32_t length) {
  int32_t n = vectorLength(v.x, v.y);
  if (n <= 0) return v;
  Fixed s = FixedDiv(length, n);
  return {FixedMul(s, v.x), FixedMul(s, v.y)};
}

Point interpolate(Point p0, Point p1, Fixed t) {
  return {addWrapped(p0.x, FixedMul(t, subWrapped(p1.x, p0.x))),
          addWrapped(p0.y, FixedMul(t, subWrapped(p1.y, p0.y)))};
}

Point polarPoint(int32_t r, Fixed degrees, Point origin) {
  return {addWrapped(origin.x, FixedMul(r, FixedCos(degrees))),
          addWrapped(origin.y, FixedMul(r, FixedSin(degrees)))};
}

Fixed vectorAngle(Point v) { return FixedAtan2(v.y, v.x); }

Point scaleUp(Point p, int32_t f) { return {int32_t(uint32_t(p.x) * uint32_t(f)), int32_t(uint32_t(p.y) * uint32_t(f))}; }

Point scaleDown(Point p, int32_t f) {
  if (f == 0) return p;
  return {int32_t(int64_t(p.x) / f), int32_t(int64_t(p.y) / f)};
}

}  // namespace lumora
