#pragma once
// Playing a timeline: advance, draw to a frame (with the rebuild of a
// backward goto), play, stop, labels, calling a frame's actions, and the
// clip events a timeline raises.
#include <cstdint>
#include <span>
#include <vector>

#include "core/stage/action_queues.h"
#include "core/stage/timeline.h"

namespace lumora {

class InstanceObject;
class Player;

enum : int {
  kDrawDone = 0,
  kDrawWaiting = 1,
  kDrawEnded = 2,
  kDrawCorrupt = -1,
  kDrawNoRoot = -2,
};

// Joins a timeline to its player: the timeline list and the control tags.
void attachTimeline(Timeline& timeline, Player& player);

// Back to the play state of a new timeline (for a level being reused).
void resetPlayState(Timeline& timeline);

// The owning script object of entries this timeline queues.
InstanceObject* timelineObject(const Timeline& timeline);

// The level movie that a timeline plays as its main list, else false.
bool isLevelTimeline(const Timeline& timeline);

// The union of the event flags of the timeline's clip actions.
uint32_t clipActionEvents(const Timeline& timeline);

// The per-tick advance.
void advanceFrame(Timeline& timeline, int32_t delta, bool force);
// Runs tags until the current frame is `target`; a seek skips the actions
// and sounds of the frames before it and rebuilds when going backward.
int drawFrame(Timeline& timeline, int32_t target, bool seek);
void gotoFrame(Timeline& timeline, int32_t frame);
// Go to a label (ASCII case-insensitive); false when there is none.
bool gotoLabel(Timeline& timeline, const char* label);
void play(Timeline& timeline, bool rewind);
void stop(Timeline& timeline);
// The 0-based frame of the first label `name` at or after `firstFrame`, or -1.
int32_t findLabel(Timeline& timeline, const char* name, int32_t firstFrame);
// The T_DO_ACTION bodies of one frame, in tag order.
std::vector<std::span<const uint8_t>> frameActionLists(Timeline& timeline, int32_t frame);
// Queues and runs the actions of one frame without moving the play head.
void callFrame(Timeline& timeline, int32_t frame);

// Queues the clip actions and (from version 6) the handler call for an
// event. `queue` overrides the queue the event would go to. True when
// anything was queued.
bool dispatchEvent(Timeline& timeline, uint32_t event, uint8_t keyCode = 0, bool menu = false,
                   bool deferred = false, ActionList* queue = nullptr);
// Dispatches to every timeline; runs the queue at once when asked.
void broadcastEvent(Player& player, uint32_t event, bool runNow);

}  // namespace lumora
