#pragma once
// Finding what lies under a stage point: the topmost active instance (a
// button or a clip that acts as a button) for button tracking, and the
// topmost clip for the drop target.
//
// The walk goes from the stage root through children in depth order and
// lets each later hit replace an earlier one, so the topmost wins. Hidden
// instances are skipped with everything below them; a child with a clip
// depth masks its later siblings up to that depth, and when the point is
// outside the mask those siblings are not tested.
#include "base/geometry.h"

namespace lumora {

class Player;
struct Instance;

// The topmost button or button-like clip under the point (stage twips).
Instance* hitTest(Player& player, Point stage);

// The topmost clip whose content covers the point; `skip` (the dragged
// clip) is left out with its subtree.
Instance* topClipAt(Player& player, Point stage, const Instance* skip = nullptr);

// Whether the fills of the instance or of any shape below it cover the
// point; `toStage` is the instance's full matrix.
bool contentContains(Player& player, const Instance& instance, const Matrix& toStage, Point stage);

// The instance's matrix chain up to the stage (twips to stage twips).
Matrix matrixToStage(const Instance& instance);

}  // namespace lumora
