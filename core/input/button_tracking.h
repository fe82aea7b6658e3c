#pragma once
// The single button-tracking state machine of a player: which button or
// button-like clip the pointer is over or pressed on, and the nine
// transitions between idle, over-up, over-down and out-down with the
// events, actions, display states and sounds each one brings.
//
//   index  from -> to                 event           sound slot  menu
//   0      idle -> over-up            rollOver        1
//   1      over-up -> idle            rollOut         0
//   2      over-up -> over-down       press           2
//   3      over-down -> over-up       release         3
//   4      over-down -> out-down      dragOut         -
//   5      out-down -> over-down      dragOver        -
//   6      out-down -> idle           releaseOutside  0
//   7      idle -> over-down          dragOver        1           yes
//   8      over-down -> idle          dragOut         0           yes
#include <cstdint>

#include "core/stage/display_list.h"

namespace lumora {

class Player;
struct Instance;

struct ButtonTransition {
  uint32_t event;                       // clip-event bit
  DisplayList::TrackingState newState;
  int8_t soundSlot;                     // -1: none
  bool menu;
};

const ButtonTransition& buttonTransition(int index);

// The display state a button shows in a tracking state.
uint8_t displayStateForTracking(DisplayList::TrackingState state);

// Buttons and clips that act as buttons.
bool isButtonLike(const Instance& instance);
bool tracksAsMenu(const Instance& instance);
bool isEnabled(const Instance& instance);

// Runs the state machine for the instance under the pointer (or null) and
// the mouse-button state. True when anything changed.
bool trackButton(Player& player, Instance* hit, bool down);

// Applies one transition to an instance: state, display, events and
// actions, sound.
void applyTransition(Player& player, Instance& instance, int transition);

// Queues the button's condition actions whose transition bits meet
// `transitions` or whose key code is `keyCode` (when above 0). True when
// anything was queued.
bool queueConditionActions(Player& player, Instance& button, uint16_t transitions, int32_t keyCode);

// The timeline whose actions a button runs: the nearest enclosing sprite or
// level (version 6 skips enclosing buttons and text fields).
struct Timeline* enclosingTimeline(const Instance& instance);

}  // namespace lumora
