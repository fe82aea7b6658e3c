#pragma once
// Signed 16.16 fixed point. Every renderer and geometry formula is written
// in it so that results are exact and identical from frame to frame.
#include <cstdint>

namespace lumora {

using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;

// Two's-complement sum and difference: movie data may carry any 32-bit
// coordinates, and an overflow must wrap, as the 32-bit formulas expect,
// rather than be undefined.
constexpr int32_t addWrapped(int32_t x, int32_t y) { return int32_t(uint32_t(x) + uint32_t(y)); }
constexpr int32_t subWrapped(int32_t x, int32_t y) { return int32_t(uint32_t(x) - uint32_t(y)); }

// floor((x*y + 0x8000) / 0x10000): halves round upward. Low 32 bits kept.
Fixed FixedMul(Fixed x, Fixed y);

// x / y in 16.16, rounded to nearest; saturates to 0x7FFFFFFF or
// -0x80000000 when y is 0 or the quotient does not fit.
Fixed FixedDiv(Fixed x, Fixed y);

}  // namespace lumora
