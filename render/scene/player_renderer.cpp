/*
 * Bridges a player to its stage renderer. The constructor copies the limits and registers itself
 * as their bitmap ceiling listener. Each render takes smoothing inputs, stage mode and view from
 * the player first, and a resize updates the stored view that later renders reuse.
 */
#include "render/scene/player_renderer.h"

#include "core/player/player.h"

namespace lumora {

PlayerRenderer::PlayerRenderer(Player& player, const StageView& view, const StageRenderLimits& limits)
    : player_(player), view_(view) {
  renderer_.setView(view);
  StageRenderLimits ours = limits;
  ours.bitmaps.bitmap.ceilingListener = this;
  renderer_.setLimits(ours);
}

void PlayerRenderer::bitmapAboveCeiling() { player_.warnOnce(PlayerWarning::OversizedBitmap); }

void PlayerRenderer::render(DisplayList& displayList, bool all) {
  Movie& movie = player_.level0();
  // Nothing is painted until level 0's header has been read.
  if (!movie.headerRead) return;
  renderer_.setSmoothingInputs(player_.quality().best(), movie.frameCount);
  view_.stageMode = player_.stageMode();
  renderer_.setView(view_);
  renderer_.render(displayList, movie.frameRect, player_.quality().mode(), all, player_.zoomView());
}

void PlayerRenderer::setViewSize(int width, int height) {
  view_.width = width;
  view_.height = height;
  renderer_.setView(view_);
}

}  // namespace lumora
