#pragma once
// The commands a user gives the player through the menus, the accelerator
// keys and the context menu, by their identifiers, and what each does to
// the player. The window decides which of them it offers and when; what
// they do to the movie lives here so that it is the same everywhere.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

class Player;

enum PlayerCommand : int {
  kCommandOpen = 20002,
  kCommandQuit = 20007,
  kCommandAbout = 20017,
  kCommandRewind = 20025,
  kCommandZoomOut = 20030,
  kCommandZoomIn = 20033,
  kCommandShowAll = 20034,
  kCommandQualityLow = 20035,
  kCommandQualityMedium = 20036,
  kCommandQualityHigh = 20037,
  kCommandPlay = 20039,
  kCommandForward = 20040,
  kCommandBack = 20041,
  kCommandZoomInAtPoint = 20042,
  kCommandLoop = 20043,
  kCommandAboutFromMenu = 20044,
  kCommandActualSize = 20046,
  kCommandCreateProjector = 20047,
  kCommandToggleFullScreen = 20048,
  kCommandLeaveFullScreen = 20050,
  kCommandClose = 20051,
  kCommandPrint = 20054,
  kCommandSettings = 20058,
  kCommandFirstCustomItem = 20059,
  kCommandLastCustomItem = 20073,
  kCommandClear = 57632,
  kCommandCopy = 57634,
  kCommandCut = 57635,
  kCommandPaste = 57637,
  kCommandSelectAll = 57642,
  kCommandOpenLink = 57645,
  kCommandCopyLink = 57647,
};

// Enabled and check-mark state of a command as the menus show it.
struct CommandState {
  bool enabled = true;
  bool checked = false;
};

// The commands that act on the playing movie alone: rewind, play, forward,
// back, loop, the quality and zoom commands, 100% and show all, and the
// editing keys. `client` is the view's size in pixels; `point` the view
// pixel the context menu was opened at (for kCommandZoomInAtPoint). False
// for a command that is not one of these.
bool runPlayerCommand(Player& player, int command, int32_t clientWidth, int32_t clientHeight,
                      Point point = {});

// Whether the menus offer the command now and tick it.
CommandState playerCommandState(Player& player, int command);

// Zooms by num/den (2/1 shows twice as much, 1/2 half) around `centre` in
// movie twips. The view never gets smaller than the client area in twips,
// stays inside the movie, and a view of the whole movie clears the zoom.
// No-scale mode first gives way to show all.
void zoomView(Player& player, int32_t num, int32_t den, Point centre, int32_t clientWidth,
              int32_t clientHeight);

}  // namespace lumora
