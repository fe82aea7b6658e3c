// The stage as scripts see it: the scale mode and alignment, the size
// reported to Stage, its onResize announcements and the show-menu flag.
#include "core/player/player.h"
#include "core/stage/view_matrix.h"

namespace lumora {

void Player::setStageMode(uint32_t mode) {
  if (mode == stageMode_) return;
  stageMode_ = mode;
  displayList_.markAllChanged();
  updateStageSize();
}

void Player::viewResized() {
  displayList_.markAllChanged();
  updateStageSize();
}

// Scaled modes report the movie's frame; no scale reports the view, and
// only there does the stage change size with the window.
void Player::updateStageSize() {
  int32_t width = 0, height = 0;
  if ((stageMode_ & kStageScaleModeMask) == kScaleNoScale) {
    ClientRect client;
    host_->getClientRect(client);
    width = client.right - client.left;
    height = client.bottom - client.top;
    if (width < 0 || height < 0) width = height = 0;
  } else {
    const Rect& frame = level0().frameRect;
    width = (frame.xmax - frame.xmin) / 20;
    height = (frame.ymax - frame.ymin) / 20;
  }
  const bool changed = width != stageWidth_ || height != stageHeight_;
  const bool wasZero = stageWidth_ == 0 && stageHeight_ == 0;
  stageWidth_ = width;
  stageHeight_ = height;
  if ((stageMode_ & kStageScaleModeMask) != kScaleNoScale || printSpooling) return;
  if (!(changed || wasZero) || !started_) return;
  broadcast("Stage", "onResize");
  if (scriptRunning) return;  // a script changed the mode: its run ends first
  runActions();
  updateScreen();
}

void Player::setShowMenu(bool on, bool tellHost) {
  if (on == showMenu_) return;
  showMenu_ = on;
  if (tellHost) host_->hostCommand("showmenu", on ? "true" : "false");
}

bool Player::broadcast(const char* object, const char* method, std::span<const BroadcastArgument> args,
                       bool input) {
  if (!started_ || closing_) return false;
  return scripts_->broadcast(object, method, args, input);
}

}  // namespace lumora
