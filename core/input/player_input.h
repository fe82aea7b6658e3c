#pragma once
// Mouse and keyboard input of a player: where the pointer is, whether the
// mouse button and a key are down, the keyboard focus, the running drag,
// and the dispatch of each host event to buttons, clip events and focus
// navigation. Host coordinates are view pixels; the display list works in
// stage twips.
#include <cstdint>
#include <span>
#include <string>

#include "base/geometry.h"
#include "core/player/host_operations.h"
#include "core/input/key_event.h"
#include "core/player/script_binding.h"

namespace lumora {

class Player;
struct Instance;

struct DragState {
  Instance* instance = nullptr;
  bool lockCenter = false;
  bool constrained = false;
  Rect constraint;       // twips in the parent's coordinates
  Point offset;          // registration point minus pointer, parent twips
  bool moved = false;    // a script started or moved it since the last tick
};

class PlayerInput {
 public:
  explicit PlayerInput(Player& player) : player_(player) {}

  // Host events.
  void mouseMove(int32_t x, int32_t y, bool force);
  void mouseDown(int32_t x, int32_t y);
  void mouseUp(int32_t x, int32_t y);
  void mouseLeave(bool outside);
  bool mouseWheel(int32_t lines, int32_t x, int32_t y);
  void keyDown(const KeyEvent& event);
  void keyUp(const KeyEvent& event);
  void keyChar(const KeyEvent& event);
  void focusChanged(bool gained);

  // The tick's pointer follow-up: a drag a script started or moved, then
  // tracking under a still pointer.
  void afterFrame();

  // Keyboard focus given by a script: a button or clip (text fields arrive
  // with edit text). A focus set while a key is down keeps that key from
  // also moving the focus.
  void setFocus(Instance* instance);
  Instance* focus() const { return focus_; }
  // The focus rectangle in view pixels, empty when none is shown.
  Rect focusRectangle() const;

  // Dragging, started and ended by scripts. `constraint` in the parent's
  // twips when `constrained`.
  void startDrag(Instance& instance, bool lockCenter, bool constrained, const Rect& constraint);
  void stopDrag();
  const DragState& drag() const { return drag_; }
  // Slash path of the clip under the dragged one when the drag last moved.
  const std::string& dropTarget() const { return dropTarget_; }

  // The instance is going away: forget every reference to it.
  void forget(const Instance& instance);
  // Back to the state of a new player (close).
  void reset();

  // The view pixel to stage twips.
  Point stagePoint(int32_t x, int32_t y) const;
  Point pointer() const { return pointer_; }
  bool buttonDown() const { return buttonDown_; }
  // A press where no button was tracked in a zoomed view drags the view.
  bool panning() const { return panning_; }
  const KeyEvent& lastKey() const { return lastKey_; }
  bool keyIsDown() const { return keyIsDown_; }
  bool focusRectSetting = true;  // the player-wide _focusrect
  bool pointerHidden() const { return pointerHidden_; }
  // Mouse.show and Mouse.hide: the host shows the new cursor at once.
  void setPointerHidden(bool hidden);
  CursorKind cursor() const { return cursor_; }

 private:
  friend class FocusNavigation;

  bool inputAllowed();
  bool insideStage(Point stage) const;
  void trackAt(Point stage);
  void afterTracking();
  void updateDrag();
  void setCursor();
  void panBy(int32_t dx, int32_t dy);
  void endPan();
  void focusInstance(Instance* instance);
  void showFocusRect();
  bool dispatchKeyPress(const KeyEvent& event);
  // The listeners of Mouse or Key hear an event, and what they queued runs.
  void tellListeners(const char* object, const char* method, std::span<const BroadcastArgument> args = {});
  void afterListeners();

  Player& player_;
  Point pointer_;                 // view pixels
  bool pointerKnown_ = false;
  bool buttonDown_ = false;
  bool outside_ = true;
  KeyEvent lastKey_;
  bool keyIsDown_ = false;
  Instance* focus_ = nullptr;
  Instance* previousFocus_ = nullptr;
  Rect focusBounds_;              // device pixels, when it took the focus
  bool focusShown_ = false;
  bool focusSetByScript_ = false; // during the current key-down
  DragState drag_;
  std::string dropTarget_;
  CursorKind cursor_ = CursorKind::Arrow;
  bool pointerHidden_ = false;
  bool panning_ = false;
  Point panLast_;  // view pixels
};

}  // namespace lumora
