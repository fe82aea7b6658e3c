#pragma once
// The renderer's color as painted: premultiplied, and viewed as two words of
// two 16-bit lanes each (word 0 = blue | green << 16, word 1 = red |
// alpha << 16), so that one 32-bit multiply-add blends two channels; every
// such operation masks its result with kPaintLaneMask.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

constexpr uint32_t kPaintLaneMask = 0x00FF00FF;

struct PaintColorWords {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
};

// c * (alpha + 1) >> 8 for blue, green and red when alpha is below 255.
constexpr PaintColor premultiply(PaintColor c) {
  if (c.alpha >= 255) return c;
  uint32_t scale = uint32_t(c.alpha) + 1;
  c.blue = uint16_t((c.blue * scale) >> 8);
  c.green = uint16_t((c.green * scale) >> 8);
  c.red = uint16_t((c.red * scale) >> 8);
  return c;
}

constexpr PaintColorWords toWords(PaintColor c) {
  return {uint32_t(c.blue) | uint32_t(c.green) << 16, uint32_t(c.red) | uint32_t(c.alpha) << 16};
}

constexpr PaintColor fromWords(PaintColorWords w) {
  return {uint16_t(w.word0 & 0xFFFF), uint16_t(w.word0 >> 16), uint16_t(w.word1 & 0xFFFF), uint16_t(w.word1 >> 16)};
}

}  // namespace lumora
