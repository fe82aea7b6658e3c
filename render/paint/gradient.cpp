/*
 * Turns a style's gradient records into a 257-entry premultiplied ramp, its fill and device
 * matrices into an inverse paint matrix, and each pixel's gradient position into a ramp index.
 * Linear fills index by x alone; radial fills take an integer square root through a shared table
 * of squares, each pixel's search seeded by the previous index plus its last change. gradientRun
 * and gradientColorAt read both the ramp and the matrix, so buildGradientRamp and
 * prepareGradientMatrix must run first.
 */
#include "render/paint/gradient.h"

#include <algorithm>
#include <new>

#include "base/fixed.h"
#include "base/matrix.h"
#include "base/point.h"

namespace lumora {
namespace {

struct SquaresTable {
  int32_t entries[258];
  SquaresTable() {
    // 256 squared clamps to 65535, so a squared length of 65535 already reaches index 256; the
    // entries never fall, which the root search relies on.
    for (int i = 0; i < 258; ++i) entries[i] = std::min(i * i, 65535);
  }
};

const SquaresTable& squares() {
  static const SquaresTable table;
  return table;
}

// Scales the translation by 256 to match device points that are scaled by 256; the unsigned shift
// wraps large values instead of overflowing a signed int.
Matrix translationTimes256(Matrix m) {
  m.tx = int32_t(uint32_t(m.tx) << 8);
  m.ty = int32_t(uint32_t(m.ty) << 8);
  return m;
}

PaintColor rampColor(const uint8_t* bgra) {
  PaintColor c{bgra[0], bgra[1], bgra[2], bgra[3]};
  // A stop with alpha 0 becomes all zeros, whatever its color bytes.
  if (c.alpha == 0) return PaintColor{};
  return premultiply(c);
}

}  // namespace

void buildRampEntries(const GradientRecord* records, int count, PaintColor* entries) {
  if (count <= 0) {
    std::fill(entries, entries + kGradientRampSize, PaintColor{});
    return;
  }
  auto channels = [](const RgbaColor& c, int* out) {
    out[0] = c.blue, out[1] = c.green, out[2] = c.red, out[3] = c.alpha;
  };
  // Walks the ramp with the two records around i: before the first ratio, prev and next are both
  // the first color, and past the last record nextRatio becomes 256 while next keeps the last
  // color. For ratios 0 and 255 from black to white, i = 1 gives a = 254 and b = 1, so each
  // channel is 255 / 255 = 1.
  int prevRatio = 0, nextRatio = records[0].ratio, nextRecord = 0;
  int prev[4], next[4];
  channels(records[0].color, prev);
  channels(records[0].color, next);
  for (int i = 0; i < kGradientRampSize; ++i) {
    while (i > nextRatio) {
      prevRatio = nextRatio;
      std::copy(next, next + 4, prev);
      if (++nextRecord < count) {
        nextRatio = records[nextRecord].ratio;
        channels(records[nextRecord].color, next);
      } else {
        nextRatio = 256;
      }
    }
    int a = nextRatio - i, b = i - prevRatio;
    uint8_t bgra[4];
    for (int ch = 0; ch < 4; ++ch)
      bgra[ch] = uint8_t(a + b < 1 ? prev[ch] : (next[ch] * b + prev[ch] * a) / (a + b));
    entries[i] = rampColor(bgra);
  }
}

bool buildGradientRamp(PaintStyle& style) {
  // Frees any earlier ramp, color tables or bitmap lock first, so on either failure the style
  // holds none of them.
  releaseStyleData(style);
  int count = std::min<int>(style.gradientCount, kMaxGradientRecords);
  if (count == 0) return false;
  style.ramp = new (std::nothrow) GradientRamp;
  if (!style.ramp) return false;
  buildRampEntries(style.gradient, count, style.ramp->entries);
  return true;
}

void prepareGradientMatrix(PaintStyle& style, const Matrix& device, int shift, int movieVersion) {
  Matrix fill = translationTimes256(style.fillMatrix);
  Matrix dev = translationTimes256(device);
  int f = 1 << shift;
  // Version 7 and later movies scale the product down by f = 1 << shift; earlier ones scale only
  // the device matrix, then concatenate.
  Matrix paint = movieVersion >= 7 ? scaleDownDeviceMatrix(concatenate(fill, dev), f)
                                   : concatenate(fill, scaleDownDeviceMatrix(dev, f));
  style.inversePaint = invert(paint);
}

// gx >> 15 maps ±4194304, the ramp's ends at 256 times ±16384, to ±128; gx = 0 gives 128 and gx =
// -4194304 gives 0. Positions beyond the ends clamp to entries 0 and 256.
int linearGradientIndex(int32_t gx) { return std::clamp((gx >> 15) + 128, 0, 256); }

namespace {

int64_t radialSquare(int32_t gx, int32_t gy) {
  // The shift puts radius 4194304 at index 256; 64-bit squares keep wide positions from
  // overflowing.
  int64_t u = gx >> 14, v = gy >> 14;
  return u * u + v * v;
}

// The largest index whose square is at most s (256 at most), searched from
// `seed`: equal squares always move up, so the answer does not depend on
// where the search came from.
int trackRadialIndex(int64_t s, int seed) {
  const int32_t* table = squares().entries;
  // For s = 100 and seed 3, the first loop does nothing and the second climbs to 10, stopping
  // because 121 exceeds 100.
  int index = std::clamp(seed, 0, 256);
  while (index > 0 && s < table[index]) --index;
  while (index <= 255 && s >= table[index + 1]) ++index;
  return index;
}

// The inverse paint matrix applied to (256 x, 256 y) for x = x0, x0 + 1, ...
// with transformPoint's rounding at every pixel: each product a * 256x is
// kept whole and rounded on its own, so stepping is exact.
class GradientWalk {
 public:
  // The accumulators hold the 64-bit product a * 256 * x plus a half, so shifting by 16 rounds to
  // nearest; next() adds one pixel's whole product, so after k steps they equal the product at x0
  // + k with no drift. The bases hold the row's constant part, c * 256y plus the translation.
  GradientWalk(const Matrix& m, int x0, int y)
      : accX_(int64_t(m.a) * 256 * x0 + 0x8000),
        accY_(int64_t(m.b) * 256 * x0 + 0x8000),
        stepX_(int64_t(m.a) * 256),
        stepY_(int64_t(m.b) * 256),
        baseX_(uint32_t(FixedMul(m.c, y * 256)) + uint32_t(m.tx)),
        baseY_(uint32_t(FixedMul(m.d, y * 256)) + uint32_t(m.ty)) {}

  // The rounded product and the base are added as unsigned 32-bit values, so overflow wraps.
  int32_t x() const { return int32_t(uint32_t(uint64_t(accX_ >> 16)) + baseX_); }
  int32_t y() const { return int32_t(uint32_t(uint64_t(accY_ >> 16)) + baseY_); }
  void next() {
    accX_ += stepX_;
    accY_ += stepY_;
  }

 private:
  int64_t accX_, accY_, stepX_, stepY_;
  uint32_t baseX_, baseY_;
};

}  // namespace

// The vector length is a close first guess; the table search settles it.
int radialGradientIndex(int32_t gx, int32_t gy) {
  return trackRadialIndex(radialSquare(gx, gy), std::min(vectorLength(gx, gy) >> 14, 256));
}

void radialGradientIndexes(int32_t gx, int32_t gy, int32_t stepX, int32_t stepY, int count,
                           uint16_t* indexes) {
  if (count <= 0) return;
  int index = radialGradientIndex(gx, gy);
  int change = 0;
  indexes[0] = uint16_t(index);
  for (int i = 1; i < count; ++i) {
    // Unsigned adds let the position wrap instead of overflowing.
    gx = int32_t(uint32_t(gx) + uint32_t(stepX));
    gy = int32_t(uint32_t(gy) + uint32_t(stepY));
    int previous = index;
    // Seeding with previous + change starts the search where a steady slope would land; the result
    // is the same root from any seed.
    index = trackRadialIndex(radialSquare(gx, gy), previous + change);
    change = index - previous;
    indexes[i] = uint16_t(index);
  }
}

void gradientRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out) {
  if (count <= 0) return;
  GradientWalk walk(style.inversePaint, x0, y);
  // Requires the ramp from a successful buildGradientRamp; style.ramp is dereferenced as it
  // stands.
  const PaintColor* ramp = style.ramp->entries;
  // Any type other than kRadialGradient is painted as linear.
  if (style.gradientType == kRadialGradient) {
    int index = radialGradientIndex(walk.x(), walk.y());
    int change = 0;
    out[0] = ramp[index];
    for (int i = 1; i < count; ++i) {
      walk.next();
      int previous = index;
      index = trackRadialIndex(radialSquare(walk.x(), walk.y()), previous + change);
      change = index - previous;
      out[i] = ramp[index];
    }
    return;
  }
  for (int i = 0; i < count; ++i, walk.next()) out[i] = ramp[linearGradientIndex(walk.x())];
}

PaintColor gradientColorAt(const PaintStyle& style, int x, int y) {
  Point g = transformPoint(style.inversePaint, Point{x * 256, y * 256});
  int index = style.gradientType == kRadialGradient ? radialGradientIndex(g.x, g.y) : linearGradientIndex(g.x);
  return style.ramp->entries[index];
}

}  // namespace lumora
