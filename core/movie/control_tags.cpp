/*
 * Performs the display-list, action and sound control tags for the player. Place tags are parsed
 * into a PlaceRecord by readPlaceRecord and handed to the display list's place or move. Remove and
 * tab-index tags act on the children of the timeline's root. Action tags are queued rather than
 * run, and sound tags go to the player's sound port. A body that runs past its tag asks the movie
 * to quit through corrupt, which returns -1.
 */
#include "core/movie/control_tags.h"

#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "core/stage/timeline_control.h"

namespace lumora {

namespace {

Character* findCharacter(Timeline& t, uint16_t id) {
  // An id defined in the alternate movie shadows the same id in the timeline's own movie.
  if (t.alternateMovie) {
    if (Character* c = t.alternateMovie->dictionary.find(id)) return c;
  }
  return t.movie->dictionary.find(id);
}

int readPlace1(Timeline& t, PlaceRecord& record) {
  StreamCursor& c = t.cursor;
  uint16_t id = c.readU16();
  record.depth = c.readU16();
  record.matrix = c.readMatrix();
  record.flags = kPlaceHasCharacter | kPlaceHasMatrix;
  // The color transform of T_PLACE is optional, so it is read only when body bytes remain.
  if (c.position < c.tagEnd) {
    record.colorTransform = c.readColorTransform(false);
    record.flags |= kPlaceHasColorTransform;
  }
  record.character = findCharacter(t, id);
  // The record is filled even when the id is undefined; the 0 tells the caller to ignore it.
  return record.character ? 1 : 0;
}

int readPlace2(Timeline& t, PlaceRecord& record) {
  StreamCursor& c = t.cursor;
  record.flags = c.readU8();
  record.depth = c.readU16();
  // The field order is fixed and each flag only says whether its field is present, so an absent
  // field must not be read.
  if (record.flags & kPlaceHasCharacter) {
    uint16_t id = c.readU16();
    record.character = findCharacter(t, id);
    // An undefined id stops reading early, and the remaining fields stay unread.
    if (!record.character) return 0;
  }
  if (record.flags & kPlaceHasMatrix) record.matrix = c.readMatrix();
  if (record.flags & kPlaceHasColorTransform) record.colorTransform = c.readColorTransform(true);
  if (record.flags & kPlaceHasRatio) record.ratio = c.readU16();
  if (record.flags & kPlaceHasName) record.name = c.readString();
  if (record.flags & kPlaceHasClipDepth) record.clipDepth = c.readU16();
  if ((record.flags & kPlaceHasClipActions) && c.position < c.tagEnd) {
    // Clip actions are referenced in the movie buffer and run to the tag end.
    record.clipActions = c.data + c.position;
    record.clipActionsLength = uint32_t(c.tagEnd - c.position);
  }
  return 1;
}

}  // namespace

int readPlaceRecord(Timeline& t, TagCode code, PlaceRecord& record) {
  record.timeline = &t;
  record.version = t.movie->version;
  int result = code == T_PLACE ? readPlace1(t, record) : readPlace2(t, record);
  // An overrun takes precedence over the result: it returns -1 even for a record that would have
  // been ignored.
  if (t.cursor.error || t.cursor.position > t.cursor.tagEnd) return -1;
  return result;
}

int PlayerControlTags::corrupt(Timeline& t, const char* reason) {
  t.movie->requestQuit(t.cursor.tagStart, reason);
  return -1;
}

int PlayerControlTags::place(Timeline& t, TagCode code) {
  // A timeline without a root has nowhere to place anything, so the tag is read over.
  if (!t.root) return 0;
  PlaceRecord record;
  int ready = readPlaceRecord(t, code, record);
  if (ready < 0) return corrupt(t, code == T_PLACE ? "T_PLACE body runs past its tag"
                                                   : "T_PLACE2 body runs past its tag");
  if (ready == 0) return 0;
  DisplayList& list = player_.displayList();
  // A move needs no character: it changes the instance already at that depth.
  if (code == T_PLACE2 && (record.flags & kPlaceMove)) {
    list.move(*t.root, record);
    return 0;
  }
  // Only a T_PLACE2 with neither the move flag nor the character flag gets here, because a missing
  // id has already returned 0.
  if (!record.character) return corrupt(t, "T_PLACE2 places no character");
  list.place(*t.root, record);
  return 0;
}

int PlayerControlTags::remove(Timeline& t, TagCode code) {
  if (!t.root) return 0;
  StreamCursor& c = t.cursor;
  // T_REMOVE carries the character id before the depth, while T_REMOVE2 holds only the depth.
  if (code == T_REMOVE) c.readU16();  // the character id says nothing more
  int32_t depth = c.readU16();
  if (c.error || c.position > c.tagEnd) return corrupt(t, "remove body runs past its tag");
  player_.displayList().remove(*t.root, depth);
  return 0;
}

int PlayerControlTags::doAction(Timeline& t) {
  StreamCursor& c = t.cursor;
  ActionEntry entry;
  // The actions stay in the buffer up to the tag end and run later from the Frame queue, under the
  // movie's version.
  entry.actions = c.data + c.position;
  entry.length = uint32_t(c.tagEnd - c.position);
  entry.timeline = &t;
  entry.owner = timelineObject(t);
  player_.displayList().queues().append(QueueKind::Frame, entry, t.movie->version);
  return 0;
}

// Each sprite's initialisation actions run once per movie, the first time
// a frame that carries them is played.
int PlayerControlTags::initAction(Timeline& t) {
  StreamCursor& c = t.cursor;
  uint16_t id = c.readU16();
  Character* sprite = findCharacter(t, id);
  // Ids that are undefined, that are not sprites, or whose actions were already queued are skipped
  // quietly.
  if (!sprite || sprite->kind != CharacterKind::Sprite || sprite->initActionsDone) return 0;
  ActionEntry entry;
  entry.actions = c.data + c.position;
  entry.length = c.tagEnd > c.position ? uint32_t(c.tagEnd - c.position) : 0;
  entry.timeline = &t;
  entry.owner = timelineObject(t);
  player_.displayList().queues().append(QueueKind::Init, entry, t.movie->version);
  // The flag is set when the actions are queued, not when they run, so a later frame carrying the
  // same sprite's actions adds nothing.
  sprite->initActionsDone = true;
  return 0;
}

// The instance at the depth of the timeline's root takes the tab index.
int PlayerControlTags::tabIndex(Timeline& t) {
  if (!t.root) return 0;
  StreamCursor& c = t.cursor;
  const int32_t depth = c.readU16();
  const int32_t index = c.readU16();
  if (c.error || c.position > c.tagEnd) return corrupt(t, "T_TAB_INDEX body runs past its tag");
  // If there is no child at that depth, the index is dropped.
  if (Instance* instance = DisplayList::childAt(*t.root, depth)) instance->tabIndex = index;
  return 0;
}

// Sound tags: the player's sound part plays them; an id that names no
// sound starts nothing.
int PlayerControlTags::startSound(Timeline& t) {
  StreamCursor& c = t.cursor;
  const uint16_t id = c.readU16();
  if (c.error || c.position > c.tagEnd) return corrupt(t, "T_START_SOUND body runs past its tag");
  // Only the timeline's own movie dictionary is searched here, not the alternate movie.
  const Character* sound = t.movie ? t.movie->dictionary.find(id) : nullptr;
  // The sound port gets the position after the id, where the rest of the body starts.
  if (sound && sound->kind == CharacterKind::Sound) player_.soundPort().startSound(t, *sound, c.position);
  return 0;
}

// Whatever the sound port returns becomes this tag's result.
int PlayerControlTags::streamHead(Timeline& t, TagCode code) { return player_.soundPort().streamHead(t); }

int PlayerControlTags::streamBlock(Timeline& t) { return player_.soundPort().streamBlock(t); }

}  // namespace lumora
