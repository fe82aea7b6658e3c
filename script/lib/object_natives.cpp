/*
 * Implements the Object.prototype, Function.prototype and broadcaster natives, chosen by method
 * number in objectNatives. `this` is read as an object or a clip's object, and methods that need
 * it give false when there is none. call and apply resolve their thisArg through thisArgument and
 * ask the host whether that object may be reached before calling the function held in `this`.
 * broadcastMessage reads _listeners from `this` and calls the named method on each listener, from
 * a copied list in version 7 and later and from the live array before.
 */
#include "script/lib/object_natives.h"

#include <vector>

#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

AtomRef nameArg(NativeCallRecord& call, size_t i) { return toKey(call.rt, argumentAt(call, i)); }

// call and apply: a missing, null or undefined thisArg means _global;
// numbers, booleans and strings are wrapped.
ScriptValue thisArgument(NativeCallRecord& call) {
  const ScriptValue& t = argumentAt(call, 0);
  if (t.isNullish()) return ScriptValue::object(call.rt.global());
  // A clip passes as itself rather than being converted with toObject.
  if (t.isClip()) return t;
  return ScriptValue::object(toObject(call.rt, t));
}

void broadcastMessage(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  static AtomRef listenersName = Atom::intern("_listeners");
  ScriptObject* listeners = self->get(rt, listenersName.get()).objectOrClipObject();
  if (!listeners) return;
  // Once _listeners is an object the result is true, even when the array is empty or every call
  // fails.
  call.result = ScriptValue::boolean(true);
  AtomRef method = nameArg(call, 0);
  std::span<const ScriptValue> rest = call.args.size() > 1 ? call.args.subspan(1) : std::span<const ScriptValue>();
  ObjectHold keep(listeners);
  ScriptValue ignored;
  if (rt.version() >= 7) {
    // Version 7 calls the listeners of a copy taken first.
    HeapCharge charge(rt.heap());
    for (const ScriptValue& listener : arrayValues(rt, listeners, charge))
      callMethod(rt, listener, method.get(), rest, ignored, call.target);
    return;
  }
  // Older movies walk the live array by index, seeing changes made by handlers.
  for (int32_t i = 0; i < toInteger(rt, listeners->get(rt, names::length())) && !rt.aborted(); ++i) {
    // The length is reread on each pass, so if the first handler splices itself out, the listener
    // that moves into index 0 is skipped; an abort ends the walk.
    ScriptValue listener = listeners->get(rt, Atom::fromInteger(i).get());
    callMethod(rt, listener, method.get(), rest, ignored, call.target);
  }
}

}  // namespace

void objectNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  ScriptObject* self = call.thisValue.objectOrClipObject();
  auto boolean = [&](bool b) { call.result = ScriptValue::boolean(b); };
  switch (call.method) {
    case 0:
      boolean(self && self->watch(rt, nameArg(call, 0).get(), argumentAt(call, 1), argumentAt(call, 2)));
      return;
    case 1: boolean(self && self->unwatch(rt, nameArg(call, 0).get())); return;
    case 2:
      boolean(self && self->addProperty(rt, nameArg(call, 0).get(), argumentAt(call, 1), argumentAt(call, 2)));
      return;
    // valueOf gives `this` back as given, without conversion.
    case 3: call.result = call.thisValue; return;
    case 4:
      // Only a function object reports [type Function]; a primitive or a missing `this` reports
      // [object Object].
      call.result = rt.text(self && self->isFunction() ? "[type Function]" : "[object Object]");
      return;
    case 5: boolean(self && self->hasOwnProperty(rt, nameArg(call, 0).get())); return;
    case 6: boolean(self && self->isPrototypeOf(rt, argumentAt(call, 0))); return;
    case 7: boolean(self && self->isPropertyEnumerable(rt, nameArg(call, 0).get())); return;
    case 8:
      // With fewer than two arguments the result is false and the host is not asked.
      boolean(call.args.size() >= 2 && rt.host().registerClass(call.target, call.args[0], call.args[1]));
      return;
    case 10: {
      ScriptValue self = thisArgument(call);
      // When the host refuses the object, nothing is called and the result stays as it was.
      if (!rt.host().mayReachObject(self.objectOrClipObject())) return;
      std::span<const ScriptValue> rest = call.args.size() > 1 ? call.args.subspan(1) : std::span<const ScriptValue>();
      // The function run is `this` of the native call; its first argument became the new this, and
      // the rest are passed on.
      callFunction(rt, call.thisValue, self, rest, call.result, call.target);
      return;
    }
    case 11: {
      ScriptValue self = thisArgument(call);
      if (!rt.host().mayReachObject(self.objectOrClipObject())) return;
      HeapCharge charge(rt.heap());
      // apply spreads the array-like second argument; if reading it aborts, the function is never
      // called.
      std::vector<ScriptValue> list = arrayValues(rt, objectArgument(call, 1), charge);
      if (rt.aborted()) return;
      callFunction(rt, call.thisValue, self, list, call.result, call.target);
      return;
    }
    case 12:
      // Without an object `this`, the result stays unset.
      if (self) broadcastMessage(call, self);
      return;
    default: return;
  }
}

}  // namespace lumora
