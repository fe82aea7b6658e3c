// Dragging a clip with the pointer: the clip's registration point follows
// the pointer (or keeps the offset it had when the drag began) in its
// parent's coordinates, clamped into the constraint rectangle; afterwards
// the clip under the dragged one becomes the drop target.
#include <algorithm>

#include "core/movie/character.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "core/input/player_input.h"

namespace lumora {

namespace {

Point pointerInParent(Player& player, const Instance& instance, Point stage) {
  if (!instance.parent) return stage;
  return transformPoint(invert(matrixToStage(*instance.parent)), stage);
}

}  // namespace

void PlayerInput::startDrag(Instance& instance, bool lockCenter, bool constrained, const Rect& constraint) {
  drag_ = DragState();
  drag_.instance = &instance;
  drag_.lockCenter = lockCenter;
  drag_.constrained = constrained;
  drag_.constraint = constraint;
  const Point at = pointerInParent(player_, instance, stagePoint(pointer_.x, pointer_.y));
  drag_.offset = {instance.matrix.tx - at.x, instance.matrix.ty - at.y};
  drag_.moved = true;
}

void PlayerInput::stopDrag() { drag_ = DragState(); }

void PlayerInput::updateDrag() {
  Instance* instance = drag_.instance;
  if (!instance) return;
  const Point stage = stagePoint(pointer_.x, pointer_.y);
  const Point at = pointerInParent(player_, *instance, stage);
  int32_t x = at.x, y = at.y;
  if (!drag_.lockCenter) {
    x += drag_.offset.x;
    y += drag_.offset.y;
  }
  if (drag_.constrained) {
    const Rect& c = drag_.constraint;
    x = std::clamp(x, std::min(c.xmin, c.xmax), std::max(c.xmin, c.xmax));
    y = std::clamp(y, std::min(c.ymin, c.ymax), std::max(c.ymin, c.ymax));
  }
  if (instance->matrix.tx != x || instance->matrix.ty != y) {
    instance->matrix.tx = x;
    instance->matrix.ty = y;
    instance->scriptTransformed = true;
    player_.displayList().markChanged(*instance);
  }
  // The drop target is what lies under the pointer with the dragged clip
  // left out.
  const Instance* under = topClipAt(player_, stage, instance);
  dropTarget_ = under ? slashPath(*under) : std::string();
}

}  // namespace lumora
