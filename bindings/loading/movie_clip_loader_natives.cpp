#include "bindings/loading/movie_clip_loader_natives.h"

#include <cmath>
#include <string>

#include "bindings/script_embedder.h"
#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/native_arguments.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/script_string.h"

namespace lumora {
namespace {

Atom* listenersName() {
  static AtomRef name = Atom::intern("_listeners");
  return name.get();
}

// The constructor: `this` becomes a loader whose own, hidden and
// undeletable `_listeners` lists the loader itself, so it hears its own
// notices.
void construct(NativeCallRecord& call, ScriptObject* self) {
  if (!self) return;
  self->setKind(kMovieClipLoaderObject);
  ScriptValue me = ScriptValue::object(self);
  ScriptValue listeners = makeArray(call.rt, std::span<const ScriptValue>(&me, 1));
  self->define(call.rt, listenersName(), listeners, kDontEnum | kDontDelete);
}

// A target as the player names it: a clip by its path, a number as the
// level of that number, a string as it stands; false for anything else.
bool targetText(NativeCallRecord& call, const ScriptValue& target, std::string& out) {
  if (MovieClip* clip = target.asClip()) {
    out = clip->dotPath();
    return true;
  }
  if (target.isNumber()) {
    out = "_level" + std::to_string(toInteger(call.rt, target));
    return true;
  }
  if (target.isString()) {
    out = toText(call.rt, target);
    return true;
  }
  return false;
}

// 1. Fewer than two arguments: undefined. 2. A URL that is not a string or
// a target that names nothing: false. 3. Otherwise the load is queued.
void loadClip(NativeCallRecord& call, ScriptObject* self) {
  if (call.args.size() < 2) return;
  std::string target;
  if (!argumentAt(call, 0).isString() || !targetText(call, argumentAt(call, 1), target)) {
    call.result = ScriptValue::boolean(false);
    return;
  }
  const std::string url = toText(call.rt, argumentAt(call, 0));
  ClipLoadService& loads = embedderOf(call.rt).clipLoads();
  call.result = ScriptValue::boolean(loads.loadClip(call.rt, call.target, url, target, self));
}

// An object with the clip's byte counts (-1 read as 0) when the clip is
// found; undefined without a target of a usable kind.
void getProgress(NativeCallRecord& call) {
  std::string target;
  if (call.args.empty() || !targetText(call, argumentAt(call, 0), target)) return;
  ScriptObject* progress = newObject(call.rt, names::object());
  if (!progress) return;
  call.result = ScriptValue::object(progress);
  ClipLoadService& loads = embedderOf(call.rt).clipLoads();
  MovieClip* clip = loads.findClip(call.target, target);
  if (!clip) return;
  double loaded = -1, total = -1;
  loads.bytesOf(clip, loaded, total);
  static AtomRef loadedName = Atom::intern("bytesLoaded");
  static AtomRef totalName = Atom::intern("bytesTotal");
  progress->put(call.rt, loadedName.get(), ScriptValue::number(loaded < 0 ? 0 : loaded));
  progress->put(call.rt, totalName.get(), ScriptValue::number(total < 0 ? 0 : total));
}

void unloadClip(NativeCallRecord& call) {
  if (call.args.empty()) return;
  std::string target;
  const bool queued =
      targetText(call, argumentAt(call, 0), target) && embedderOf(call.rt).clipLoads().unloadClip(call.target, target);
  call.result = ScriptValue::boolean(queued);
}

}  // namespace

void movieClipLoaderNatives(NativeCallRecord& call) {
  ScriptObject* self = call.thisValue.asObject();
  call.result.clear();
  if (call.method == 0) {
    construct(call, self);
    return;
  }
  // Every method works only on a loader the constructor made.
  if (!self || self->kind() != kMovieClipLoaderObject) return;
  switch (call.method) {
    case 100: loadClip(call, self); return;
    case 101: getProgress(call); return;
    case 102: unloadClip(call); return;
    default: return;
  }
}

}  // namespace lumora
