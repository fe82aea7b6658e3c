/*
 * Tracks the stage background color with a priority that decides whether a tag or a reset may
 * replace it.
 */
#include "render/stage_background.h"

#include "render/compositing.h"

namespace lumora {

bool StageBackground::apply(PaintColor color, int priority) {
  bool changed = !set_ || !(color == color_);
  color_ = color;
  priority_ = priority;
  set_ = true;
  return changed;
}

bool StageBackground::setFromTag(RgbaColor color) {
  // Only the first tag applies; after it the priority is 1 and later tags return false.
  if (kTagPriority <= priority_) return false;
  return apply(PaintColor{color.blue, color.green, color.red, 255}, kTagPriority);
}

bool StageBackground::reset() {
  if (priority_ > kTagPriority) return false;
  apply(PaintColor{255, 255, 255, 255}, 0);
  return true;
}

}  // namespace lumora
