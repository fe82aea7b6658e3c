/*
 * Wires a headless player's rendering and sound. The constructor points the renderer at the view
 * and gives the renderer and the player one shared text-field builder. Render draws the display
 * list into level 0's frame rectangle at the current quality and stage mode. Each sound call goes
 * to sound_ when it is set and otherwise returns a neutral value: -1 frames behind, 0 for the
 * stream calls, false for waiting. The destructor detaches from the player only where the player
 * still points at this object.
 */
#include "host/headless/headless_services.h"

#include "core/player/player.h"
#include "sound/null_audio_output.h"
#include "sound/player_sound.h"

namespace lumora {

HeadlessServices::HeadlessServices(Player& player, const StageView& view, const StageRenderLimits& limits)
    : player_(player), view_(view), fonts_(makeSystemFontService(96)), textFields_(player, fonts_.get()) {
  renderer_.setView(view);
  renderer_.setTextBuilder(&textFields_);
  player.setTextFields(&textFields_);
  renderer_.setLimits(limits);
}

HeadlessServices::~HeadlessServices() {
  // Comparing by address leaves alone any services or text builder set on the player later.
  if (&player_.services() == this) player_.setServices(nullptr);
  if (&player_.textFields() == &textFields_) player_.setTextFields(nullptr);
}

// The frame buffer always holds the whole picture; an update renders only
// what changed into it.
void HeadlessServices::render(DisplayList& displayList, bool all) {
  Movie& movie = player_.level0();
  // Nothing is drawn until level 0's header has been read, because frameRect and frameCount come
  // from it.
  if (!movie.headerRead) return;
  renderer_.setSmoothingInputs(player_.quality().best(), movie.frameCount);
  // The stage mode is read again on every render, so a change to scaling shows in the next frame
  // drawn.
  view_.stageMode = player_.stageMode();
  renderer_.setView(view_);
  renderer_.render(displayList, movie.frameRect, player_.quality().mode(), all, player_.zoomView());
}

void HeadlessServices::setViewSize(int width, int height) {
  view_.width = width;
  view_.height = height;
  renderer_.setView(view_);
}

// The null device has no timer of its own: it plays on at each tick.
bool HeadlessServices::serviceDevicesAndConnections(int32_t now) {
  if (audioDevice_) audioDevice_->pump();
  return false;
}

int HeadlessServices::streamingSoundFramesBehind() { return sound_ ? sound_->streamingSoundFramesBehind() : -1; }

bool HeadlessServices::waitsForItsSound(const Timeline& timeline) {
  return sound_ && sound_->waitsForItsSound(timeline);
}

void HeadlessServices::releaseStreamingSound(Timeline& timeline) {
  if (sound_) sound_->releaseStreamingSound(timeline);
}

void HeadlessServices::dispatchSoundCompletions() {
  if (sound_) sound_->dispatchSoundCompletions();
}

void HeadlessServices::startButtonSound(const Character& sound, int32_t infoPosition) {
  if (sound_) sound_->startButtonSound(sound, infoPosition);
}

void HeadlessServices::startSound(Timeline& timeline, const Character& sound, int32_t infoPosition) {
  if (sound_) sound_->startSound(timeline, sound, infoPosition);
}

int HeadlessServices::streamHead(Timeline& timeline) { return sound_ ? sound_->streamHead(timeline) : 0; }

int HeadlessServices::streamBlock(Timeline& timeline) { return sound_ ? sound_->streamBlock(timeline) : 0; }

void HeadlessServices::instanceRemoved(Instance& instance) {
  if (sound_) sound_->instanceRemoved(instance);
}

void HeadlessServices::stopSounds() {
  if (sound_) sound_->stopAll();
}

void HeadlessServices::stopAll() {
  if (sound_) sound_->stopAll();
}

}  // namespace lumora
