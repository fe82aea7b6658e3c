#pragma once
// Keyboard focus navigation and the key-press dispatch: which instances
// listen for key presses, which can take the focus, the tab order and the
// arrow-key choice of the next instance.
//
// Tab order. Each focusable instance gets a key: its tab index when it has
// one, else xmin / 3 + ymin * 2 of its device bounds (truncated toward
// zero), which orders roughly top to bottom, then left to right. A stable
// sort keeps the walk order between equal keys. Once the walk meets an
// instance with a tab index, only instances with one are collected and
// their keys become their positions in the sorted order.
#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "core/input/key_event.h"

namespace lumora {

class Player;
class PlayerInput;
struct Instance;

// The instance's bounds in view pixels (its full matrix chain and the view
// matrix), from the shapes and text below it.
Rect deviceBounds(Player& player, const Instance& instance);

// In display order: button-like clips with keyPress clip actions and
// buttons with key conditions.
std::vector<Instance*> collectKeyListeners(Player& player);
// Queues what the listener runs for the key code; true when anything was.
bool queueKeyPress(Player& player, Instance& listener, int32_t keyCode);

class FocusNavigation {
 public:
  FocusNavigation(Player& player, PlayerInput& input) : player_(player), input_(input) {}

  // Tab, shift+Tab, the arrows, Enter and space.
  void handleKey(const KeyEvent& event);

  // The focusable instances in walk order, and whether tab indexes rule.
  std::vector<Instance*> collect();
  bool tabIndexesInUse() const { return tabIndexes_; }

  // The instance Tab (or shift+Tab) moves to, or null.
  Instance* nextInTabOrder(bool backward);
  // The instance an arrow moves to (`code` one of the four arrow codes).
  Instance* nextInDirection(int32_t code);

 private:
  void walk(Instance& parent, std::vector<Instance*>& out);
  bool focusable(const Instance& instance) const;

  Player& player_;
  PlayerInput& input_;
  bool tabIndexes_ = false;
};

}  // namespace lumora
