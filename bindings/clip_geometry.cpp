/*
 * Measures what a clip shows by recursing down the instance tree. Each instance contributes its
 * character's bounds, except edit text, which uses the instance's own bounds. Its drawing is
 * added, and each child's bounds are mapped through that child's matrix. boundsIn and the two
 * stage conversions are built from matrixToStage, and pixelsToTwips clamps script numbers into
 * 32-bit twips.
 */
#include "bindings/clip_geometry.h"

#include <cmath>

#include "core/movie/character.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "base/matrix.h"
#include "base/rect.h"

namespace lumora {
namespace {

Rect characterBounds(const Character& c) {
  switch (c.kind) {
    case CharacterKind::Shape:
    case CharacterKind::StaticText:
    case CharacterKind::EditText:
      return c.bounds;
    case CharacterKind::Morph:
      // A morph takes the union of its start and end bounds.
      return unionRect(c.bounds, c.morphEndBounds);
    case CharacterKind::Video:
      // A video spans from the origin to its width and height.
      return Rect{0, c.videoWidth, 0, c.videoHeight};
    default:
      return emptyRect();
  }
}

}  // namespace

Rect contentBounds(const Instance& instance) {
  Rect r = instance.character ? characterBounds(*instance.character) : emptyRect();
  // Edit text uses the instance's current bounds in place of the character's.
  if (instance.character && instance.character->kind == CharacterKind::EditText) r = instance.bounds;
  if (instance.drawing) r = unionRect(r, instance.drawing->bounds());
  for (const Instance* child = instance.firstChild; child; child = child->next) {
    if (child->depth < 0) continue;  // waiting for its unload handlers
    // Each child's subtree is measured in the child's own space, then mapped into this instance's
    // space by the child's matrix.
    r = unionRect(r, transformBounds(child->matrix, contentBounds(*child)));
  }
  return r;
}

int32_t pixelsToTwips(double pixels) {
  // For example, 1.26 pixels gives 25.2 and stores 25, and -0.07 gives -1.4 and stores -1.
  const double t = pixels * 20.0;
  if (std::isnan(t)) return 0;
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return int32_t(t);
}

Matrix clipToStage(const Instance& instance) { return matrixToStage(instance); }

Matrix stageToClip(const Instance& instance) { return invert(matrixToStage(instance)); }

Rect boundsIn(const Instance& instance, const Instance* space) {
  Matrix m = clipToStage(instance);
  // The clip-to-stage mapping comes first, then stage-to-space, so points travel up to the stage
  // and back down.
  if (space) m = concatenate(m, stageToClip(*space));
  return transformBounds(m, contentBounds(instance));
}

}  // namespace lumora
