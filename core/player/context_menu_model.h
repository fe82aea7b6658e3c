#pragma once
// The model of the player's context menu: 23 entries in a fixed order, each
// with its caption, command, visibility, enabled state and check mark;
// which of them a movie's state shows; how a movie's ContextMenu object
// hides built-in groups; and which custom items it may add.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class Player;

enum ContextMenuEntryIndex : int {
  kMenuEditMarker = 0,
  kMenuZoomIn = 1,
  kMenuZoomOut = 2,
  kMenuActualSize = 3,
  kMenuShowAll = 4,
  kMenuSep0 = 5,
  kMenuHigh = 6,
  kMenuMedium = 7,
  kMenuLow = 8,
  kMenuSep1 = 9,
  kMenuPlay = 10,
  kMenuLoop = 11,
  kMenuSep2 = 12,
  kMenuRewind = 13,
  kMenuForward = 14,
  kMenuBack = 15,
  kMenuNotLoaded = 16,
  kMenuSep3 = 17,
  kMenuSettings = 18,
  kMenuSep3a = 19,
  kMenuPrint = 20,
  kMenuSep5 = 21,
  kMenuAbout = 22,
  kMenuEntryCount = 23,
};

struct ContextMenuEntry {
  const char* caption;
  int command;  // 0 for separators, the marker and the placeholder
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  bool separator() const { return caption[0] == '-' && caption[1] == '-'; }
};

// What a movie's state lets the menu show.
enum class MovieMenuState : int {
  NotLoaded = 0,  // no readable header or an error
  MenuOff = 1,    // the movie turned the menu off (showmenu false)
  OneFrame = 2,
  ManyFrames = 3,
};

MovieMenuState movieMenuState(Player& player, bool showMenu);

// A ContextMenu object's builtInItems: a key that is missing or not a
// boolean is empty.
struct BuiltInItems {
  std::optional<bool> zoom, quality, play, loop, rewind, forwardBack, print;
};

struct CustomMenuItem {
  std::string caption;
  bool separatorBefore = false;
  bool enabled = true;
  bool visible = true;
  int source = 0;  // the item's index in the movie's customItems array
};

constexpr int kMaxCustomMenuItems = 15;
constexpr size_t kMaxCustomCaption = 100;

class ContextMenuModel {
 public:
  ContextMenuModel() { reset(); }

  // Every entry visible and enabled, nothing ticked.
  void reset();
  void showMovieState(MovieMenuState state, bool printable, bool settingsAvailable);
  // Applies builtInItems (for states OneFrame and ManyFrames only).
  void applyBuiltInItems(const BuiltInItems& items, MovieMenuState state);

  const std::array<ContextMenuEntry, kMenuEntryCount>& entries() const { return entries_; }
  ContextMenuEntry& entry(int index) { return entries_[size_t(index)]; }

 private:
  std::array<ContextMenuEntry, kMenuEntryCount> entries_;
};

// Where the custom items of the context menu come from: a movie's
// ContextMenu objects, read through the script engine.
class ContextMenuSource {
 public:
  virtual ~ContextMenuSource() = default;
  // Runs the menu object's onSelect for the clip under view pixel (x, y),
  // then reads its builtInItems and customItems. False when the movie has
  // no menu object there.
  virtual bool prepare(int32_t x, int32_t y, BuiltInItems& builtIn,
                       std::vector<CustomMenuItem>& custom) {
    return false;
  }
  // The user chose custom item `source` of the last prepared menu.
  virtual void select(int source) {}
};

// Whether a caption is one of the player's own menu items (the built-in
// entries and the editing menu), ASCII case-insensitive.
bool isHostMenuCaption(const std::string& caption);

// The custom items a movie may add, from the captions and flags it gave,
// in order: at most 15 are taken; captions are trimmed of characters at
// or below blank and DEL, cut to 100 characters; empty ones, repeats
// (letter case ignored), captions of the player's own items and captions
// naming the player or its settings are dropped.
std::vector<CustomMenuItem> acceptCustomItems(const std::vector<CustomMenuItem>& offered);

}  // namespace lumora
