#pragma once
// The view matrix: movie twips to device sub-pixels, from the movie's frame,
// the window, the anti-aliasing factor and the stage mode word (scale mode in
// the low 4 bits, alignment bits above).
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

enum StageScaleMode : uint32_t {
  kScaleShowAll = 0,
  kScaleNoBorder = 1,
  kScaleExactFit = 2,
  kScaleNoScale = 3,
};
constexpr uint32_t kStageScaleModeMask = 0x0F;
constexpr uint32_t kStageAlignLeft = 0x10;
constexpr uint32_t kStageAlignRight = 0x20;
constexpr uint32_t kStageAlignTop = 0x40;
constexpr uint32_t kStageAlignBottom = 0x80;

// `frame` in twips, `window` the client area in pixels (empty or without
// area: the movie's own size), f the anti-aliasing factor (1, 2 or 4). The
// translation is a multiple of f, so pixel boundaries stay on sub-pixel
// boundaries.
Matrix computeViewMatrix(const Rect& frame, const Rect& window, int32_t f, uint32_t stageMode);

}  // namespace lumora
