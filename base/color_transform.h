#pragma once
// Operations on color transforms: v' = clamp(((v * mul) >> 8) + add) per
// channel, multipliers in 8.8, adds in color units. A transform whose flags
// are 0 is the identity and is skipped everywhere.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

ColorTransform identityColorTransform();
// Sets the flags from the terms: multiply when a multiplier is not 256, add
// when an add term is not 0.
ColorTransform withRecomputedFlags(ColorTransform cx);

int32_t applyChannel(int32_t v, int32_t mul, int32_t add);
int32_t applyChannelAdd(int32_t v, int32_t add);

// In place; the results are straight, not premultiplied.
void applyToColors(const ColorTransform& cx, PaintColor* colors, size_t count);
RgbaColor applyToRgba(const ColorTransform& cx, RgbaColor color);

// The transform that applies `inner` first, then `outer`.
ColorTransform concatenate(const ColorTransform& outer, const ColorTransform& inner);

// Entry i is one channel's result for value i.
std::array<uint8_t, 256> channelLookupTable(int32_t mul, int32_t add);

}  // namespace lumora
