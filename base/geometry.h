#pragma once
// The shared geometric and color types. Field orders match the movie's
// encoded forms; all arithmetic on them is integer (see geometry .cpp files).
#include <cstdint>

#include "base/fixed.h"

namespace lumora {

struct Point {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const Point&) const = default;
};

// Inclusive bounds. Emptiness is tested on xmin alone.
struct Rect {
  static constexpr int32_t kEmpty = 0x7FFFFFF;
  static constexpr int32_t kHugeMin = -4194304;
  static constexpr int32_t kHugeMax = 4194303;

  int32_t xmin = kEmpty;
  int32_t xmax = kEmpty;
  int32_t ymin = kEmpty;
  int32_t ymax = kEmpty;

  bool isEmpty() const { return xmin == kEmpty; }
  bool operator==(const Rect&) const = default;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  Fixed a = kFixedOne;
  Fixed b = 0;
  Fixed c = 0;
  Fixed d = kFixedOne;
  int32_t tx = 0;
  int32_t ty = 0;

  bool operator==(const Matrix&) const = default;
};

struct ColorTransform {
  static constexpr uint32_t kHasMultiply = 1;
  static constexpr uint32_t kHasAdd = 2;

  uint32_t flags = 0;  // 0: identity, every operation may skip it
  int16_t alphaMul = 256, alphaAdd = 0;
  int16_t redMul = 256, redAdd = 0;
  int16_t greenMul = 256, greenAdd = 0;
  int16_t blueMul = 256, blueAdd = 0;

  bool operator==(const ColorTransform&) const = default;
};

// The renderer's color: four 16-bit lanes, each 0..255, premultiplied while
// painting. Words: word0 = blue | green << 16, word1 = red | alpha << 16.
struct PaintColor {
  uint16_t blue = 0, green = 0, red = 0, alpha = 0;

  bool operator==(const PaintColor&) const = default;
};

// A color as bytes in red, green, blue, alpha order.
struct RgbaColor {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;

  bool operator==(const RgbaColor&) const = default;
};

}  // namespace lumora
