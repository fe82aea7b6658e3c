#pragma once
// The palettes a frame buffer of a palette format starts with, so that a
// host which picks such a format without a palette of its own still shows
// the right colors.
#include <vector>

#include "base/geometry.h"
#include "render/image/frame_buffer.h"

namespace lumora {

// 1 bit: black and white. 2 bits: four grays. 4 bits: the sixteen system
// colors. 8 bits: the sixteen system colors, a 6 x 6 x 6 color cube (levels
// 0, 51, ... 255) and a ramp of 24 grays between black and white. Empty for
// the formats without a palette.
std::vector<RgbaColor> standardPalette(PixelFormat format);

}  // namespace lumora
