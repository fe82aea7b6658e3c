/*
 * Builds each palette format's starting palette as a new vector: evenly spaced grays for 1 and 2
 * bits, the sixteen system colors for 4 bits, and for 8 bits those sixteen followed by the cube
 * and the gray ramp, 16 + 216 + 24 = 256 entries.
 */
#include "render/image/standard_palette.h"

namespace lumora {
namespace {

constexpr RgbaColor kSystemColors[16] = {
    {0, 0, 0, 255},     {128, 0, 0, 255},   {0, 128, 0, 255},   {128, 128, 0, 255},
    {0, 0, 128, 255},   {128, 0, 128, 255}, {0, 128, 128, 255}, {192, 192, 192, 255},
    {128, 128, 128, 255}, {255, 0, 0, 255}, {0, 255, 0, 255},   {255, 255, 0, 255},
    {0, 0, 255, 255},   {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};

RgbaColor gray(int level) { return RgbaColor{uint8_t(level), uint8_t(level), uint8_t(level), 255}; }

}  // namespace

std::vector<RgbaColor> standardPalette(PixelFormat format) {
  std::vector<RgbaColor> palette;
  switch (format) {
    case PixelFormat::Palette1:
      palette = {gray(0), gray(255)};
      break;
    case PixelFormat::Palette2:
      // 85 is 255 / 3, so the four grays step evenly from black to white.
      palette = {gray(0), gray(85), gray(170), gray(255)};
      break;
    case PixelFormat::Palette4:
      palette.assign(std::begin(kSystemColors), std::end(kSystemColors));
      break;
    case PixelFormat::Palette8:
      palette.assign(std::begin(kSystemColors), std::end(kSystemColors));
      // 51 * 5 = 255, so the cube's six levels reach full intensity; cube color (r, g, b) sits at
      // index 16 + 36r + 6g + b.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            palette.push_back(RgbaColor{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 255});
      // Grays 8, 18, ... 238 lie between the cube's own six.
      for (int i = 0; i < 24; ++i) palette.push_back(gray(8 + 10 * i));
      break;
    // Every other format keeps the empty vector.
    default:
      break;
  }
  return palette;
}

}  // namespace lumora
