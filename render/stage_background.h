#pragma once
// The stage background color. A background tag sets it once (priority 1);
// resetting returns to white at priority 0 when no tag outranks it. The
// raster paints it as the first object of every update; before any color is
// set nothing is inserted and compositing reads what the frame holds.
#include <cstdint>

#include "core/geometry.h"
#include "render/paint_style.h"

namespace lumora {

class StageBackground {
 public:
  static constexpr int kTagPriority = 1;

  // True when the color changed (the whole window must be redrawn).
  bool setFromTag(RgbaColor color);
  // True when it reset (the whole window must be redrawn).
  bool reset();

  bool isSet() const { return set_; }
  PaintColor color() const { return color_; }

 private:
  bool apply(PaintColor color, int priority);

  PaintColor color_{255, 255, 255, 255};
  int priority_ = -1;
  bool set_ = false;
};

}  // namespace lumora
