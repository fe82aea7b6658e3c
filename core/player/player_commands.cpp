/*
 * Carries out the menu and accelerator commands that act on level 0 alone, and reports how the
 * menus should show them. Seek commands move level 0's play head with gotoFrame, then run the
 * action queues and redraw, unless a script is running. Quality commands mark every instance
 * changed so the whole display redraws. Zoom commands build a view rectangle in twips and pass it
 * to setZoomView. Editing commands become key-character events for the player's input.
 */
#include "core/player/player_commands.h"

#include <algorithm>

#include "core/input/key_event.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "core/stage/timeline_control.h"
#include "core/stage/view_matrix.h"

namespace lumora {

namespace {

// Commands that touch level 0 need the player started and level 0's header read.
bool level0Playable(Player& player) { return player.started() && player.level0().headerRead; }

// A move of level 0's play head shows at once, with its actions, unless a
// script is running (the command came from inside one).
void afterSeek(Player& player) {
  if (player.scriptRunning) return;
  player.runActions();
  player.updateScreen();
}

// Replaces only the scale-mode bits and keeps the alignment bits of the stage mode.
void setScaleMode(Player& player, uint32_t scale) {
  player.setStageMode((player.stageMode() & ~kStageScaleModeMask) | scale);
}

// Sends `code` as a character event with every other field left at its default; the command always
// counts as handled.
bool editingKey(Player& player, int32_t code) {
  KeyEvent event;
  event.code = code;
  player.keyChar(event);
  return true;
}

// The rectangle a zoom starts from, in twips: the current zoom when there is one, else level 0's
// whole frame.
Rect currentView(Player& player) {
  const Rect* zoom = player.zoomView();
  return zoom ? *zoom : player.level0().frameRect;
}

}  // namespace

void zoomView(Player& player, int32_t num, int32_t den, Point centre, int32_t clientWidth,
              int32_t clientHeight) {
  if (!level0Playable(player)) return;
  if ((player.stageMode() & kStageScaleModeMask) == kScaleNoScale) setScaleMode(player, kScaleShowAll);
  const Rect view = currentView(player);
  // Magnification stops at one twip per pixel.
  const int64_t w = std::max<int64_t>(int64_t(view.xmax - view.xmin) * num / den, clientWidth);
  const int64_t h = std::max<int64_t>(int64_t(view.ymax - view.ymin) * num / den, clientHeight);
  const Rect& frame = player.level0().frameRect;
  Rect next;
  // Clamping to half the int32 range keeps later sums of coordinates within range. For example,
  // centre.x 5500 and w 8000 give xmin 1500 and xmax 9500.
  next.xmin = int32_t(std::clamp<int64_t>(centre.x - w / 2, INT32_MIN / 2, INT32_MAX / 2));
  next.xmax = int32_t(std::clamp<int64_t>(int64_t(next.xmin) + w, INT32_MIN / 2, INT32_MAX / 2));
  next.ymin = int32_t(std::clamp<int64_t>(centre.y - h / 2, INT32_MIN / 2, INT32_MAX / 2));
  next.ymax = int32_t(std::clamp<int64_t>(int64_t(next.ymin) + h, INT32_MIN / 2, INT32_MAX / 2));
  // A rectangle that covers the whole frame clears the zoom instead of being stored.
  if (next.xmin <= frame.xmin && next.xmax >= frame.xmax && next.ymin <= frame.ymin &&
      next.ymax >= frame.ymax) {
    player.setZoomView(nullptr);
  } else {
    player.setZoomView(&next);
  }
  player.updateScreen();
}

bool runPlayerCommand(Player& player, int command, int32_t clientWidth, int32_t clientHeight,
                      Point point) {
  Movie& movie = player.level0();
  const bool playable = level0Playable(player);
  const Rect view = currentView(player);
  // The midpoint is summed in 64 bits, so two large coordinates cannot overflow.
  const Point centre{int32_t((int64_t(view.xmin) + view.xmax) / 2),
                     int32_t((int64_t(view.ymin) + view.ymax) / 2)};
  switch (command) {
    case kCommandRewind:
      if (playable) {
        gotoFrame(movie, 0);
        afterSeek(player);
      }
      return true;
    case kCommandForward:
      // Forward stops at the last frame and never wraps to the first.
      if (playable && movie.currentFrame + 1 < movie.frameCount) {
        gotoFrame(movie, movie.currentFrame + 1);
        afterSeek(player);
      }
      return true;
    case kCommandBack:
      if (playable && movie.currentFrame > 0) {
        gotoFrame(movie, movie.currentFrame - 1);
        afterSeek(player);
      }
      return true;
    case kCommandPlay:
      if (!playable) return true;
      // Play toggles between stopping and playing.
      if (movie.playing) {
        stop(movie);
      } else {
        play(movie, true);
      }
      return true;
    case kCommandLoop:
      movie.loop = !movie.loop;
      return true;
    case kCommandQualityLow:
    case kCommandQualityMedium:
    case kCommandQualityHigh:
      // Low, Medium and High have consecutive identifiers, so they map to menu modes 0, 1 and 2.
      player.quality().setFromMenu(uint8_t(command - kCommandQualityLow));
      player.displayList().markAllChanged();
      player.updateScreen();
      return true;
    case kCommandZoomIn:
      // A factor of 1/2 halves the view's width and height, which magnifies; 2/1 doubles them.
      zoomView(player, 1, 2, centre, clientWidth, clientHeight);
      return true;
    case kCommandZoomOut:
      zoomView(player, 2, 1, centre, clientWidth, clientHeight);
      return true;
    case kCommandZoomInAtPoint:
      // The context menu's view pixel is turned into a stage point before it is used as the
      // centre.
      zoomView(player, 1, 2, player.input().stagePoint(point.x, point.y), clientWidth, clientHeight);
      return true;
    case kCommandShowAll:
      setScaleMode(player, kScaleShowAll);
      player.setZoomView(nullptr);
      player.updateScreen();
      return true;
    case kCommandActualSize:
      player.setZoomView(nullptr);
      setScaleMode(player, kScaleNoScale);
      player.updateScreen();
      return true;
    // Each editing command reaches the focused text as a character event carrying its code.
    case kCommandClear: return editingKey(player, 7);
    case kCommandCopy: return editingKey(player, 10);
    case kCommandCut: return editingKey(player, 9);
    case kCommandPaste: return editingKey(player, 11);
    case kCommandSelectAll: return editingKey(player, 12);
    // False tells the caller that the command is not one of these and must be handled elsewhere.
    default: return false;
  }
}

CommandState playerCommandState(Player& player, int command) {
  Movie& movie = player.level0();
  const bool playable = level0Playable(player);
  // Play and Loop are offered only for a playable movie with more than one frame.
  const bool multiFrame = playable && movie.frameCount > 1;
  const uint32_t scale = player.stageMode() & kStageScaleModeMask;
  CommandState s;
  switch (command) {
    case kCommandPlay: return {multiFrame, multiFrame && movie.playing};
    case kCommandLoop: return {multiFrame, movie.loop};
    case kCommandRewind:
    case kCommandBack: return {playable && movie.currentFrame > 0, false};
    case kCommandForward: return {playable && movie.currentFrame + 1 < movie.frameCount, false};
    case kCommandQualityLow:
    case kCommandQualityMedium:
    case kCommandQualityHigh:
      // A quality command is ticked when the current quality mode equals its menu index.
      return {true, player.quality().mode() == command - kCommandQualityLow};
    case kCommandZoomIn:
    case kCommandZoomOut:
    case kCommandZoomInAtPoint: return {playable, false};
    case kCommandActualSize: return {playable, scale == kScaleNoScale};
    // Show all is ticked only when it is the scale mode and no zoom is set.
    case kCommandShowAll: return {playable, scale == kScaleShowAll && !player.zoomView()};
    // Any other command is reported enabled and unticked.
    default: return s;
  }
}

}  // namespace lumora
