#pragma once
// Signed 16.16 fixed point. Every renderer and geometry formula is written
// in it so that results are exact and identical from frame to frame.
#include <cstdint>

namespace lumora {

using Fixed = int32_t;

constexpr Fixed kFixedOne = 0x10000;

// floor((x*y + 0x8000) / 0x10000): halves round upward. Low 32 bits kept.
Fixed FixedMul(Fixed x, Fixed y);

// x / y in 16.16, rounded to nearest; saturates to 0x7FFFFFFF or
// -0x80000000 when y is 0 or the quotient does not fit.
Fixed FixedDiv(Fixed x, Fixed y);

}  // namespace lumora
