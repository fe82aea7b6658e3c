/*
 * Implements color-transform math with 8.8 multipliers. applyTerms chooses the full or the
 * add-only channel formula from the flags, and applyToColors and applyToRgba run it on every
 * channel. concatenate folds two transforms into one through nestChannel, then recomputes the
 * flags, so a composition that comes out as the identity is skipped later.
 */
#include "base/color_transform.h"

#include <algorithm>

namespace lumora {
namespace {

int32_t clampChannel(int32_t v) { return std::clamp(v, 0, 255); }

int16_t saturate16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// One channel of a transform; without the multiply flag the multiplier is
// not looked at, whatever it holds.
int32_t applyTerms(uint32_t flags, int32_t v, int32_t mul, int32_t add) {
  if (flags & ColorTransform::kHasMultiply) return applyChannel(v, mul, add);
  return applyChannelAdd(v, add);
}

// Nesting of one channel. The 16-bit fields saturate rather than wrap: deep
// nests of brightening transforms must not flip a multiplier's sign.
void nestChannel(int16_t& mul, int16_t& add, int16_t outerMul, int16_t outerAdd, int16_t innerMul, int16_t innerAdd) {
  // Applying outer after inner gives ((v * innerMul >> 8) + innerAdd) * outerMul >> 8 + outerAdd,
  // so the inner add is scaled by the outer multiplier. For example, inner 128/10 and outer 512/0
  // give multiplier 256 and add 20. Two multipliers of 4096 would give 65536, which saturates to
  // 32767 rather than wrapping to 0.
  add = saturate16(outerAdd + ((int32_t(innerAdd) * outerMul) >> 8));
  mul = saturate16((int32_t(innerMul) * outerMul) >> 8);
}

}  // namespace

ColorTransform identityColorTransform() { return ColorTransform{}; }

ColorTransform withRecomputedFlags(ColorTransform cx) {
  cx.flags = 0;
  if (cx.alphaMul != 256 || cx.redMul != 256 || cx.greenMul != 256 || cx.blueMul != 256) {
    cx.flags |= ColorTransform::kHasMultiply;
  }
  if (cx.alphaAdd != 0 || cx.redAdd != 0 || cx.greenAdd != 0 || cx.blueAdd != 0) cx.flags |= ColorTransform::kHasAdd;
  return cx;
}

int32_t applyChannel(int32_t v, int32_t mul, int32_t add) { return clampChannel(((v * mul) >> 8) + add); }

int32_t applyChannelAdd(int32_t v, int32_t add) { return clampChannel(v + add); }

void applyToColors(const ColorTransform& cx, PaintColor* colors, size_t count) {
  if (cx.flags == 0) return;
  for (size_t i = 0; i < count; i++) {
    PaintColor& c = colors[i];
    c.alpha = uint16_t(applyTerms(cx.flags, c.alpha, cx.alphaMul, cx.alphaAdd));
    c.red = uint16_t(applyTerms(cx.flags, c.red, cx.redMul, cx.redAdd));
    c.green = uint16_t(applyTerms(cx.flags, c.green, cx.greenMul, cx.greenAdd));
    c.blue = uint16_t(applyTerms(cx.flags, c.blue, cx.blueMul, cx.blueAdd));
  }
}

RgbaColor applyToRgba(const ColorTransform& cx, RgbaColor color) {
  if (cx.flags == 0) return color;
  return {uint8_t(applyTerms(cx.flags, color.red, cx.redMul, cx.redAdd)),
          uint8_t(applyTerms(cx.flags, color.green, cx.greenMul, cx.greenAdd)),
          uint8_t(applyTerms(cx.flags, color.blue, cx.blueMul, cx.blueAdd)),
          uint8_t(applyTerms(cx.flags, color.alpha, cx.alphaMul, cx.alphaAdd))};
}

ColorTransform concatenate(const ColorTransform& outer, const ColorTransform& inner) {
  // When one side has no flags, the other transform is returned as it is, and its flags are not
  // recomputed.
  if (inner.flags == 0) return outer;
  if (outer.flags == 0) return inner;
  ColorTransform result;
  nestChannel(result.alphaMul, result.alphaAdd, outer.alphaMul, outer.alphaAdd, inner.alphaMul, inner.alphaAdd);
  nestChannel(result.redMul, result.redAdd, outer.redMul, outer.redAdd, inner.redMul, inner.redAdd);
  nestChannel(result.greenMul, result.greenAdd, outer.greenMul, outer.greenAdd, inner.greenMul, inner.greenAdd);
  nestChannel(result.blueMul, result.blueAdd, outer.blueMul, outer.blueAdd, inner.blueMul, inner.blueAdd);
  return withRecomputedFlags(result);
}

std::array<uint8_t, 256> channelLookupTable(int32_t mul, int32_t add) {
  std::array<uint8_t, 256> table{};
  // add * 256 is a multiple of 256, so this shift equals ((i * mul) >> 8) + add, as applyChannel
  // computes it. For mul 128, add 10 and i 100: 15360 >> 8 = 60. No flags are read here, so an
  // add-only channel needs mul 256.
  for (int32_t i = 0; i < 256; i++) table[i] = uint8_t(clampChannel((add * 256 + i * mul) >> 8));
  return table;
}

}  // namespace lumora
