#pragma once
// The geometry scripts ask of a clip: the bounds of everything it shows in
// its own coordinates, and conversions between its space and the stage. All
// in twips; callers convert to pixels at the script boundary.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

struct Instance;

// The bounds of the instance's own character and its whole subtree, in the
// instance's coordinates (its own matrix not applied); empty when it shows
// nothing.
Rect contentBounds(const Instance& instance);

// The instance's content bounds in the coordinates of `space` (null: the
// stage): through the instance's chain up to the stage, then back down.
Rect boundsIn(const Instance& instance, const Instance* space);

// Pixels from a script as twips, toward zero; NaN is 0 and what lies beyond
// the 32-bit range stops at its ends.
int32_t pixelsToTwips(double pixels);

// The instance's coordinates to the stage and back.
Matrix clipToStage(const Instance& instance);
Matrix stageToClip(const Instance& instance);

}  // namespace lumora
