/*
 * Carries out the player's side of the display list's lifecycle hooks. setUp gives the kinds that
 * have one a script object (the record's own or a new one), then sets up each kind: a sprite gets
 * its own timeline, a button takes over tracking, an edit field gets its box, and a level root or
 * loaded movie adopts the record's timeline. activate runs at most once per instance and queues
 * class construction only for movies of version 6 and later. unload fires the unload event and
 * cancels the other queued actions, and release frees the timeline (level timelines excepted) and
 * the script object.
 */
#include "core/stage/instance_setup.h"

#include "core/input/button_state.h"
#include "core/input/button_tracking.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "core/stage/timeline_control.h"

namespace lumora {

namespace {

bool hasScriptObject(CharacterKind kind) {
  switch (kind) {
    case CharacterKind::Sprite:
    case CharacterKind::Button:
    case CharacterKind::EditText:
    case CharacterKind::LoadedMovie:
    case CharacterKind::LevelRoot:
      return true;
    default:
      return false;
  }
}

}  // namespace

void PlayerInstanceSetup::requestQuit() { player_.requestQuit(); }

void PlayerInstanceSetup::instanceLimitReached() { player_.warnOnce(PlayerWarning::Instances); }

void PlayerInstanceSetup::setUp(Instance& instance, const PlaceRecord& record, bool rebuilding) {
  CharacterKind kind = instance.character->kind;
  // Shapes, morphs and static text get no script object.
  if (hasScriptObject(kind)) {
    instance.object = record.initialObject ? record.initialObject
                                           : player_.scripts().createInstanceObject(instance);
  }
  switch (kind) {
    case CharacterKind::Sprite:
      setUpSprite(instance, record, rebuilding);
      return;
    case CharacterKind::Button: {
      // A button placed again where the tracked one was takes its tracking.
      DisplayList& list = player_.displayList();
      uint8_t state = kButtonStateUp;
      // When the display list hands this instance the tracking, its state follows the tracking
      // state; otherwise it starts up.
      if (list.adoptTracking(instance)) state = displayStateForTracking(list.trackingState());
      setButtonState(list, instance, state);
      break;
    }
    case CharacterKind::EditText:
      instance.bounds = instance.character->bounds;
      player_.textFields().fieldPlaced(instance);
      break;
    case CharacterKind::LevelRoot:
    case CharacterKind::LoadedMovie:
      // A level's movie, or a movie loaded into a clip, is the timeline of
      // its root; a loaded movie keeps the clip actions of the clip it
      // replaced.
      if (record.timeline) {
        // The timeline points back to its root and mirrors the root's depth.
        instance.timeline = record.timeline;
        record.timeline->root = &instance;
        record.timeline->depth = instance.depth;
        if (kind == CharacterKind::LoadedMovie && record.clipActions) {
          record.timeline->clipActions.push_back({record.clipActions, record.clipActionsLength});
        }
      }
      break;
    default:
      break;
  }
  // Sprites returned earlier; they activate inside setUpSprite.
  if (!rebuilding) activate(instance);
}

void PlayerInstanceSetup::setUpSprite(Instance& instance, const PlaceRecord& record,
                                      bool rebuilding) {
  const Character& sprite = *instance.character;
  Timeline* timeline = new (std::nothrow) Timeline;
  // On allocation failure the sprite gets no timeline and is not activated here.
  if (!timeline) return;
  timeline->openList(sprite.movie, sprite.data, sprite.spriteListLength, sprite.spriteFrameCount);
  timeline->root = &instance;
  timeline->depth = instance.depth;
  timeline->clipEventVersion = record.version;
  instance.timeline = timeline;
  attachTimeline(*timeline, player_);

  if (record.clipActions) {
    timeline->clipActions.push_back({record.clipActions, record.clipActionsLength});
    // Initialize fires before load.
    dispatchEvent(*timeline, kClipEventInitialize);
    // From version 6 an empty sprite's load waits for its load handling.
    if (record.version < 6 || sprite.spriteFrameCount > 0) dispatchEvent(*timeline, kClipEventLoad);
  }
  // Activation comes before frame 0 is drawn, so its construct entry is appended before any entry
  // that drawing may add.
  if (!rebuilding) activate(instance);
  drawFrame(*timeline, 0, false);
}

// From version 6 a new instance's class binding waits in the construction
// queue, so that it runs after the frame's placements and before its
// frame actions.
void PlayerInstanceSetup::activate(Instance& instance) {
  // While rebuilding, setUp leaves this call to later; the flag makes a repeated call do nothing.
  if (instance.activated) return;
  instance.activated = true;
  const Movie* movie = instance.character ? instance.character->movie : nullptr;
  // Below version 6 the instance still counts as activated, but nothing is queued.
  if (!instance.object || !movie || movie->version < 6) return;
  ActionEntry entry;
  entry.owner = instance.object;
  entry.timeline = instance.timeline;
  entry.event = kClipEventConstruct;
  player_.displayList().queues().append(QueueKind::Construct, entry, movie->version);
}

bool PlayerInstanceSetup::unload(Instance& instance) {
  Timeline* timeline = instance.timeline;
  if (!timeline) return false;
  bool queued = dispatchEvent(*timeline, kClipEventUnload);
  // After the timeline is marked unloaded, its queued actions are cancelled. True only when the
  // dispatch queued something and an unload handler is still queued.
  timeline->unloaded = true;
  player_.displayList().queues().cancelForUnload(timeline);
  return queued && player_.displayList().queues().hasUnloadFor(timeline);
}

void PlayerInstanceSetup::release(Instance& instance) {
  player_.soundPort().instanceRemoved(instance);
  Timeline* timeline = instance.timeline;
  // A level's timeline outlives the instance and only loses its root link; any other timeline has
  // its streaming sound, queued actions and registration dropped and is deleted.
  if (timeline && !isLevelTimeline(*timeline)) {
    player_.soundPort().releaseStreamingSound(*timeline);
    player_.displayList().queues().cancelAll(timeline);
    player_.displayList().unregisterTimeline(*timeline);
    delete timeline;
  } else if (timeline) {
    timeline->root = nullptr;
  }
  instance.timeline = nullptr;
  player_.input().forget(instance);
  player_.loader().forget(instance);
  if (instance.object) player_.scripts().releaseInstanceObject(instance);
  instance.object = nullptr;
}

void PlayerInstanceSetup::depthChanged(Instance& instance) {
  // A level's timeline keeps its own depth.
  if (instance.timeline && !isLevelTimeline(*instance.timeline)) {
    instance.timeline->depth = instance.depth;
  }
}

}  // namespace lumora
