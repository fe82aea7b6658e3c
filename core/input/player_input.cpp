/*
 * Receives the host's pointer, wheel, key and focus calls and turns them into clip events,
 * listener broadcasts, button tracking, text-field editing, panning of a zoomed view and keyboard
 * focus changes. Pointer positions are kept in pixels and converted to stage twips through the
 * view matrix when needed. trackAt hit-tests the stage and runs trackButton, after which
 * afterTracking or afterListeners run queued actions, process requests and redraw. Typed
 * characters go first to key-press listeners, then to a focused edit text field, then to
 * FocusNavigation. The focus, its cached device bounds and whether its rectangle shows live here
 * and feed both navigation and drawing.
 */
#include "core/input/player_input.h"

#include "core/input/button_tracking.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/input/focus_navigation.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance.h"
#include "core/stage/instance_object.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "core/stage/timeline_control.h"
#include "core/stage/view_matrix.h"

namespace lumora {

namespace {

// (pixel - translation) / scale, rounded to the nearest twip.
int32_t pixelToTwips(int32_t pixel, Fixed scale, int32_t translation) {
  // Scale is 16.16 fixed point, and rounding is half away from zero. With scale 3277 (about 0.05),
  // pixel 10 and translation 0: 655360 + 1638 = 656998, divided by 3277 gives 200. A zero scale
  // gives 0 rather than dividing.
  if (scale == 0) return 0;
  int64_t num = (int64_t(pixel) - translation) * 65536;
  int64_t half = scale / 2;
  return int32_t(num >= 0 ? (num + half) / scale : (num - half) / scale);
}

}  // namespace

Point PlayerInput::stagePoint(int32_t x, int32_t y) const {
  const Matrix view = player_.viewMatrix();
  return {pixelToTwips(x, view.a, view.tx), pixelToTwips(y, view.d, view.ty)};
}

bool PlayerInput::insideStage(Point p) const {
  // The stage is level 0's frame rectangle in twips.
  return rectContains(player_.level0().frameRect, p);
}

// Every input call first carries out a pending quit; mouse input also waits
// for the player to start and stops while printing blocks it.
bool PlayerInput::inputAllowed() {
  if (player_.honourQuit()) return false;
  return player_.started() && !player_.printSpooling;
}

void PlayerInput::trackAt(Point stage) {
  // Once the pointer has left, tracking runs with nothing hit.
  Instance* hit = outside_ ? nullptr : hitTest(player_, stage);
  if (trackButton(player_, hit, buttonDown_)) afterTracking();
}

void PlayerInput::afterTracking() {
  player_.runActions();
  player_.processRequests();
  player_.updateScreen();
  setCursor();
}

void PlayerInput::mouseMove(int32_t x, int32_t y, bool force) {
  if (!inputAllowed()) return;
  // A repeated report of the same position is ignored unless forced or the pointer was outside.
  if (pointerKnown_ && !outside_ && pointer_.x == x && pointer_.y == y && !force) return;
  pointer_ = {x, y};
  pointerKnown_ = true;
  outside_ = false;
  const Point stage = stagePoint(x, y);
  // Mouse-move events and listeners fire only inside the stage, but dragging, selection, panning
  // and tracking run anywhere.
  if (insideStage(stage)) {
    broadcastEvent(player_, kClipEventMouseMove, true);
    tellListeners("Mouse", "onMouseMove");
  }
  if (drag_.instance) updateDrag();
  TextFieldService& fields = player_.textFields();
  // Selecting text, panning and button tracking exclude one another, in that order of priority.
  if (fields.selecting()) {
    fields.drag(stage);
    player_.updateScreen();
  } else if (panning_ && player_.zoomView()) {
    panBy(x - panLast_.x, y - panLast_.y);
    panLast_ = {x, y};
  } else {
    trackAt(stage);
  }
  setCursor();
}

// The view follows the pointer: the movie moves with it, so the zoomed
// part moves the other way, by the pointer's movement in twips.
void PlayerInput::panBy(int32_t dx, int32_t dy) {
  const Rect* zoom = player_.zoomView();
  const Matrix view = player_.viewMatrix();
  if (!zoom || view.a == 0 || view.d == 0) return;
  // Pixel deltas converted with no translation: a 10 pixel move at scale 3277 shifts the zoom
  // rectangle by 200 twips the opposite way.
  const int32_t tx = pixelToTwips(dx, view.a, 0);
  const int32_t ty = pixelToTwips(dy, view.d, 0);
  if (tx == 0 && ty == 0) return;
  Rect moved{zoom->xmin - tx, zoom->xmax - tx, zoom->ymin - ty, zoom->ymax - ty};
  player_.setZoomView(&moved);
  player_.updateScreen();
}

void PlayerInput::endPan() {
  panning_ = false;
  player_.host().endCapture();
}

void PlayerInput::mouseDown(int32_t x, int32_t y) {
  if (!inputAllowed()) return;
  pointer_ = {x, y};
  pointerKnown_ = true;
  outside_ = false;
  buttonDown_ = true;
  broadcastEvent(player_, kClipEventMouseDown, true);
  tellListeners("Mouse", "onMouseDown");
  const Point stage = stagePoint(x, y);
  trackAt(stage);
  // A press that leaves a tracked button ends here; otherwise a selectable field, then panning,
  // may take it.
  if (player_.displayList().trackedButton()) return;
  // A press on a selectable field focuses it and starts selecting.
  if (Instance* field = player_.textFields().press(stage, lastKey_.shift && keyIsDown_)) {
    if (focus_ != field) focusInstance(field);
    player_.updateScreen();
    setCursor();
    return;
  }
  // Panning starts only with a zoomed view; without one any capture is ended.
  if (player_.zoomView()) {
    panning_ = true;
    panLast_ = {x, y};
    player_.host().beginCapture();
  } else {
    player_.host().endCapture();
  }
  setCursor();
}

void PlayerInput::mouseUp(int32_t x, int32_t y) {
  if (!inputAllowed()) return;
  pointer_ = {x, y};
  pointerKnown_ = true;
  buttonDown_ = false;
  broadcastEvent(player_, kClipEventMouseUp, true);
  tellListeners("Mouse", "onMouseUp");
  // Dragging and listeners run before a text selection or a pan may end the release; button
  // tracking runs only when neither is active.
  if (drag_.instance) updateDrag();
  TextFieldService& fields = player_.textFields();
  if (fields.selecting()) {
    fields.release(stagePoint(x, y));
    player_.updateScreen();
    return;
  }
  if (panning_) {
    endPan();
    setCursor();
    return;
  }
  trackAt(stagePoint(x, y));
  player_.host().endCapture();
}

void PlayerInput::mouseLeave(bool outside) {
  if (player_.honourQuit()) return;
  if (panning_) endPan();
  // Leaving with outside false only ends panning and resets the cursor. With outside true,
  // tracking runs with no hit instance and the current button state, and requests are not
  // processed here, unlike afterTracking.
  if (outside) {
    outside_ = true;
    if (trackButton(player_, nullptr, buttonDown_)) {
      player_.runActions();
      player_.updateScreen();
    }
  }
  setCursor();
}

// Wheel scrolling belongs to edit-text fields and, from version 7, the
// Mouse listeners; with neither present nothing reacts.
bool PlayerInput::mouseWheel(int32_t lines, int32_t x, int32_t y) {
  if (!inputAllowed()) return false;
  Instance* under = hitTest(player_, stagePoint(x, y));
  const bool scrolled = player_.textFields().wheel(under, lines);
  if (scrolled) player_.updateScreen();
  // Before version 7 only text fields scroll. The listeners get the line count and the top clip
  // under the pointer, passed as undefined when there is none.
  if (player_.effectiveVersion() < 7) return scrolled;
  Instance* clip = topClipAt(player_, stagePoint(x, y));
  const BroadcastArgument args[] = {BroadcastArgument::of(double(lines)),
                                    BroadcastArgument::of(clip, BroadcastArgument::Undefined)};
  bool heard = player_.broadcast("Mouse", "onMouseWheel", args, true);
  if (heard) afterListeners();
  return scrolled || heard;
}

void PlayerInput::keyDown(const KeyEvent& event) {
  if (player_.honourQuit()) return;
  lastKey_ = event;
  keyIsDown_ = true;
  // Cleared on each key-down, so only a setFocus after this key-down suppresses navigation for its
  // characters.
  focusSetByScript_ = false;
  broadcastEvent(player_, kClipEventKeyDown, true);
  tellListeners("Key", "onKeyDown");
}

void PlayerInput::keyUp(const KeyEvent& event) {
  if (player_.honourQuit()) return;
  lastKey_ = event;
  keyIsDown_ = false;
  broadcastEvent(player_, kClipEventKeyUp, true);
  tellListeners("Key", "onKeyUp");
}

void PlayerInput::keyChar(const KeyEvent& event) {
  if (player_.honourQuit() || !player_.started()) return;
  // 1. Key presses of button-like clips and button conditions come first.
  if (dispatchKeyPress(event)) return;
  // 2. Focus navigation, unless a script moved the focus during this key.
  if (focusSetByScript_) {
    focusSetByScript_ = false;
    return;
  }
  // 3. Tab moves the focus; other keys go to a focused text field.
  if (event.code != kKeyTab && focus_ && focus_->character && focus_->character->kind == CharacterKind::EditText) {
    if (player_.textFields().key(*focus_, event)) {
      player_.runActions();
      player_.processRequests();
      player_.updateScreen();
    }
    return;
  }
  // Built afresh for each key; apart from the tab-index flag of one walk, its state is this
  // object's focus fields.
  FocusNavigation navigation(player_, *this);
  navigation.handleKey(event);
}

void PlayerInput::tellListeners(const char* object, const char* method, std::span<const BroadcastArgument> args) {
  if (player_.broadcast(object, method, args, true)) afterListeners();
}

void PlayerInput::afterListeners() {
  player_.runActions();
  player_.processRequests();
  // Listeners redraw only when something asked for it, and the request is cleared first.
  if (player_.updateRequested) {
    player_.updateRequested = false;
    player_.updateScreen();
  }
}

bool PlayerInput::dispatchKeyPress(const KeyEvent& event) {
  // The first listener in display order that queues anything takes the key, and later listeners
  // never see it.
  std::vector<Instance*> listeners = collectKeyListeners(player_);
  for (Instance* i : listeners) {
    if (queueKeyPress(player_, *i, event.code)) {
      player_.runActions();
      player_.updateScreen();
      return true;
    }
  }
  return false;
}

void PlayerInput::focusChanged(bool gained) {
  if (player_.honourQuit()) return;
  // Losing the window focus forgets a held key; regaining it changes nothing.
  if (!gained) keyIsDown_ = false;
}

void PlayerInput::afterFrame() {
  player_.textFields().frame(player_.clock());
  // A drag is updated once per frame only if it moved. Tracking then runs again at the last
  // pointer position, so buttons react to content that moves under a still pointer.
  if (drag_.instance && drag_.moved) updateDrag();
  drag_.moved = false;
  if (outside_ || !pointerKnown_) return;
  trackAt(stagePoint(pointer_.x, pointer_.y));
}

void PlayerInput::setFocus(Instance* instance) {
  // A focus change by script while a key is down makes keyChar skip navigation for that key.
  if (keyIsDown_) focusSetByScript_ = true;
  focusInstance(instance);
}

void PlayerInput::focusInstance(Instance* instance) {
  // Records the last non-null focus that was replaced, which Tab resumes from after the focus is
  // cleared.
  if (focus_ && focus_ != instance) previousFocus_ = focus_;
  Instance* old = focus_;
  focus_ = instance;
  // The text fields and the Selection listeners hear only real changes. Bounds, the rectangle and
  // tracking are refreshed even when the same instance is focused again.
  if (old != instance) {
    player_.textFields().focusMoved(old, instance);
    const BroadcastArgument args[] = {BroadcastArgument::of(old, BroadcastArgument::Null),
                                      BroadcastArgument::of(instance, BroadcastArgument::Null)};
    if (player_.broadcast("Selection", "onSetFocus", args)) afterListeners();
  }
  focusShown_ = false;
  // A text field shows its caret instead of a focus rectangle.
  const bool field = instance && instance->character && instance->character->kind == CharacterKind::EditText;
  if (instance) {
    focusBounds_ = deviceBounds(player_, *instance);
    const int setting = instance->focusRect;
    // An instance focusRect of 0 or above decides; below 0 the player-wide focusRectSetting
    // applies.
    focusShown_ = !field && (setting >= 0 ? setting != 0 : focusRectSetting);
  }
  showFocusRect();
  // A non-field focus is tracked as the hit instance with the button up.
  if (instance && !field && trackButton(player_, instance, false)) afterTracking();
}

// The display list frames the focus in sub-pixels of the current quality.
void PlayerInput::showFocusRect() {
  const Rect shown = focusRectangle();
  if (shown.isEmpty()) {
    player_.displayList().setFocusRect(std::nullopt);
    return;
  }
  // Scaled by 2 to the power of the quality mode, so mode 2 multiplies by 4.
  player_.displayList().setFocusRect(scaleUp(shown, 1 << player_.quality().mode()));
}

Rect PlayerInput::focusRectangle() const {
  if (!focus_ || !focusShown_) return emptyRect();
  return focusBounds_;
}

void PlayerInput::forget(const Instance& instance) {
  // Clears every reference to the instance: the focus (hiding the rectangle), the previous focus
  // and the drag.
  if (focus_ == &instance) {
    focus_ = nullptr;
    showFocusRect();
  }
  if (previousFocus_ == &instance) previousFocus_ = nullptr;
  if (drag_.instance == &instance) drag_ = DragState();
}

void PlayerInput::setPointerHidden(bool hidden) {
  pointerHidden_ = hidden;
  setCursor();
}

void PlayerInput::reset() {
  buttonDown_ = false;
  // The pointer counts as outside and unknown until the next move or press.
  outside_ = true;
  pointerKnown_ = false;
  keyIsDown_ = false;
  focus_ = previousFocus_ = nullptr;
  focusShown_ = false;
  drag_ = DragState();
  dropTarget_.clear();
  panning_ = false;
}

// The cursor follows the pointer state: hidden by script, a hand over an
// enabled button that asks for it, the pan hand over a zoomed stage, else
// the arrow.
void PlayerInput::setCursor() {
  CursorKind kind = CursorKind::Arrow;
  const Instance* tracked = player_.displayList().trackedButton();
  if (pointerHidden_) {
    kind = CursorKind::Hidden;
  } else if (tracked && !outside_ && isEnabled(*tracked) &&
             (!tracked->object || tracked->object->useHandCursor())) {
    kind = CursorKind::Hand;
  } else if (player_.zoomView() && !outside_ && insideStage(stagePoint(pointer_.x, pointer_.y))) {
    kind = CursorKind::PanHand;
  } else if (pointerKnown_ && !outside_) {
    // Otherwise, with a known pointer inside, the text field service picks the cursor for that
    // point.
    kind = player_.textFields().cursorAt(stagePoint(pointer_.x, pointer_.y));
  }
  cursor_ = kind;
  player_.host().setCursor(kind);
}

}  // namespace lumora
