#pragma once
// Sine, cosine and arctangent on 16.16 values: angles in degrees with 16
// fraction bits, sine and cosine in -1.0..1.0. Pure integer at run time, so
// the stroker's round caps and joins come out the same on every machine.
#include <cstdint>

#include "base/fixed.h"

namespace lumora {

// Exact at every multiple of 90 degrees, within 0.7 units elsewhere.
Fixed FixedSin(Fixed degrees);
Fixed FixedCos(Fixed degrees);
// The angle of the vector (x, y) in degrees, in (-180, 180]; 0 for (0, 0).
Fixed FixedAtan2(int32_t y, int32_t x);

}  // namespace lumora
