/*
 * Runs the Sound native methods: soundNatives picks a helper by method number, and each helper
 * works on the SoundRecord that the constructor (method 16) attached to the object. A record
 * either names an exported sound by character id (attachSound) or, after loadSound, holds
 * kLoadedSoundId and later a LoadedSound that a SoundLoad delivers once the loader finishes.
 * Playing sounds share a SoundObjectState with the sound service; loadSound swaps in a fresh one
 * and marks the old one abandoned. The target string is resolved again on every call, so a target
 * that names nothing makes most calls do nothing.
 */
#include "bindings/sound_natives.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "format/id3_tags.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "bindings/script_embedder.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "sound/sound_service.h"

namespace lumora {
namespace {

// loadSound stores this in attachedId so that start's `attachedId < 0` check passes; attachedSound
// ignores it because loadClip is then set.
constexpr int kLoadedSoundId = 1;

// Declared early so SoundRecord can hold a shared_ptr to a load before the class is defined.
class SoundLoad;

// The record every Sound object carries.
class SoundRecord final : public NativeData {
 public:
  // Each record starts with its own state; loadSound later replaces it.
  SoundRecord() : state(std::make_shared<SoundObjectState>()) {}
  ~SoundRecord() override;

  // Absent when the constructor got no argument, undefined or null; the object then uses the
  // movie-wide transform and level 0.
  std::optional<std::string> target;
  // -1 means nothing is attached, and start returns at once.
  int32_t attachedId = -1;  // kLoadedSoundId for a loaded sound
  Movie* attachedMovie = nullptr;  // whose dictionary holds it (getters run without a clip)
  // attachedSound uses attachedMovie only when the loader still knows that pointer and its serial
  // still equals this one.
  uint64_t attachedSerial = 0;     // ... while the player still has that movie
  std::shared_ptr<SoundObjectState> state;
  bool loadClip = false;   // loadSound was called: the attached sound is what it brings
  bool streaming = false;  // ... and it plays as a stream
  std::shared_ptr<const LoadedSound> loaded;
  std::shared_ptr<SoundLoad> load;
  Id3Fields id3;
  bool id3Ready = false;
};

// A loadSound in progress: the loader reports to it, and it to the object.
class SoundLoad final : public DataLoadOwner {
 public:
  // The hold keeps the object alive while the load is in flight; detach releases it.
  SoundLoad(ScriptRuntime& rt, Player& player, ScriptObject* object, SoundRecord* record)
      : rt_(&rt), player_(&player), object_(object), record_(record) {
    object_->hold();
  }
  ~SoundLoad() override { detach(); }
  // Safe to call twice: after the first call object_ is null, so unhold runs once, and loadEnded
  // returns early from then on.
  void detach() {
    if (object_) object_->unhold();
    object_ = nullptr;
    record_ = nullptr;
  }
  void bytesTotal(int64_t total) override { total_ = total; }
  void bytesLoaded(int64_t loaded) override { loaded_ = loaded; }
  void loadEnded(const std::vector<uint8_t>& bytes, bool success) override;

  // A negative count, or one above a known total, reports the total instead (0 when the total is
  // unknown): total 1000 and loaded 1200 give 1000, total -1 and loaded -5 give 0.
  int64_t loaded() const { return loaded_ < 0 || (total_ >= 0 && loaded_ > total_) ? std::max<int64_t>(0, total_) : loaded_; }
  int64_t total() const { return total_; }

 private:
  ScriptRuntime* rt_;
  Player* player_;
  ScriptObject* object_;
  SoundRecord* record_;
  int64_t loaded_ = 0;
  int64_t total_ = -1;
};

// The state is shared and may outlive the record, so clearing object and setting abandoned tells
// its other holders the object is gone; detaching the load makes a later loadEnded return without
// touching this record.
SoundRecord::~SoundRecord() {
  state->object = nullptr;
  state->abandoned = true;  // a loaded sound stops with its object
  if (load) load->detach();
}

SoundRecord* recordOf(ScriptObject* self) {
  // The kind check guards the static_cast; any other object yields null, and soundNatives then
  // does nothing.
  if (!self || self->kind() != kSoundObject) return nullptr;
  return static_cast<SoundRecord*>(self->native());
}

void callEvent(ScriptRuntime& rt, ScriptObject* object, const char* name, std::span<const ScriptValue> args) {
  ScriptValue ignored;
  // The hold keeps the object alive even if a handler drops the last reference to it; the
  // handler's return value is discarded.
  ObjectHold keep(object);
  callMethod(rt, ScriptValue::object(object), Atom::intern(name).get(), args, ignored);
}

// A streaming load plays without a call to start. Until loads hand their
// bytes over as they arrive, it starts once the whole file is here, from
// level 0's root.
void startStreamWhenLoadedStandIn(ScriptRuntime& rt, Player& player, SoundRecord& r);

void SoundLoad::loadEnded(const std::vector<uint8_t>& bytes, bool success) {
  // A load detached by the record's destructor or by a newer loadSound ignores its result.
  if (!record_ || !object_) return;
  // Copied to locals because detach below clears the members, while the events still need them.
  ScriptObject* object = object_;
  SoundRecord* record = record_;
  ObjectHold keep(object);
  // Bytes the sound service cannot decode turn a finished download into onLoad(false).
  std::shared_ptr<const LoadedSound> sound = success ? embedderOf(*rt_).sounds().makeLoadedSound(bytes) : nullptr;
  if (!sound) success = false;
  if (success) {
    record->loaded = sound;
    const size_t v2 = id3v2Size(bytes.data(), bytes.size());
    // ID3v1 tags occupy the final 128 bytes; the v2 size comes from the header at the start.
    if (bytes.size() >= 128) readId3v1(bytes.data() + bytes.size() - 128, 128, record->id3);
    if (v2) readId3v2(bytes.data(), v2, record->id3);
    record->id3Ready = true;
    if (record->streaming) startStreamWhenLoadedStandIn(*rt_, *player_, *record);
  }
  // After the load both counts equal the byte count, even on failure, so getBytesLoaded and
  // getBytesTotal agree through r.load.
  loaded_ = total_ = int64_t(bytes.size());
  ScriptRuntime& rt = *rt_;
  // Detaching releases the constructor's hold before the handlers run; the local ObjectHold keeps
  // the object alive until both events are done.
  detach();
  // onID3 comes before onLoad, and only when some tag was found.
  if (success && !record->id3.empty()) callEvent(rt, object, "onID3", {});
  const ScriptValue ok = ScriptValue::boolean(success);
  callEvent(rt, object, "onLoad", std::span<const ScriptValue>(&ok, 1));
}

// The clip a Sound object is bound to; null without a target or when the
// target names nothing (`named` tells which).
Instance* targetInstance(NativeCallRecord& call, const SoundRecord& r, bool& named) {
  // named stays true even when resolution fails, which lets callers tell "no target" from "target
  // not found". Without a calling clip, as in handlers the player calls, a named target resolves
  // to nothing.
  named = r.target.has_value();
  if (!named) return nullptr;
  InstanceClip* from = InstanceClip::of(call.target);
  if (!from) return nullptr;
  InstanceClip* clip = InstanceClip::of(from->scripts().resolveTarget(from, *r.target));
  return clip ? &clip->instance() : nullptr;
}

// Handlers the player calls (onLoad, onSoundComplete) run without a clip:
// the player is then the one whose scripts run.
Player* playerOf(NativeCallRecord& call) {
  if (InstanceClip* from = InstanceClip::of(call.target)) return &from->player();
  PlayerScripts* scripts = embedderOf(call.rt).scripts();
  return scripts ? &scripts->player() : nullptr;
}

// The transform methods 0-5 read and write; null does nothing.
SoundTransform* transformOf(NativeCallRecord& call, const SoundRecord& r) {
  // Three outcomes: a found target gives its own transform, a named but missing target gives null
  // so methods 0-5 do nothing, and no target gives the movie-wide transform.
  bool named = false;
  Instance* target = targetInstance(call, r, named);
  if (target) return &target->soundTransform;
  if (named) return nullptr;
  return embedderOf(call.rt).sounds().movieTransform();
}

int32_t truncated(NativeCallRecord& call, const ScriptValue& v) { return toInteger(call.rt, v); }

// Inverts setPan: ll 60 gives 40, rr 70 gives -30, and both at 100 give 0; ll is checked first.
void getPan(NativeCallRecord& call, const SoundTransform& t) {
  int32_t pan = 0;
  if (t.ll != 100) pan = 100 - std::abs(t.ll);
  else if (t.rr != 100) pan = std::abs(t.rr) - 100;
  call.result = ScriptValue::number(pan);
}

void getTransform(NativeCallRecord& call, const SoundTransform& t) {
  // A fresh object on each call, so writing to it leaves the transform unchanged.
  ScriptObject* o = newObject(call.rt, names::object());
  if (!o) return;
  call.result = ScriptValue::object(o);
  const std::pair<const char*, int32_t> parts[] = {{"ll", t.ll}, {"lr", t.lr}, {"rr", t.rr}, {"rl", t.rl}};
  for (const auto& [name, value] : parts) o->put(call.rt, Atom::intern(name).get(), ScriptValue::number(value));
}

void setPan(NativeCallRecord& call, SoundTransform& t) {
  // Both cross terms are reset and only one side is lowered. Values are not clamped: 150 gives ll
  // -50, which getPan reads back as 50.
  const int32_t p = truncated(call, argumentAt(call, 0));
  t.ll = 100, t.lr = 0, t.rr = 100, t.rl = 0;
  if (p > 0) t.ll = 100 - p;
  if (p < 0) t.rr = 100 + p;
}

void setTransform(NativeCallRecord& call, SoundTransform& t) {
  ScriptObject* o = objectArgument(call, 0);
  // A non-object argument does nothing; members missing from the object keep their previous
  // values.
  if (!o) return;
  const std::pair<const char*, int32_t SoundTransform::*> parts[] = {
      {"ll", &SoundTransform::ll}, {"lr", &SoundTransform::lr}, {"rr", &SoundTransform::rr}, {"rl", &SoundTransform::rl}};
  for (const auto& [name, field] : parts) {
    ScriptValue v;
    if (o->get(call.rt, Atom::intern(name).get(), v, true)) t.*field = truncated(call, v);
  }
}

// The exported character of the target's movie, or of level 0's.
const Character* exportedSound(NativeCallRecord& call, Instance* target, const std::string& name) {
  // The movie is the target's timeline movie, else its character's movie, else level 0.
  Movie* movie = nullptr;
  if (target) movie = target->timeline && target->timeline->movie ? target->timeline->movie
                                                                    : (target->character ? target->character->movie : nullptr);
  Player* player = playerOf(call);
  if (!movie && player) movie = &player->level0();
  if (!movie) return nullptr;
  // The first export whose name matches decides: if it is not a sound, the result is null even if
  // a later export matches. An import is followed to its target first.
  for (const MovieExport& e : movie->exports) {
    if (!e.name || !sameInstanceName(e.name, name, call.rt.version())) continue;
    const Character* c = e.character;
    if (c && c->importTarget) c = c->importTarget;
    return c && c->kind == CharacterKind::Sound ? c : nullptr;
  }
  return nullptr;
}

const Character* attachedSound(NativeCallRecord& call, const SoundRecord& r, Instance* target) {
  // Loaded sounds have no character. The id is looked up in the target's timeline movie, else
  // level 0, and the result's kind is checked.
  if (r.attachedId < 0 || r.loadClip) return nullptr;
  Player* player = playerOf(call);
  Movie* movie = target && target->timeline ? target->timeline->movie : (player ? &player->level0() : nullptr);
  // A movie released since the sound was attached has nothing to give.
  if (!movie && player && player->loader().knows(r.attachedMovie) && r.attachedMovie->serial == r.attachedSerial)
    movie = r.attachedMovie;
  const Character* c = movie ? movie->dictionary.find(uint16_t(r.attachedId)) : nullptr;
  return c && c->kind == CharacterKind::Sound ? c : nullptr;
}

void defineAccessors(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  // Adds id3 and duration as getter properties backed by methods 32 and 9; this runs again on each
  // attachSound or loadSound.
  const std::pair<const char*, int> getters[] = {{"id3", 32}, {"duration", 9}};
  for (const auto& [name, method] : getters) {
    ScriptObject* getter = makeNativeFunction(rt, soundNatives, kSoundNativeClass, method);
    if (getter) self->addProperty(rt, Atom::intern(name).get(), ScriptValue::object(getter), ScriptValue::null());
  }
}

void attachSound(NativeCallRecord& call, ScriptObject* self, SoundRecord& r) {
  bool named = false;
  Instance* target = targetInstance(call, r, named);
  // A named target that is missing refuses, and so does an unknown export name; both leave the
  // previous attachment in place.
  if (named && !target) return;
  const Character* c = exportedSound(call, target, toText(call.rt, argumentAt(call, 0)));
  if (!c) return;
  r.attachedId = c->id;
  r.attachedMovie = c->movie;
  r.attachedSerial = c->movie ? c->movie->serial : 0;
  // Switching to an exported sound drops any loaded sound, but tags from an earlier loadSound are
  // kept and announced again below.
  r.loadClip = r.streaming = false;
  r.loaded = nullptr;
  defineAccessors(call, self);
  if (r.id3Ready && !r.id3.empty()) callEvent(call.rt, self, "onID3", {});
}

// The instance a sound started by the object belongs to: the target, else
// level 0's root.
Instance* ownerInstance(NativeCallRecord& call, const SoundRecord& r, bool& refused) {
  bool named = false;
  Instance* target = targetInstance(call, r, named);
  // refused is set only for a named target that is missing; an unnamed one falls back to level 0's
  // root.
  refused = named && !target;
  if (target) return target;
  Player* player = playerOf(call);
  return player ? player->level0().root : nullptr;
}

// A streaming loaded sound seeks by its frames of one MPEG frame each: it
// goes to the frame after the one the offset falls in (frame 0 stays) and
// reports the position of that earlier frame.
void startStream(ScriptRuntime& rt, Instance& owner, SoundRecord& r, double seconds, int32_t loops) {
  if (!r.loaded || r.loaded->mpegFrames <= 0) return;
  const double interval = r.loaded->frameIntervalMs;
  // Worked example with a 25 ms interval: 1 second gives 40 - 1 = frame 39, so play starts at
  // frame 40 (1.0 s) and the position is set to 39 × 25 × 44.1 = 42998 samples. 0 seconds gives
  // -1, clamped to frame 0.
  const double wanted = std::trunc(seconds * 1000 / interval) - 1;
  const int32_t frame = int32_t(std::clamp(wanted, 0.0, double(r.loaded->mpegFrames - 1)));
  const int32_t playFrom = frame == 0 ? 0 : frame + 1;
  SoundService& sounds = embedderOf(rt).sounds();
  // Stops this object's earlier sounds so a restart does not overlap them.
  sounds.stopSoundsOf(*r.state);
  // When the clamp lands on the last frame, playFrom equals mpegFrames and nothing starts, but the
  // position is still set.
  if (playFrom < r.loaded->mpegFrames)
    sounds.startLoadedSound(owner, r.loaded, playFrom * interval / 1000, loops, r.state);
  // Positions are counted in 44.1 kHz samples, which is what getPosition divides by.
  r.state->position = int64_t(std::trunc(frame * interval * 44.1));
}

void startStreamWhenLoadedStandIn(ScriptRuntime& rt, Player& player, SoundRecord& r) {
  // Streams from 0 with no loops; nothing plays when level 0 has no root.
  if (Instance* root = player.level0().root) startStream(rt, *root, r, 0, 0);
}

void start(NativeCallRecord& call, SoundRecord& r) {
  if (r.attachedId < 0) return;
  bool refused = false;
  Instance* owner = ownerInstance(call, r, refused);
  if (refused || !owner) return;
  const double offset = numberArgument(call, 0, 0);
  const int32_t loops = int32_t(integerArgument(call, 1, 0));
  // A NaN offset starts from 0; the defaults are offset 0 and loops 0.
  const double seconds = std::isnan(offset) ? 0 : offset;
  // Three paths: a streaming loaded sound, a loaded event sound (nothing until the load ends), and
  // an exported sound found again by id.
  if (r.loadClip && r.streaming) {
    startStream(call.rt, *owner, r, seconds, loops);
    return;
  }
  if (r.loadClip) {
    if (!r.loaded) return;
    embedderOf(call.rt).sounds().startLoadedSound(*owner, r.loaded, seconds, loops, r.state);
    return;
  }
  bool named = false;
  if (const Character* c = attachedSound(call, r, targetInstance(call, r, named)))
    embedderOf(call.rt).sounds().startSound(*owner, *c, seconds, loops, r.state);
}

void stop(NativeCallRecord& call, SoundRecord& r) {
  const std::string name = textArgument(call, 0, "");
  // Any argument, even a non-string, counts as an export name; with no argument the name is null.
  const char* exportName = call.args.empty() ? nullptr : name.c_str();
  // A loaded sound stops only this object's own sounds and ignores the name.
  if (r.loadClip) {
    embedderOf(call.rt).sounds().stopSoundsOf(*r.state);
    return;
  }
  bool named = false;
  Instance* target = targetInstance(call, r, named);
  if (named && !target) return;
  if (target) {
    // Without a name, the target's stream stops as well as its sounds.
    if (!exportName) embedderOf(call.rt).sounds().stopStream(*target);
    embedderOf(call.rt).sounds().stopSounds(target, exportName);
    return;
  }
  Player* player = playerOf(call);
  SoundService& sounds = embedderOf(call.rt).sounds();
  // Without a target, a name stops those sounds under level 0's root, and no name stops every
  // sound.
  if (exportName) sounds.stopSounds(player ? player->level0().root : nullptr, exportName);
  else sounds.stopSounds(nullptr, nullptr);
}

double durationMs(NativeCallRecord& call, const SoundRecord& r) {
  // For an event sound, bits 2-3 of the format pick a left shift of 3 down to 0 before dividing by
  // 44.1 samples per ms: 22050 samples with those bits at 2 shift by 1, giving 44100 / 44.1 = 1000
  // ms. The result is -1 when nothing is attached, and getDuration then leaves undefined.
  if (r.loaded && r.streaming) return std::trunc(r.loaded->mpegFrames * r.loaded->frameIntervalMs);
  if (r.loaded) return std::trunc((int64_t(r.loaded->samples) << (3 - (r.loaded->format >> 2 & 3))) / 44.1 + 0.5);
  bool named = false;
  const Character* c = attachedSound(call, r, targetInstance(call, r, named));
  if (!c) return -1;
  return std::trunc(double(int64_t(c->sampleCount) << (3 - (c->soundFormat >> 2 & 3))) * (1 / 44.1) + 0.5);
}

void getDuration(NativeCallRecord& call, const SoundRecord& r) {
  const double ms = durationMs(call, r);
  if (ms >= 0) call.result = ScriptValue::number(ms);
}

void getPosition(NativeCallRecord& call, const SoundRecord& r) {
  // Samples become milliseconds, rounded; for a loaded sound the value is capped at its duration.
  double ms = std::trunc(double(r.state->position.load()) * (1 / 44.1) + 0.5);
  if (r.loaded) ms = std::min(ms, durationMs(call, r));
  call.result = ScriptValue::number(ms);
}

void loadSound(NativeCallRecord& call, ScriptObject* self, SoundRecord& r) {
  InstanceClip* from = InstanceClip::of(call.target);
  // Needs a calling clip and a URL argument; it streams only when a second argument converts to
  // true.
  if (!from || call.args.empty()) return;
  r.attachedId = kLoadedSoundId;
  r.loadClip = true;
  r.streaming = call.args.size() > 1 && toBoolean(call.rt, argumentAt(call, 1));
  embedderOf(call.rt).sounds().stopSoundsOf(*r.state);
  // The old state is abandoned and replaced, and the old load is detached, so the earlier sounds
  // and any late completion no longer reach this object.
  r.state->abandoned = true;
  r.state = std::make_shared<SoundObjectState>();
  r.state->object = self;
  r.loaded = nullptr;
  r.id3.clear();
  r.id3Ready = false;
  if (r.load) r.load->detach();
  defineAccessors(call, self);
  r.load = std::make_shared<SoundLoad>(call.rt, from->player(), self, &r);
  LoadRequest request;
  request.url = toText(call.rt, argumentAt(call, 0));
  request.kind = LoadKind::Sound;
  Instance& clip = from->instance();
  // Relative URLs are resolved from the calling clip's movie, else from level 0.
  request.from = clip.timeline && clip.timeline->movie ? clip.timeline->movie : &from->player().level0();
  request.dataOwner = r.load;
  from->player().loader().queueRequest(std::move(request));
}

// The id3 getter: the collected tags as a new object.
void id3(NativeCallRecord& call, const SoundRecord& r) {
  ScriptObject* o = newObject(call.rt, names::object());
  if (!o) return;
  call.result = ScriptValue::object(o);
  Id3Fields fields = r.id3;
  // With no loaded sound, tags are read from the attached character's embedded data, but only when
  // the upper bits of its format equal 2 and there are at least 128 bytes of it.
  if (!r.loaded) {
    bool named = false;
    const Character* c = attachedSound(call, r, targetInstance(call, r, named));
    if (c && c->movie && (c->soundFormat >> 4) == 2) {
      const uint8_t* data = c->movie->buffer + c->data;
      const size_t size = size_t(c->soundDataLength);
      fields.clear();
      if (size >= 128) readId3v1(data + size - 128, 128, fields);
      if (size >= 128) readId3v2(data, size, fields);
    }
  }
  // Each tag becomes a string member of the new object.
  for (const auto& [name, value] : fields) o->put(call.rt, Atom::intern(name).get(), call.rt.text(value));
}

void construct(NativeCallRecord& call, ScriptObject* self) {
  if (!self) return;
  auto record = std::make_unique<SoundRecord>();
  record->state->object = self;
  const ScriptValue& t = argumentAt(call, 0);
  // The target is kept as text unless it is missing, undefined or null.
  if (!call.args.empty() && !t.isUndefined() && !t.isNull()) record->target = toText(call.rt, t);
  // The kind is set together with the native data, and recordOf checks it.
  self->setKind(kSoundObject);
  self->setNative(std::move(record));
}

}  // namespace

void soundNatives(NativeCallRecord& call) {
  ScriptObject* self = call.thisValue.asObject();
  // Cleared first, so a method that returns early gives undefined.
  call.result.clear();
  // Handled before recordOf because the object has no record until it is constructed.
  if (call.method == 16) {
    construct(call, self);
    return;
  }
  SoundRecord* r = recordOf(self);
  if (!r) return;
  if (call.method <= 5) {
    SoundTransform* t = transformOf(call, *r);
    if (!t) return;
    switch (call.method) {
      case 0: getPan(call, *t); return;
      case 1: getTransform(call, *t); return;
      case 2: call.result = ScriptValue::number(t->volume); return;
      case 3: setPan(call, *t); return;
      case 4: setTransform(call, *t); return;
      case 5: t->volume = truncated(call, argumentAt(call, 0)); return;
    }
  }
  switch (call.method) {
    case 6: stop(call, *r); return;
    case 7: attachSound(call, self, *r); return;
    case 8: start(call, *r); return;
    case 9: getDuration(call, *r); return;
    case 11: getPosition(call, *r); return;
    case 13: loadSound(call, self, *r); return;
    case 14:
      // Counts from the SoundLoad while or after loading, else the loaded data's size; attached
      // sounds give undefined.
      if (r->load || r->loaded) call.result = ScriptValue::number(double(r->load ? r->load->loaded() : int64_t(r->loaded->data.size())));
      return;
    case 15:
      // A known total from the load wins; with the total still unknown, the loaded data's size is
      // used.
      if (r->load && r->load->total() >= 0) call.result = ScriptValue::number(double(r->load->total()));
      else if (r->loaded) call.result = ScriptValue::number(double(r->loaded->data.size()));
      return;
    case 32: id3(call, *r); return;
    default: return;  // 10 setDuration and 12 setPosition do nothing
  }
}

}  // namespace lumora
