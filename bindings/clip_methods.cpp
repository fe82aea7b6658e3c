/*
 * Implements MovieClip's native methods, dispatched by number in clipNatives. Attached, duplicated
 * and empty clips all go through placeScripted. That function clears the target depth and either
 * copies the init object at once or leaves it for bindClipClass. Script depths become stored
 * depths by adding kScriptDepthOffset, and stored depths at or above kReservedDepth are refused.
 * Geometry methods work in twips through clip_geometry and convert to pixels at the edges.
 * attachMovie and duplicateMovieClip return their new clip only from version 6 on.
 */
#include "bindings/clip_methods.h"

#include <cmath>
#include <string>

#include "core/movie/character.h"
#include "core/stage/hit_testing.h"
#include "core/stage/instance_paths.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "core/stage/timeline.h"
#include "bindings/clip_classes.h"
#include "bindings/clip_geometry.h"
#include "bindings/clip_paths.h"
#include "script/vm/conversions.h"
#include "script/vm/frame_reference.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

Movie* movieOf(const Instance& i) {
  // Prefers the timeline's movie, and falls back to the character's.
  if (i.timeline && i.timeline->movie) return i.timeline->movie;
  return i.character ? i.character->movie : nullptr;
}

// A script depth as a stored depth; false when it falls outside the
// range scripts may use (below 0 only counts from version 6).
bool storedDepthOf(ScriptRuntime& rt, const ScriptValue& depth, bool negativeFails, int32_t& stored) {
  const double d = toNumber(rt, depth);
  if (std::isnan(d)) return false;
  // Fractions are truncated toward zero, so script depth 2.9 stores 2 + kScriptDepthOffset. A
  // negative stored depth fails only when negativeFails is set.
  const double s = std::trunc(d) + kScriptDepthOffset;
  if (s >= kReservedDepth || (negativeFails && s < 0) || s < INT32_MIN) return false;
  stored = int32_t(s);
  return true;
}

// A clip named by a clip value or a target path relative to `self`.
InstanceClip* clipArgument(InstanceClip& self, const ScriptValue& v) {
  // Clip values are used as given, and null or undefined names nothing. An object goes through its
  // clip. Anything else is taken as text and resolved as a target path from `self`.
  if (v.isClip()) return InstanceClip::of(v.asClip());
  if (v.isNullish()) return nullptr;
  ScriptRuntime& rt = self.runtime();
  if (v.isObject()) return InstanceClip::ofObject(v.asObject());
  std::string path = toText(rt, v);
  return InstanceClip::of(self.scripts().resolveTarget(&self, path));
}

// Places `character` under `parent` at `storedDepth`, replacing what is
// there, and hands the new clip the init object for its class binding.
InstanceClip* placeScripted(Player& player, Instance& parent, PlaceRecord& record, const ScriptValue& init) {
  DisplayList& list = player.displayList();
  if (Instance* old = DisplayList::childAt(parent, record.depth)) {
    // An occupant already being removed is left alone rather than removed a second time.
    if (!old->removing) list.remove(parent, record.depth);
  }
  Instance* placed = list.place(parent, record);
  InstanceClip* clip = InstanceClip::of(placed);
  if (!clip) return nullptr;
  if (init.isObject()) {
    // The init object is copied at once for a clip already bound or a movie below version 6.
    // Otherwise it waits in pendingInit for bindClipClass to copy before the constructor body.
    if (clip->bound || record.version < 6) {
      copyInitObject(*clip, init);
    } else {
      clip->pendingInit = init;
    }
  }
  return clip;
}

// The exported character of the clip's movie; import placeholders lead to
// their source from version 6.
Character* exportedCharacter(ScriptRuntime& rt, Movie& movie, std::string_view name) {
  for (const MovieExport& e : movie.exports) {
    // The first export whose name matches under the runtime version's rule wins.
    if (!e.name || !sameInstanceName(e.name, name, rt.version())) continue;
    Character* c = e.character;
    if (c && c->importTarget && rt.version() >= 6) c = c->importTarget;
    return c;
  }
  return nullptr;
}

void attachMovie(NativeCallRecord& call, InstanceClip& self) {
  ScriptRuntime& rt = call.rt;
  // Needs the export name, the new name and a depth. The init object in the fourth argument is
  // optional.
  if (call.args.size() < 3) return;
  Movie* movie = movieOf(self.instance());
  Character* c = movie ? exportedCharacter(rt, *movie, toText(rt, argumentAt(call, 0))) : nullptr;
  int32_t stored = 0;
  if (!c || c->kind != CharacterKind::Sprite) return;
  // Negative script depths are refused only from version 6.
  if (!storedDepthOf(rt, argumentAt(call, 2), rt.version() >= 6, stored)) return;
  const std::string name = toText(rt, argumentAt(call, 1));
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasName;
  record.character = c;
  record.depth = stored;
  // The record points into `name`, which outlives the placement below.
  record.name = name.c_str();
  // The version comes from the character's own movie when it has one, else from the calling clip.
  record.version = c->movie ? c->movie->version : self.movieVersion();
  InstanceClip* clip = placeScripted(self.player(), self.instance(), record, argumentAt(call, 3));
  if (clip && rt.version() >= 6) call.result = ScriptValue::clip(clip);
}

// The player's empty sprite: one frame and no tags, made in the movie's
// dictionary the first time a script asks for an empty clip.
Character* emptySprite(Movie& movie) {
  // Made once per movie, then found again by kEmptyClipId.
  if (Character* c = movie.dictionary.findOwn(kEmptyClipId)) return c;
  Character* c = movie.dictionary.create(&movie, kEmptyClipId);
  if (!c) return nullptr;
  c->kind = CharacterKind::Sprite;
  c->spriteFrameCount = 1;
  c->spriteListLength = 0;
  c->initActionsDone = true;
  return c;
}

void swapDepths(NativeCallRecord& call, InstanceClip& self) {
  Instance& me = self.instance();
  // Clips without a parent, level roots, and clips at negative or reserved depths do not swap.
  if (!me.parent || isLevelRoot(me) || me.depth < 0 || me.depth >= kReservedDepth) return;
  const ScriptValue& target = argumentAt(call, 0);
  int32_t depth = 0;
  // A number is a target depth. Any other value names a sibling clip to trade places with.
  if (target.isNumber()) {
    if (!storedDepthOf(call.rt, target, true, depth)) return;
  } else {
    // A path names a sibling, so it is read from the parent.
    InstanceClip* parent = InstanceClip::of(me.parent);
    InstanceClip* other = target.isString() && parent ? clipArgument(*parent, target) : clipArgument(self, target);
    if (!other || other->instance().parent != me.parent) return;
    depth = other->instance().depth;
    // A sibling at a negative or reserved depth is refused.
    if (depth < 0 || depth >= kReservedDepth) return;
  }
  self.player().displayList().swapDepths(*me.parent, me.depth, *me.parent, depth);
}

// Converts the x and y properties of a point object (pixels) through m.
void convertPoint(NativeCallRecord& call, const Matrix& m) {
  ScriptObject* point = objectArgument(call, 0);
  if (!point) return;
  ScriptRuntime& rt = call.rt;
  AtomRef x = Atom::intern("x"), y = Atom::intern("y");
  // Pixels become twips, go through the matrix, and come back as pixels. For example, x 10 is read
  // as 200 twips and written back as that result divided by 20.
  const Point in{pixelsToTwips(toNumber(rt, point->get(rt, x.get()))), pixelsToTwips(toNumber(rt, point->get(rt, y.get())))};
  const Point out = transformPoint(m, in);
  point->put(rt, x.get(), ScriptValue::number(out.x / 20.0));
  point->put(rt, y.get(), ScriptValue::number(out.y / 20.0));
}

void hitTest(NativeCallRecord& call, InstanceClip& self) {
  Instance& me = self.instance();
  ScriptRuntime& rt = call.rt;
  bool hit = false;
  if (call.args.size() >= 2) {
    const Point p{pixelsToTwips(toNumber(rt, argumentAt(call, 0))), pixelsToTwips(toNumber(rt, argumentAt(call, 1)))};
    // A true third argument tests the clip's actual content at the stage point. Otherwise only its
    // stage bounding box is tested.
    if (toBoolean(rt, argumentAt(call, 2))) {
      hit = contentContains(self.player(), me, clipToStage(me), p);
    } else {
      hit = rectContains(boundsIn(me, nullptr), p);
    }
  } else if (call.args.size() == 1) {
    InstanceClip* other = clipArgument(self, argumentAt(call, 0));
    if (!other) return;
    // With one argument, the two clips' stage bounding boxes are tested for overlap.
    hit = rectsOverlap(boundsIn(me, nullptr), boundsIn(other->instance(), nullptr));
  } else {
    // With no arguments the result stays cleared.
    return;
  }
  call.result = ScriptValue::boolean(hit);
}

// Bounds in the space of another clip; a clip that shows nothing reports
// its registration point there.
void getBounds(NativeCallRecord& call, InstanceClip& self) {
  Instance& me = self.instance();
  // By default the bounds are given in the clip's own space.
  const Instance* space = &me;
  if (givenArgument(call, 0)) {
    InstanceClip* other = clipArgument(self, argumentAt(call, 0));
    if (!other) return;
    space = &other->instance();
  }
  Rect r = boundsIn(me, space);
  if (r.isEmpty()) {
    const Matrix toSpace = concatenate(clipToStage(me), stageToClip(*space));
    // The registration point (0, 0) is carried into the target space and reported as a rect of
    // that one point.
    r = rectFromPoint(transformPoint(toSpace, Point{0, 0}));
  }
  ScriptRuntime& rt = call.rt;
  ScriptObject* o = newObject(rt, Atom::intern("Object").get());
  if (!o) return;
  call.result = ScriptValue::object(o);  // holds it while it fills
  o->put(rt, Atom::intern("xMin").get(), ScriptValue::number(r.xmin / 20.0));
  o->put(rt, Atom::intern("xMax").get(), ScriptValue::number(r.xmax / 20.0));
  o->put(rt, Atom::intern("yMin").get(), ScriptValue::number(r.ymin / 20.0));
  o->put(rt, Atom::intern("yMax").get(), ScriptValue::number(r.ymax / 20.0));
}

// A movie's root counts the movie's bytes; other clips their sprite's.
int32_t bytesOf(InstanceClip& self, bool loaded) {
  const Instance& me = self.instance();
  int64_t present = 0, total = 0;
  // The loader's progress is used whenever it tracks this clip.
  if (self.player().loader().clipLoadProgress(me, present, total)) return int32_t(loaded ? present : total);
  // An instance without a character is treated as a sprite.
  const CharacterKind kind = me.character ? me.character->kind : CharacterKind::Sprite;
  if (kind == CharacterKind::LevelRoot || kind == CharacterKind::LoadedMovie) {
    Movie* movie = movieOf(me);
    if (!movie) return 0;
    return loaded ? movie->bytesPresent : movie->fileLength;
  }
  // A sprite reports its spriteListLength.
  return me.character ? me.character->spriteListLength : 0;
}

void setMask(NativeCallRecord& call, InstanceClip& self) {
  DisplayList& list = self.player().displayList();
  const ScriptValue& target = argumentAt(call, 0);
  // Null or undefined removes the clip's script mask and still answers true.
  if (target.isNullish()) {
    list.setScriptMask(self.instance(), nullptr);
    call.result = ScriptValue::boolean(true);
    return;
  }
  InstanceClip* mask = clipArgument(self, target);
  // An unresolved target, or the clip itself, answers false and changes nothing.
  if (!mask || mask == &self) {
    call.result = ScriptValue::boolean(false);
    return;
  }
  // A clip that served as mask or was masked before lets that link go.
  if (Instance* old = mask->instance().maskedByScript) list.setScriptMask(*old, nullptr);
  if (Instance* old = self.instance().maskedByScript) list.setScriptMask(*old, nullptr);
  list.setScriptMask(self.instance(), &mask->instance());
  call.result = ScriptValue::boolean(true);
}

void goTo(NativeCallRecord& call, InstanceClip& self, bool play) {
  // The resolved reference carries its own clip, which may not be `self`.
  FrameReference ref = resolveFrameReference(call.rt, self.scripts(), &self, argumentAt(call, 0));
  if (ref.valid()) ref.clip->gotoFrame(ref.frame, play);
}

void duplicateMovieClip(NativeCallRecord& call, InstanceClip& self) {
  ScriptRuntime& rt = call.rt;
  // Needs a name and a depth. The third argument is the init object.
  if (call.args.size() < 2) return;
  int32_t stored = 0;
  // Negative depths are refused at every version here.
  if (!storedDepthOf(rt, argumentAt(call, 1), true, stored)) return;
  InstanceClip* clip = duplicateClip(self, toText(rt, argumentAt(call, 0)), stored, argumentAt(call, 2));
  if (clip && rt.version() >= 6) call.result = ScriptValue::clip(clip);
}

void startDrag(NativeCallRecord& call, InstanceClip& self) {
  ScriptRuntime& rt = call.rt;
  DragRequest drag;
  drag.clip = &self;
  drag.lockCenter = toBoolean(rt, argumentAt(call, 0));
  // Constraints apply only when a second argument is given. Arguments 1 to 4 are then read as
  // integers.
  drag.constrained = givenArgument(call, 1);
  if (drag.constrained) {
    drag.x1 = toInteger(rt, argumentAt(call, 1));
    drag.y1 = toInteger(rt, argumentAt(call, 2));
    drag.x2 = toInteger(rt, argumentAt(call, 3));
    drag.y2 = toInteger(rt, argumentAt(call, 4));
  }
  self.scripts().startDrag(drag);
}

int32_t nextHighestDepth(InstanceClip& self) {
  // Starting at -1 makes an empty clip answer 0. For example, children at script depths 0 and 4
  // give 5, and children only at negative script depths give 0.
  int64_t highest = -1;
  for (const Instance* c = self.instance().firstChild; c; c = c->next) {
    if (c->depth >= kReservedDepth) continue;
    highest = std::max<int64_t>(highest, int64_t(c->depth) - kScriptDepthOffset);
  }
  return int32_t(std::max<int64_t>(0, highest + 1));
}

void instanceAtDepth(NativeCallRecord& call, InstanceClip& self) {
  int32_t stored = 0;
  // Negative script depths are allowed when looking up.
  if (call.args.empty() || !storedDepthOf(call.rt, argumentAt(call, 0), false, stored)) return;
  for (Instance* c = self.instance().firstChild; c; c = c->next) {
    if (c->depth != stored) continue;
    // A child at that depth that is not a clip leaves the result cleared and ends the search.
    if (InstanceClip* clip = InstanceClip::of(c)) call.result = ScriptValue::clip(clip);
    return;
  }
}

void qmvVersion(NativeCallRecord& call, InstanceClip& self) {
  Movie* movie = movieOf(self.instance());
  // Answers -1 until the movie's header has been read.
  const bool loaded = movie && movie->headerRead;
  call.result = ScriptValue::number(loaded ? movie->version : -1);
}

}  // namespace

InstanceClip* duplicateClip(InstanceClip& source, std::string_view name, int32_t storedDepth,
                            const ScriptValue& init) {
  Instance& from = source.instance();
  // Only sprites with a parent that are not level roots can be duplicated.
  if (!from.parent || isLevelRoot(from) || !from.character || from.character->kind != CharacterKind::Sprite) {
    return nullptr;
  }
  if (storedDepth < 0 || storedDepth >= kReservedDepth) return nullptr;
  const std::string text(name);
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasName | kPlaceHasMatrix | kPlaceHasColorTransform;
  record.character = from.character;
  record.depth = storedDepth;
  record.name = text.c_str();
  record.matrix = from.matrix;
  record.colorTransform = from.colorTransform;
  record.version = from.character->movie ? from.character->movie->version : source.movieVersion();
  // The first clip-action block travels in the place record under the timeline's clip-event
  // version. The rest are appended to the new timeline after placement.
  const std::vector<ClipActionBlock> actions = from.timeline ? from.timeline->clipActions : std::vector<ClipActionBlock>();
  if (!actions.empty()) {
    record.flags |= kPlaceHasClipActions;
    record.clipActions = actions.front().data;
    record.clipActionsLength = actions.front().length;
    record.version = from.timeline->clipEventVersion;
  }
  InstanceClip* clip = placeScripted(source.player(), *from.parent, record, init);
  if (clip && clip->instance().timeline) {
    // Starts at 1 because the first block already went in through the record.
    for (size_t i = 1; i < actions.size(); ++i) clip->instance().timeline->clipActions.push_back(actions[i]);
  }
  return clip;
}

InstanceClip* createEmptyClip(InstanceClip& parent, std::string_view name, const ScriptValue& depth) {
  Movie* movie = movieOf(parent.instance());
  Character* c = movie ? emptySprite(*movie) : nullptr;
  int32_t stored = 0;
  if (!c || !storedDepthOf(parent.runtime(), depth, true, stored)) return nullptr;
  const std::string named(name);
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasName;
  record.character = c;
  record.depth = stored;
  record.name = named.c_str();
  record.version = movie->version;
  // An empty clip gets no init object.
  return placeScripted(parent.player(), parent.instance(), record, ScriptValue());
}

bool removeClip(InstanceClip& clip) {
  Instance& i = clip.instance();
  // Only stored depths from kScriptDepthOffset up to below kEndRemovableDepth can be removed.
  if (!i.parent || i.depth < kScriptDepthOffset || i.depth >= kEndRemovableDepth) return false;
  clip.player().displayList().remove(*i.parent, i.depth);
  return true;
}

// Here `depth` is taken as a stored depth, with no script offset added.
void InstanceClip::duplicate(std::string_view name, int32_t depth) { duplicateClip(*this, name, depth, ScriptValue()); }

void InstanceClip::remove() { removeClip(*this); }

void clipNatives(NativeCallRecord& call) {
  InstanceClip* self = InstanceClip::of(call.thisValue.asClip());
  call.result.clear();
  if (!self) return;
  ScriptRuntime& rt = call.rt;
  Instance& me = self->instance();
  switch (call.method) {
    case 0: attachMovie(call, *self); return;
    case 1: swapDepths(call, *self); return;
    case 2: convertPoint(call, clipToStage(me)); return;
    case 3: convertPoint(call, stageToClip(me)); return;
    case 4: hitTest(call, *self); return;
    case 5: getBounds(call, *self); return;
    case 6: call.result = ScriptValue::number(bytesOf(*self, false)); return;
    case 7: call.result = ScriptValue::number(bytesOf(*self, true)); return;
    case 8:   // attachAudio: played by network audio, which clips do not carry yet
    case 9: return;  // attachVideo: video displays implement their own
    // Converts the stored depth back to the script scale.
    case 10: call.result = ScriptValue::number(double(me.depth) - kScriptDepthOffset); return;
    case 11: setMask(call, *self); return;
    case 12: self->play(); return;
    case 13: self->stop(); return;
    case 14: self->gotoFrame(self->currentFrame() + 1, false); return;
    case 15:
      // Stops at frame 0 rather than moving below it.
      if (self->currentFrame() > 0) self->gotoFrame(self->currentFrame() - 1, false);
      return;
    case 16: goTo(call, *self, true); return;
    case 17: goTo(call, *self, false); return;
    case 18: duplicateMovieClip(call, *self); return;
    case 19: removeClip(*self); return;
    case 20: startDrag(call, *self); return;
    case 21: self->scripts().endDrag(); return;
    case 22: call.result = ScriptValue::number(nextHighestDepth(*self)); return;
    case 23: instanceAtDepth(call, *self); return;
    case 24: qmvVersion(call, *self); return;
    case 200:
      // A negative tabIndex means unset, and the result stays cleared.
      if (me.tabIndex >= 0) call.result = ScriptValue::number(me.tabIndex);
      return;
    // Null or undefined unsets the index with -1.
    case 201: me.tabIndex = argumentAt(call, 0).isNullish() ? -1 : toInteger(rt, argumentAt(call, 0)); return;
    case 300: call.result = ScriptValue::boolean(self->lockroot()); return;
    case 301: self->setLockroot(toBoolean(rt, argumentAt(call, 0))); return;
    default: return;
  }
}

}  // namespace lumora
