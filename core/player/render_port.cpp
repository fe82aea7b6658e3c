/*
 * Default hit tests used when no renderer overrides them: a point hits when it lies inside the
 * transformed bounding box, and ratio is ignored.
 */
#include "core/player/render_port.h"

#include "core/movie/character.h"
#include "core/stage/clip_drawing.h"
#include "base/matrix.h"
#include "base/rect.h"

namespace lumora {

bool RenderPort::shapeContains(const Character& shape, const Matrix& toStage, uint16_t ratio, Point stageTwips) {
  Rect bounds = shape.bounds;
  // A morph's end bounds are joined in, so the box covers every ratio.
  if (shape.kind == CharacterKind::Morph) bounds = unionRect(bounds, shape.morphEndBounds);
  return rectContains(transformBounds(toStage, bounds), stageTwips);
}

bool RenderPort::drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stageTwips) {
  return rectContains(transformBounds(toStage, drawing.bounds()), stageTwips);
}

}  // namespace lumora
