/*
 * Drives timelines through their frames and raises their clip events. advanceFrame is the per-tick
 * step: it fires enterFrame, then calls drawFrame, which reads tags through doTag until the target
 * frame; a backward seek rewinds and rebuilds the display list first. Label and frame-action
 * lookups read the list with a copied cursor, so the play head stays where it is. dispatchEvent
 * keeps once-per-frame events in firedEvents, which advanceFrame clears. It queues matching
 * clip-action records and, from version 6, jumps sprite buttons to their state labels and queues a
 * handler call. broadcastEvent sends one event to every registered timeline.
 */
#include "core/stage/timeline_control.h"

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "format/tag_codes.h"
#include "core/movie/tag_dispatch.h"
#include "format/tag_header.h"

namespace lumora {

namespace {

int runTagsUntil(Timeline& t, int32_t frame) {
  int result = kDoTagDone;
  while (t.currentFrame < frame && result == kDoTagDone) result = doTag(t);
  return result;
}

// A temporary reader over the timeline's whole list, for scans that must
// not move the play head.
StreamCursor listCursor(const Timeline& t) {
  // A copy, reset to the list start with its error cleared, so an error on the play cursor cannot
  // cut a scan short.
  StreamCursor c = t.cursor;
  c.position = t.startPosition;
  c.align();
  c.error = false;
  return c;
}

// Steps to the next tag with a temporary cursor: the code, or -1 at the end
// of the available data, or -2 on corrupt data (quit requested).
int nextTag(Timeline& t, StreamCursor& c) {
  // An empty list (the player's own empty sprite) holds no tags at all.
  if (t.listLength <= 0) return -1;
  // tagEnd lies past the body of the tag read last, so this skips whatever part of that body was
  // left unread. Callers set tagEnd to position first, so the first call reads from the start.
  c.position = c.position < c.tagEnd ? c.tagEnd : c.position;
  TagHeaderInfo info;
  int code = readTagHeader(c, t.movie->bytesPresent, &info);
  if (code == kTagCorrupt) {
    t.movie->requestQuit(info.start, describeTagHeaderFault(info));
    return -2;
  }
  // Any other negative code means the loaded data ran out, and it is reported as -1.
  return code < 0 ? -1 : code;
}

bool appendEntry(Timeline& t, QueueKind kind, ActionList* queue, const ActionEntry& entry) {
  // An explicit queue takes the entry instead of the player's queue for this kind.
  if (queue) return ActionQueues::appendTo(*queue, entry, t.movie->version);
  return t.player->displayList().queues().append(kind, entry, t.movie->version);
}

// Clip-action records: event flags (16-bit up to version 5, 32-bit from 6),
// a 32-bit length, a key code when the flags hold keyPress, then actions.
bool queueClipActions(Timeline& t, const ClipActionBlock& block, uint32_t event, uint8_t keyCode,
                      QueueKind kind, ActionList* queue) {
  const bool wide = t.clipEventVersion >= 6;
  const uint8_t* p = block.data;
  const uint8_t* end = block.data + block.length;
  auto readFlags = [&](uint32_t& flags) {
    size_t width = wide ? 4 : 2;
    if (size_t(end - p) < width) return false;
    flags = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    if (wide) flags |= uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += width;
    return true;
  };
  uint32_t allFlags = 0;
  // The reserved word is skipped, then the union of all records' flags is read. When the event is
  // not in that union, no record is scanned.
  if (end - p < 2) return false;
  p += 2;  // reserved
  if (!readFlags(allFlags) || !(allFlags & event)) return false;
  bool queued = false;
  for (;;) {
    uint32_t flags = 0;
    // A zero flags field ends the record list.
    if (!readFlags(flags) || flags == 0) break;
    if (end - p < 4) break;
    int32_t length = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                             uint32_t(p[3]) << 24);
    p += 4;
    // A length that is negative or runs past the block stops the scan rather than reading outside
    // it.
    if (length < 0 || length > end - p) break;
    const uint8_t* actions = p;
    uint32_t actionLength = uint32_t(length);
    // p moves past the actions before the flag test, so a record for another event is skipped
    // whole.
    p += length;
    if (!(flags & event)) continue;
    // A keyPress record keeps its key code as the first byte of its actions, and that byte is
    // stripped for every event. For a keyPress event only a matching code queues. For example, a
    // record for key 13 queues when keyCode is 13, with its actions starting after the key byte.
    if (flags & kClipEventKeyPress) {
      if (actionLength < 1) continue;
      uint8_t recordKey = actions[0];
      actions++;
      actionLength--;
      if (event == kClipEventKeyPress && recordKey != keyCode) continue;
    }
    ActionEntry entry;
    entry.actions = actions;
    entry.length = actionLength;
    entry.timeline = &t;
    entry.owner = timelineObject(t);
    entry.event = event;
    queued |= appendEntry(t, kind, queue, entry);
  }
  return queued;
}

// The frame a button event of a sprite shows: "_down" while pressed over
// it, "_over" while over it, "_up" otherwise.
const char* buttonLabel(uint32_t event, bool menu) {
  switch (event) {
    case kClipEventPress:
    case kClipEventDragOver: return "_down";
    case kClipEventRelease:
    case kClipEventRollOver: return "_over";
    // Dragging out shows "_up" inside a menu and "_over" otherwise.
    case kClipEventDragOut: return menu ? "_up" : "_over";
    case kClipEventReleaseOutside:
    case kClipEventRollOut: return "_up";
    default: return nullptr;
  }
}

void jumpToButtonLabel(Timeline& t, uint32_t event, bool menu) {
  const char* label = buttonLabel(event, menu);
  // Only sprites and loaded movies with a root and a character jump. The label is searched from
  // frame 0, and a missing label leaves the frame as it is.
  if (!label || !t.root || !t.root->character) return;
  const CharacterKind kind = t.root->character->kind;
  if (kind != CharacterKind::Sprite && kind != CharacterKind::LoadedMovie) return;
  const int32_t frame = findLabel(t, label, 0);
  if (frame >= 0) gotoFrame(t, frame);
}

}  // namespace

void attachTimeline(Timeline& t, Player& player) {
  t.player = &player;
  player.displayList().registerTimeline(t);
}

void resetPlayState(Timeline& t) {
  t.playing = t.loop = t.playRequested = true;
  // The root and the clip actions are dropped as well, so a reused level starts with no clip
  // events.
  t.skipNextAdvance = t.soundResync = t.unloaded = false;
  t.root = nullptr;
  t.clipActions.clear();
  t.firedEvents = 0;
}

InstanceObject* timelineObject(const Timeline& t) { return t.root ? t.root->object : nullptr; }

// After the reserved word: 16 bits up to version 5, 32 from version 6.
uint32_t clipActionEvents(const Timeline& t) {
  uint32_t events = 0;
  for (const ClipActionBlock& block : t.clipActions) {
    const uint8_t* p = block.data;
    // Bytes 0-1 are the reserved word and the flags begin at byte 2. A block too short for its
    // flag width adds nothing.
    if (t.clipEventVersion >= 6 && block.length >= 6) {
      events |= uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24;
    } else if (block.length >= 4) {
      events |= uint32_t(p[2]) | uint32_t(p[3]) << 8;
    }
  }
  return events;
}

bool isLevelTimeline(const Timeline& t) {
  // A Movie is the Timeline of its main list, so only the level's own timeline has an address
  // equal to its movie.
  return t.movie && static_cast<const Timeline*>(t.movie) == &t;
}

void advanceFrame(Timeline& t, int32_t delta, bool force) {
  // skipNextAdvance swallows exactly one tick, including that tick's enterFrame.
  if (t.skipNextAdvance) {
    t.skipNextAdvance = false;
    return;
  }
  if (t.unloaded) return;
  // A new frame of this timeline: the once-per-frame events may fire again.
  t.firedEvents = 0;
  dispatchEvent(t, kClipEventEnterFrame);
  // A stopped timeline still receives enterFrame; only the frame move is skipped.
  if (!t.playing && !force) return;
  int32_t target = t.currentFrame + delta;
  // A level cannot run past the frames loaded so far; with currentFrame 2, delta 3 and
  // framesLoaded 4, the target is 4.
  if (isLevelTimeline(t) && target > t.movie->framesLoaded) target = t.movie->framesLoaded;
  int result;
  if (force) {
    int32_t old = t.currentFrame;
    // Raising currentFrame above old makes drawFrame take its backward path: it rewinds and
    // rebuilds the display list up to frame old.
    t.currentFrame = old + 1;
    result = drawFrame(t, old, true);
  } else {
    result = drawFrame(t, target, false);
  }
  // Waiting means the data is not loaded yet; the next tick tries again with the state unchanged.
  if (result == kDrawWaiting) return;
  if (result < 0) {
    stop(t);
    return;
  }
  if (result == kDrawEnded) {
    if (t.player) t.player->soundPort().releaseStreamingSound(t);
    // A looping timeline seeks back to frame 0. One that is already at frame 0 stops instead of
    // restarting again and again.
    if (t.loop && t.currentFrame != 0) {
      drawFrame(t, 0, true);
    } else {
      stop(t);
    }
  }
}

int drawFrame(Timeline& t, int32_t target, bool seek) {
  // A nonzero status is returned as it is, and no tag is read.
  if (t.status != 0) return t.status;
  Movie* movie = t.movie;
  if (!movie || !movie->headerRead) return kDrawWaiting;
  // A level movie that serves as an import source plays nothing unless it was loaded as raw data.
  const bool importSource = movie->isImportSource && isLevelTimeline(t);
  if (importSource && !movie->loadedAsRawData) return kDrawDone;
  if (t.unloaded) return kDrawDone;
  // A level without a root asks the player for one; any other timeline without a root gets
  // kDrawNoRoot.
  if (!importSource && !t.root) {
    if (!isLevelTimeline(t) || !t.player || !t.player->ensureLevelRoot(*movie)) return kDrawNoRoot;
  }
  // A plain draw only moves forward; a target at or behind the current frame reads nothing.
  if (!seek) return runTagsUntil(t, target);

  int result;
  // Going backward replays the list from the start between beginRebuild and endRebuild, so the
  // display list is built again rather than added to.
  if (target < t.currentFrame) {
    t.rewind();
    DisplayList* list = t.root && t.player ? &t.player->displayList() : nullptr;
    if (list) list->beginRebuild(*t.root);
    t.seeking = true;
    t.soundResync = true;
    // The frames before the target run with seeking set, and the target frame runs with it
    // cleared. For example, going from frame 2 to frame 7 seeks through frames 3 to 6 and plays
    // frame 7 normally.
    result = runTagsUntil(t, target - 1);
    t.seeking = false;
    if (result == kDoTagDone) result = runTagsUntil(t, target);
    if (list) list->endRebuild();
  } else {
    t.seeking = true;
    t.soundResync = true;
    result = runTagsUntil(t, target - 1);
    t.seeking = false;
    if (result == kDoTagDone) result = runTagsUntil(t, target);
  }
  return result;
}

void gotoFrame(Timeline& t, int32_t frame) {
  stop(t);
  // A negative frame is clamped to 0, and stop runs first, so every goto leaves the timeline
  // stopped.
  drawFrame(t, frame < 0 ? 0 : frame, true);
}

bool gotoLabel(Timeline& t, const char* label) {
  int32_t frame = findLabel(t, label, 0);
  if (frame < 0) return false;
  gotoFrame(t, frame);
  return true;
}

void play(Timeline& t, bool rewind) {
  // With rewind, play restarts from frame 0 only when the timeline does not loop and sits on or
  // past its last frame.
  if (rewind && !t.loop && t.currentFrame >= t.frameCount - 1) gotoFrame(t, 0);
  t.playing = true;
  t.playRequested = true;
  t.soundResync = true;
}

void stop(Timeline& t) {
  t.playing = false;
  t.playRequested = false;
  if (t.player) t.player->soundPort().releaseStreamingSound(t);
}

int32_t findLabel(Timeline& t, const char* name, int32_t firstFrame) {
  if (!name || !t.movie || !t.movie->buffer) return -1;
  StreamCursor c = listCursor(t);
  // tagEnd is set to the position so the first nextTag starts at the first tag.
  c.tagEnd = c.position;
  int32_t frame = 0;
  for (;;) {
    int code = nextTag(t, c);
    if (code < 0 || code == T_END) return -1;
    if (code == T_SHOW_FRAME) {
      frame++;
    } else if (code == T_FRAME_LABEL && frame >= firstFrame) {
      const char* label = c.readString();
      if (label && equalsIgnoringCase(label, name)) return frame;
    }
  }
}

std::vector<std::span<const uint8_t>> frameActionLists(Timeline& t, int32_t frame) {
  std::vector<std::span<const uint8_t>> lists;
  if (!t.movie || !t.movie->buffer || frame < 0) return lists;
  StreamCursor c = listCursor(t);
  c.tagEnd = c.position;
  // Skips the whole frames before the requested one; T_END or the end of the data first yields an
  // empty list.
  for (int32_t shown = 0; shown < frame;) {
    int code = nextTag(t, c);
    if (code < 0 || code == T_END) return lists;
    if (code == T_SHOW_FRAME) shown++;
  }
  for (;;) {
    int code = nextTag(t, c);
    if (code < 0 || code == T_END || code == T_SHOW_FRAME) break;
    if (code != T_DO_ACTION) continue;
    // Each span covers the tag body from after its header to tagEnd, inside the movie buffer.
    lists.emplace_back(c.data + c.position, size_t(c.tagEnd - c.position));
  }
  return lists;
}

void callFrame(Timeline& t, int32_t frame) {
  if (!t.player) return;
  // Each body goes to the Frame queue, then the queue runs and the screen is updated at once.
  for (std::span<const uint8_t> list : frameActionLists(t, frame)) {
    ActionEntry entry;
    entry.actions = list.data();
    entry.length = uint32_t(list.size());
    entry.timeline = &t;
    entry.owner = timelineObject(t);
    t.player->displayList().queues().append(QueueKind::Frame, entry, t.movie->version);
  }
  t.player->runActions();
  t.player->updateScreen();
}

bool dispatchEvent(Timeline& t, uint32_t event, uint8_t keyCode, bool menu, bool deferred,
                   ActionList* queue) {
  // 1. Once-per-frame events. The record is cleared by the frame advance
  // rather than by every enterFrame, so a second enterFrame within one
  // frame is ignored like the other once-per-frame events.
  if (event & kOncePerFrameEvents) {
    // An event that has already fired this frame does nothing and returns false.
    if (t.firedEvents & event) return false;
    t.firedEvents |= event;
  }
  if (!t.player || !t.movie) return false;
  // 2. Clip actions.
  QueueKind kind = event == kClipEventInitialize ? QueueKind::Init
                   : deferred                    ? QueueKind::Deferred
                                                 : QueueKind::Frame;
  bool queued = false;
  for (const ClipActionBlock& block : t.clipActions) {
    queued |= queueClipActions(t, block, event, keyCode, kind, queue);
  }
  // 3. From version 6: the state frames of a clip acting as a button, then
  // the handler call. Key handlers run only on the focused instance.
  if (t.movie->version >= 6) jumpToButtonLabel(t, event, menu);
  InstanceObject* object = timelineObject(t);
  const int index = clipEventIndex(event);
  const bool keyEvent = event == kClipEventKeyDown || event == kClipEventKeyUp;
  // Key events reach the handler only when this timeline's root has the input focus; clip actions
  // still receive them.
  if (keyEvent && (!t.root || t.player->input().focus() != t.root)) object = nullptr;
  // A handler call is queued only when the object has a handler for the event, except for load,
  // which is always queued.
  if (t.movie->version >= 6 && object && clipEventHandlerName(event) &&
      (object->hasHandler(event) || event == kClipEventLoad)) {
    ActionEntry call;
    call.timeline = &t;
    call.method = index;
    call.owner = object;
    call.event = event;
    // Handler calls go only to the Init or Frame queue; deferred dispatch affects only the clip
    // actions.
    QueueKind handlerKind = event == kClipEventInitialize ? QueueKind::Init : QueueKind::Frame;
    queued |= appendEntry(t, handlerKind, queue, call);
  }
  return queued;
}

void broadcastEvent(Player& player, uint32_t event, bool runNow) {
  bool queued = false;
  player.displayList().forEachTimeline(
      [&](Timeline& t) { queued |= dispatchEvent(t, event); });
  // The queue runs only when something was queued and an immediate run was asked for; the screen
  // is redrawn only when that run requested it.
  if (queued && runNow) {
    player.runActions();
    if (player.updateRequested) {
      player.updateRequested = false;
      player.updateScreen();
    }
  }
}

}  // namespace lumora
