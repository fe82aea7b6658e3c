#include "host/headless/headless_services.h"

#include "core/player.h"

namespace lumora {

HeadlessServices::HeadlessServices(Player& player, const StageView& view, const StageRenderLimits& limits)
    : player_(player), view_(view), fonts_(makeSystemFontService(96)), textFields_(player, fonts_.get()) {
  renderer_.setView(view);
  renderer_.setTextBuilder(&textFields_);
  player.setTextFields(&textFields_);
  renderer_.setLimits(limits);
}

HeadlessServices::~HeadlessServices() {
  if (&player_.services() == this) player_.setServices(nullptr);
  if (&player_.textFields() == &textFields_) player_.setTextFields(nullptr);
}

// The frame buffer always holds the whole picture; an update renders only
// what changed into it.
void HeadlessServices::render(DisplayList& displayList, bool all) {
  Movie& movie = player_.level0();
  if (!movie.headerRead) return;
  renderer_.setSmoothingInputs(player_.quality().best(), movie.frameCount);
  view_.stageMode = player_.stageMode();
  renderer_.setView(view_);
  renderer_.render(displayList, movie.frameRect, player_.quality().mode(), all, player_.zoomView());
}

void HeadlessServices::setViewSize(int width, int height) {
  view_.width = width;
  view_.height = height;
  renderer_.setView(view_);
}

}  // namespace lumora
