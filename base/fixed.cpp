/*
 * Products are formed in 64 bits and rounded back to 16.16; quotients are computed on magnitudes
 * with the sign applied last, and saturate when they cannot fit.
 */
#include "base/fixed.h"

namespace lumora {

Fixed FixedMul(Fixed x, Fixed y) {
  int64_t product = int64_t(x) * int64_t(y);
  // The arithmetic shift floors; adding bit 15 of the product rounds halves up.
  int64_t rounded = (product >> 16) + ((product >> 15) & 1);
  return Fixed(uint32_t(uint64_t(rounded)));
}

Fixed FixedDiv(Fixed x, Fixed y) {
  bool negative = (x < 0) != (y < 0);
  uint64_t X = x < 0 ? uint64_t(-int64_t(x)) : uint64_t(x);
  uint64_t Y = y < 0 ? uint64_t(-int64_t(y)) : uint64_t(y);
  auto saturated = [negative]() -> Fixed { return negative ? INT32_MIN : INT32_MAX; };
  if (Y == 0 || X / Y >= 32768) return saturated();
  uint64_t q = (X << 16) / Y;
  uint64_t r = (X << 16) % Y;
  // Rounding acts on the magnitudes, so halves round away from zero for both signs.
  if (2 * r >= Y) q++;
  if (q > 0x7FFFFFFF) return saturated();
  return negative ? Fixed(-int64_t(q)) : Fixed(q);
}

}  // namespace lumora
