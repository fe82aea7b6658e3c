/*
 * Records drawing calls as five-word commands, moving the pen and growing the bounds as lines and
 * curves are added. An append that reaches the command cap or fails to allocate empties the whole
 * drawing through clear, which resets commands, gradients, bounds and pen but keeps the line
 * width.
 */
#include "core/stage/clip_drawing.h"

#include <cstddef>
#include <new>

#include "base/rect.h"

namespace lumora {

// A list that cannot grow is lost as a whole: a drawing missing some
// commands in the middle would replay into shapes nobody drew.
void ClipDrawing::append(const DrawCommand& c) {
  if (int64_t(commands_.size()) >= limits_.maxCommands) {
    clear();
    return;
  }
  try {
    // Capacity grows by the configured step rather than by the vector's own doubling: with the
    // default of 50 it goes to 50, then 100, then 150.
    if (commands_.size() == commands_.capacity()) commands_.reserve(commands_.size() + size_t(limits_.growth));
    commands_.push_back(c);
  } catch (const std::bad_alloc&) {
    clear();
  }
}

void ClipDrawing::grow(Point p) {
  Rect box = addPointToRect(addPointToRect(Rect{}, pen_), p);
  // Each segment's box spans from the old pen to p and is then outset by the current line width
  // before being joined into the bounds.
  bounds_ = unionRect(bounds_, outsetRect(box, lineWidth_));
}

void ClipDrawing::solidFill(bool noFill, uint32_t rgb, int32_t alphaPercent) {
  append({D_CLOSE});
  // Only the low 24 bits of rgb are kept; alpha travels separately as a percent.
  append({D_SOLID_FILL, noFill ? 1 : 0, int32_t(rgb & 0xFFFFFF), alphaPercent, 0});
}

void ClipDrawing::gradientFill(bool noFill, const DrawGradient& gradient, bool linear) {
  int32_t index = -1;
  if (!noFill) {
    try {
      // A gradient is stored only when it will fill, so a no-fill command carries index -1.
      gradients_.push_back(gradient);
    } catch (const std::bad_alloc&) {
      // A failed gradient push loses the whole drawing, as a failed command append does.
      clear();
      return;
    }
    index = int32_t(gradients_.size() - 1);
  }
  append({D_CLOSE});
  append({D_GRADIENT_FILL, noFill ? 1 : 0, index, linear ? 1 : 0, 0});
}

void ClipDrawing::moveTo(Point p) {
  append({D_CLOSE});
  append({D_MOVE, p.x, p.y, 0, 0});
  // A move changes the pen but not the bounds, so moving alone never enlarges them.
  pen_ = p;
}

void ClipDrawing::lineTo(Point p) {
  append({D_LINE, p.x, p.y, 1, 0});
  grow(p);
  pen_ = p;
}

void ClipDrawing::curveTo(Point control, Point anchor) {
  append({D_CURVE, control.x, control.y, anchor.x, anchor.y});
  grow(control);
  // Both grow calls run before the pen moves, so each box spans from the old pen to the control
  // point and to the anchor.
  grow(anchor);
  pen_ = anchor;
}

void ClipDrawing::lineStyle(bool noLine, int32_t width, uint32_t rgb, int32_t alphaPercent) {
  append({D_LINE_STYLE, width, int32_t(rgb & 0xFFFFFF), alphaPercent, noLine ? 1 : 0});
  // A new width applies only to segments added after it; bounds already grown are not recomputed.
  lineWidth_ = width;
}

void ClipDrawing::endFill() {
  append({D_CLOSE});
  append({D_END_FILL});
}

void ClipDrawing::clear() {
  // Swapping with empty vectors frees their storage, which calling clear() on the vectors would
  // keep.
  std::vector<DrawCommand>().swap(commands_);
  std::vector<DrawGradient>().swap(gradients_);
  bounds_ = Rect{};
  pen_ = Point{};
}

}  // namespace lumora
