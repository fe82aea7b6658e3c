#pragma once
// The steps of the frame loop that belong to the player's renderer:
// painting the invalid region, and whether the fills of a shape or of what
// a script drew cover a point (hit tests). The render part of a player
// (render/scene/player_renderer) implements it; without one nothing is
// painted and bounds stand in for fills.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

struct Character;
class ClipDrawing;
class DisplayList;

class RenderPort {
 public:
  virtual ~RenderPort() = default;

  // Paint the invalid region into the frame buffer; everything when `all`.
  virtual void render(DisplayList& displayList, bool all) {}

  // Whether the fills of a shape or morph, placed by `toStage` (twips to
  // stage twips) at `ratio`, cover the stage point. Without a renderer the
  // shape's bounds stand in for its fills.
  virtual bool shapeContains(const Character& shape, const Matrix& toStage, uint16_t ratio,
                             Point stageTwips);

  // Whether the fills of what a script drew on a clip, placed by `toStage`,
  // cover the stage point; without a renderer its bounds stand in.
  virtual bool drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stageTwips);
};

}  // namespace lumora
