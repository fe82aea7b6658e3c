#pragma once
// What the player asks of the edit text fields, which belong to the text
// layer above it: their state is made when a field is placed, focused
// fields take keys, the mouse selects in them, the wheel scrolls them and
// the caret blinks on the frame clock. The defaults do nothing, so a player
// without the text layer treats fields as plain rectangles.
#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "core/player/host_operations.h"
#include "core/input/key_event.h"

namespace lumora {

struct Instance;

class TextFieldService {
 public:
  virtual ~TextFieldService() = default;

  // An edit text instance was placed (by the timeline or a script).
  virtual void fieldPlaced(Instance& field) {}
  // Whether focus navigation may reach the field (editable fields only).
  virtual bool focusable(const Instance& field) { return false; }
  // A key for the focused field; false when the field did not take it.
  virtual bool key(Instance& field, const KeyEvent& event) { return false; }
  // Keyboard focus moved from one instance to another (either may be null
  // or not a field).
  virtual void focusMoved(Instance* from, Instance* to) {}
  // A press at a stage point: the topmost selectable field there, which
  // starts a selection, or null.
  virtual Instance* press(Point stage, bool shift) { return nullptr; }
  virtual bool selecting() { return false; }
  virtual void drag(Point stage) {}
  virtual void release(Point stage) {}
  // The pointer's look over a stage point: the hand over a link, the text
  // beam over selectable text, else the arrow.
  virtual CursorKind cursorAt(Point stage) { return CursorKind::Arrow; }
  // Wheel lines over the instance under the pointer; true when a field scrolled.
  virtual bool wheel(Instance* under, int32_t lines) { return false; }
  // A script gave the field a new box.
  virtual void boundsChanged(Instance& field) {}
  // Once per frame: caret blink, bound variables, auto scroll.
  virtual void frame(int32_t now) {}
  // The selection of a field: its anchor and caret; false for no field.
  virtual bool selection(const Instance& field, int32_t& anchor, int32_t& caret) { return false; }
  // Selects from `anchor` to `caret` (kept inside the text) and redraws.
  virtual void select(Instance& field, int32_t anchor, int32_t caret) {}
  // The variable the field is bound to ("" for none), as the movie wrote it.
  virtual std::string variable(const Instance& field) { return {}; }
};

}  // namespace lumora
