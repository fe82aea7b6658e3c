/*
 * Dispatches the SharedObject natives. Methods from 200 up are static calls that need no this
 * object; the rest act on the SharedObjectRecord behind this. Without a SharedObjects service on
 * the embedder, or with a this that carries no record, a call returns with its result cleared.
 */
#include "bindings/shared_object_natives.h"

#include <optional>
#include <string>

#include "bindings/script_embedder.h"
#include "bindings/shared_objects.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {

namespace {

// The place named by (name, [localPath]) for the calling movie.
std::optional<SharedObjectPlace> placeFor(NativeCallRecord& call, SharedObjects& objects, size_t first) {
  // No name argument gives no place; a missing or null local path means the movie's own path. A
  // call without a clip target uses the movie URL of the host's root clip.
  if (!hasArgument(call, first)) return std::nullopt;
  const std::string name = textArgument(call, first, "");
  std::optional<std::string> localPath;
  if (givenArgument(call, first + 1) && !argumentAt(call, first + 1).isNull())
    localPath = textArgument(call, first + 1, "");
  MovieClip* clip = call.target ? call.target : call.rt.host().rootClip();
  return sharedObjectPlace(objects.movieUrlOf(clip), name, localPath);
}

void staticCall(NativeCallRecord& call, SharedObjects& objects) {
  ScriptRuntime& rt = call.rt;
  switch (call.method) {
    case 202: {
      const std::optional<SharedObjectPlace> place = placeFor(call, objects, 0);
      call.result = place ? ScriptValue::object(objects.find(place->path)) : ScriptValue::null();
      return;
    }
    case 204: {
      ScriptObject* object = objectArgument(call, 0);
      const std::optional<SharedObjectPlace> place = placeFor(call, objects, 1);
      // Initialising needs an object argument and a valid place. Objects made here are never
      // privileged.
      const bool made = object && place && objects.initialise(rt, object, textArgument(call, 1, ""), *place, false);
      call.result = ScriptValue::boolean(made);
      return;
    }
    case 203: call.result = ScriptValue::null(); return;
    case 205: call.result = ScriptValue::boolean(false); return;
    case 206:
    case 207: {
      // Only a local-file context may delete or measure a domain's storage; otherwise the result
      // stays cleared.
      if (!rt.host().localFileContext(call.target)) return;
      const std::optional<std::string> folder = domainFolderOf(textArgument(call, 0, ""));
      if (call.method == 206) {
        // A URL naming no valid domain answers false for deleteAll and 0 for getDiskUsage.
        call.result = ScriptValue::boolean(folder && objects.deleteAll(*folder));
      } else {
        call.result = ScriptValue::number(folder ? double(objects.diskUsage(*folder)) : 0);
      }
      return;
    }
    default: return;
  }
}

}  // namespace

void sharedObjectNatives(NativeCallRecord& call) {
  call.result.clear();
  ScriptRuntime& rt = call.rt;
  SharedObjects* objects = rt.embedder() ? embedderOf(rt).sharedObjects() : nullptr;
  if (!objects) return;
  if (call.method >= 200) return staticCall(call, *objects);
  SharedObjectRecord* record = SharedObjectRecord::of(call.thisValue.asObject());
  if (!record) return;
  switch (call.method) {
    case 2: {
      // An absent minimum means 0. flush answers "pending" while the storage question is open,
      // else true for a written file and false for a refusal.
      const double minimum = givenArgument(call, 0) ? numberArgument(call, 0, 0) : 0;
      const FlushResult result = objects->flush(rt, *record, minimum);
      call.result = result == FlushResult::Pending ? rt.text("pending")
                                                   : ScriptValue::boolean(result == FlushResult::Written);
      return;
    }
    case 3:
      // close writes a persistent object without ever asking the user.
      if (record->persistent) objects->flush(rt, *record, 0, false);
      return;
    case 4: call.result = ScriptValue::number(double(objects->size(rt, *record))); return;
    case 6: objects->clear(rt, *record); return;
    default: return;  // server objects only
  }
}

}  // namespace lumora
