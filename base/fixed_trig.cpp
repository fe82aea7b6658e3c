#include "base/fixed_trig.h"

#include <array>

// Sine: a table of sin over the first quadrant in quarter-degree steps, held
// with 30 fraction bits and interpolated linearly (the chord is off by less
// than 0.16 units of the 16.16 result), with the other quadrants mapped onto
// it by symmetry.
//
// Arctangent: CORDIC vectoring. The vector is turned into the right half
// plane, scaled so its larger coordinate has about 40 bits, then rotated
// toward the x axis by steps of atan(2^-i), summing the steps; the angle sum
// is kept in degrees with 32 fraction bits and rounded to 16 at the end.
//
// Both tables are built at compile time from power series in double, so the
// running code holds no floating point.

namespace lumora {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kFullTurn = int64_t(360) << 16;
constexpr int64_t kQuarterTurn = int64_t(90) << 16;
constexpr int kSineStepBits = 14;  // a quarter degree in 16.16
constexpr int kSineSteps = int(kQuarterTurn >> kSineStepBits);

constexpr double seriesSin(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 24; n++) {
    term *= -x * x / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// Only for |x| <= 0.5, where the series converges quickly.
constexpr double seriesAtan(double x) {
  double power = x, sum = 0;
  for (int n = 0; n < 60; n++) {
    sum += (n % 2 ? -power : power) / double(2 * n + 1);
    power *= x * x;
  }
  return sum;
}

constexpr int kSineTableBits = 30;

constexpr std::array<int32_t, kSineSteps + 1> makeSineTable() {
  std::array<int32_t, kSineSteps + 1> table{};
  for (int i = 0; i <= kSineSteps; i++) {
    double radians = double(i) * kPi / double(4 * 180);
    table[i] = int32_t(seriesSin(radians) * double(int64_t(1) << kSineTableBits) + 0.5);
  }
  return table;
}

constexpr int kCordicSteps = 32;
constexpr int kAngleFractionBits = 32;

constexpr std::array<int64_t, kCordicSteps> makeAtanTable() {
  std::array<int64_t, kCordicSteps> table{};
  constexpr double unit = double(int64_t(1) << kAngleFractionBits);
  table[0] = int64_t(45) << kAngleFractionBits;
  for (int i = 1; i < kCordicSteps; i++) {
    double degrees = seriesAtan(1.0 / double(int64_t(1) << i)) * 180.0 / kPi;
    table[i] = int64_t(degrees * unit + 0.5);
  }
  return table;
}

constexpr auto kSineTable = makeSineTable();
constexpr auto kAtanTable = makeAtanTable();

// sin of r in 0..90 degrees (16.16), rounded once from the interpolation.
int32_t quadrantSin(int64_t r) {
  constexpr int drop = kSineStepBits + kSineTableBits - 16;
  int64_t i = r >> kSineStepBits;
  int64_t f = r & ((int64_t(1) << kSineStepBits) - 1);
  if (i >= kSineSteps) return int32_t(kSineTable[kSineSteps] >> (kSineTableBits - 16));
  int64_t delta = kSineTable[i + 1] - kSineTable[i];
  int64_t scaled = (int64_t(kSineTable[i]) << kSineStepBits) + delta * f;
  return int32_t((scaled + (int64_t(1) << (drop - 1))) >> drop);
}

Fixed sinOfWide(int64_t degrees) {
  int64_t a = degrees % kFullTurn;
  if (a < 0) a += kFullTurn;
  int64_t quadrant = a / kQuarterTurn, r = a % kQuarterTurn;
  switch (quadrant) {
    case 0: return quadrantSin(r);
    case 1: return quadrantSin(kQuarterTurn - r);
    case 2: return -quadrantSin(r);
    default: return -quadrantSin(kQuarterTurn - r);
  }
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

Fixed FixedSin(Fixed degrees) { return sinOfWide(degrees); }

Fixed FixedCos(Fixed degrees) { return sinOfWide(int64_t(degrees) + kQuarterTurn); }

Fixed FixedAtan2(int32_t y, int32_t x) {
  constexpr Fixed k90 = Fixed(kQuarterTurn), k180 = 2 * k90;
  if (y == 0) return x < 0 ? k180 : 0;
  if (x == 0) return y > 0 ? k90 : -k90;

  int64_t X = x, Y = y, angle = 0;
  if (X < 0) {
    // Quarter turns keep the vector's length and bring it to x > 0.
    int64_t turned = Y >= 0 ? -(int64_t(90) << kAngleFractionBits) : (int64_t(90) << kAngleFractionBits);
    int64_t oldX = X;
    X = Y >= 0 ? Y : -Y;
    Y = Y >= 0 ? -oldX : oldX;
    angle = -turned;
  }
  while (magnitude(X) < (int64_t(1) << 39) && magnitude(Y) < (int64_t(1) << 39)) {
    X *= 2;
    Y *= 2;
  }
  for (int i = 0; i < kCordicSteps; i++) {
    int64_t dx = Y >> i, dy = X >> i;
    if (Y > 0) {
      X += dx;
      Y -= dy;
      angle += kAtanTable[i];
    } else {
      X -= dx;
      Y += dy;
      angle -= kAtanTable[i];
    }
  }
  constexpr int drop = kAngleFractionBits - 16;
  return Fixed((angle + (int64_t(1) << (drop - 1))) >> drop);
}

}  // namespace lumora
