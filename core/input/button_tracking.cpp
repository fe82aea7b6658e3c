/*
 * Drives the pointer-tracking state machine for buttons and button-like clips. trackButton reads
 * the display list's tracked instance and tracking state. From whether the pointer is over that
 * instance and whether it is down, it picks one of the nine entries in kTransitions.
 * applyTransition then records the new tracking state, updates a button's shown records, and
 * queues its condition actions and, from version 6, its handler, or it dispatches the event to a
 * clip's timeline. Last, it starts the transition's sound. Button actions are queued on the
 * nearest enclosing sprite, loaded movie or level timeline.
 */
#include "core/input/button_tracking.h"

#include "core/movie/button_character.h"
#include "core/input/button_state.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/stage/instance.h"
#include "core/stage/instance_object.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "core/stage/timeline_control.h"

namespace lumora {

namespace {

using TS = DisplayList::TrackingState;

// The index also gives the transition's condition bit (1 << index) in queueButtonActions. The
// fields are event, new tracking state, sound slot (-1 for none) and menu flag; entries 7 and 8
// are the menu variants.
constexpr ButtonTransition kTransitions[9] = {
    {kClipEventRollOver, DisplayList::kOverUp, 1, false},
    {kClipEventRollOut, DisplayList::kIdle, 0, false},
    {kClipEventPress, DisplayList::kOverDown, 2, false},
    {kClipEventRelease, DisplayList::kOverUp, 3, false},
    {kClipEventDragOut, DisplayList::kOutDown, -1, false},
    {kClipEventDragOver, DisplayList::kOverDown, -1, false},
    {kClipEventReleaseOutside, DisplayList::kIdle, 0, false},
    {kClipEventDragOver, DisplayList::kOverDown, 1, true},
    {kClipEventDragOut, DisplayList::kIdle, 0, true},
};

// Press to keyPress: the events that make a clip act as a button.
constexpr uint32_t kButtonEvents = kClipEventPress | kClipEventRelease | kClipEventReleaseOutside |
                                   kClipEventRollOver | kClipEventRollOut | kClipEventDragOver |
                                   kClipEventDragOut | kClipEventKeyPress;

bool isButton(const Instance& i) {
  return i.character && i.character->kind == CharacterKind::Button;
}

bool playsTimeline(const Instance& i) {
  if (!i.character || !i.timeline) return false;
  CharacterKind kind = i.character->kind;
  return kind == CharacterKind::Sprite || kind == CharacterKind::LoadedMovie;
}

bool hasButtonHandler(const InstanceObject& object) {
  for (uint32_t bit = kClipEventPress; bit <= kClipEventDragOut; bit <<= 1) {
    if (object.hasHandler(bit)) return true;
  }
  return false;
}

void queueButtonActions(Player& player, Instance& button, int transition) {
  // Transition 2, press, tests condition bit 0x4; the clip handler is queued after the condition
  // actions, from version 6 only.
  queueConditionActions(player, button, uint16_t(1u << transition), 0);
  const Character& c = *button.character;
  Timeline* target = enclosingTimeline(button);
  if (!target) return;
  ActionQueues& queues = player.displayList().queues();
  const int version = c.movie ? c.movie->version : 0;
  const uint32_t event = kTransitions[transition].event;
  if (version >= 6 && button.object && button.object->hasHandler(event)) {
    ActionEntry call;
    call.timeline = target;
    call.method = clipEventIndex(event);
    call.owner = button.object;
    call.event = event;
    queues.append(QueueKind::Frame, call, version);
  }
}

void startTransitionSound(Player& player, const Instance& button, int slot) {
  // Slot -1, used by dragOut and dragOver, plays nothing; so does an absent sound id or a
  // character that is not a sound.
  if (slot < 0 || !isButton(button)) return;
  const Character& c = *button.character;
  ButtonSoundSlot s = readButtonSound(c, slot);
  if (!s.soundId) return;
  const Character* sound = c.movie->dictionary.find(s.soundId);
  if (sound && sound->kind == CharacterKind::Sound) player.soundPort().startButtonSound(*sound, s.infoPosition);
}

}  // namespace

bool queueConditionActions(Player& player, Instance& button, uint16_t transitions, int32_t keyCode) {
  if (!isButton(button)) return false;
  const Character& c = *button.character;
  Timeline* target = enclosingTimeline(button);
  if (!target) return false;
  ActionQueues& queues = player.displayList().queues();
  const int version = c.movie ? c.movie->version : 0;
  bool queued = false;
  for (const ButtonActions& a : readButtonActions(c)) {
    // Only the low nine condition bits are matched against transitions; key codes match only when
    // keyCode is positive.
    const bool byTransition = (a.conditions & transitions & 0x1FF) != 0;
    const bool byKey = keyCode > 0 && conditionKey(a.conditions) == keyCode;
    if (!byTransition && !byKey) continue;
    ActionEntry entry;
    entry.actions = a.actions;
    entry.length = a.length;
    entry.timeline = target;
    // The owner is the target timeline's object, whereas a clip handler's owner is the button's
    // own object.
    entry.owner = timelineObject(*target);
    queued |= queues.append(QueueKind::Frame, entry, version);
  }
  return queued;
}

const ButtonTransition& buttonTransition(int index) { return kTransitions[index]; }

uint8_t displayStateForTracking(TS state) {
  switch (state) {
    case DisplayList::kOverUp: return kButtonStateOver;
    case DisplayList::kOverDown: return kButtonStateDown;
    case DisplayList::kOutDown: return kButtonStateOverPressed;
    default: return kButtonStateUp;
  }
}

bool isButtonLike(const Instance& i) {
  if (isButton(i)) return true;
  if (!playsTimeline(i)) return false;
  // A clip counts when its clip actions, or from version 6 its object's handlers, cover a button
  // event.
  if (clipActionEvents(*i.timeline) & kButtonEvents) return true;
  const int version = i.character->movie ? i.character->movie->version : 0;
  return version >= 6 && i.object && hasButtonHandler(*i.object);
}

bool tracksAsMenu(const Instance& i) {
  // An object setting of 0 or above wins; -1 falls back to the character's flag, which only
  // buttons consult.
  int setting = i.object ? i.object->trackAsMenu() : -1;
  if (setting >= 0) return setting != 0;
  return isButton(i) && i.character->trackAsMenu != 0;
}

bool isEnabled(const Instance& i) { return !i.object || i.object->enabled(); }

Timeline* enclosingTimeline(const Instance& instance) {
  // The search starts at the parent, so an instance's own timeline is never returned for it.
  for (const Instance* p = instance.parent; p; p = p->parent) {
    if (p->timeline && p->character) {
      CharacterKind kind = p->character->kind;
      if (kind == CharacterKind::Sprite || kind == CharacterKind::LoadedMovie ||
          kind == CharacterKind::LevelRoot) {
        return p->timeline;
      }
    }
  }
  return nullptr;
}

void applyTransition(Player& player, Instance& i, int transition) {
  DisplayList& list = player.displayList();
  const ButtonTransition& t = kTransitions[transition];
  // A disabled instance goes back to idle and up, and runs nothing.
  if (!isEnabled(i)) {
    // Tracking is cleared only if this instance holds it.
    if (list.trackedButton() == &i) list.setTracking(nullptr, DisplayList::kIdle);
    if (isButton(i)) setButtonState(list, i, kButtonStateUp);
    return;
  }
  list.setTracking(&i, t.newState);
  if (isButton(i)) {
    setButtonState(list, i, displayStateForTracking(t.newState));
    queueButtonActions(player, i, transition);
  } else if (i.timeline) {
    // Non-buttons get the event on their own timeline, with the menu flag.
    dispatchEvent(*i.timeline, t.event, 0, t.menu);
  }
  startTransitionSound(player, i, t.soundSlot);
}

bool trackButton(Player& player, Instance* hit, bool down) {
  DisplayList& list = player.displayList();
  Instance* tracked = list.trackedButton();
  const TS state = list.trackingState();
  Instance* target = tracked;
  int transition = -1;
  switch (state) {
    case DisplayList::kIdle:
      if (!hit) return false;
      target = hit;
      // From idle, a press only starts tracking for menu items, via transition 7.
      if (!down) transition = 0;
      else if (tracksAsMenu(*hit)) transition = 7;
      else return false;
      break;
    case DisplayList::kOverUp:
      if (hit != tracked) transition = 1;
      else if (down) transition = 2;
      else return false;
      break;
    case DisplayList::kOverDown:
      // When the pointer leaves while pressed, a menu item goes back to idle (8) and anything else
      // goes to outDown (4).
      if (hit != tracked) transition = tracksAsMenu(*tracked) ? 8 : 4;
      else if (!down) transition = 3;
      else return false;
      break;
    case DisplayList::kOutDown:
      if (hit == tracked) transition = 5;
      else if (!down) transition = 6;
      else return false;
      break;
  }
  applyTransition(player, *target, transition);
  // Leaving one button and entering another in one move: rollOut, then rollOver.
  if (!list.trackedButton() && hit && hit != target && isEnabled(*hit)) trackButton(player, hit, down);
  return true;
}

}  // namespace lumora
