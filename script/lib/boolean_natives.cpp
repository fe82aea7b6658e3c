/*
 * Dispatches the Boolean natives by method number. Method 2 constructs or converts. The prototype
 * methods first fetch the boolean held by a wrapper `this`, and leave the result unset when there
 * is none.
 */
#include "script/lib/boolean_natives.h"

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// The wrapped truth value of `this`, or null when it is no Boolean wrapper.
const ScriptValue* wrappedBoolean(const NativeCallRecord& call) {
  ScriptObject* self = call.thisValue.isObject() ? call.thisValue.asObject() : nullptr;
  // A wrapper whose primitive is not a boolean is refused too, so asBoolean below only ever sees a
  // boolean value.
  if (!self || self->kind() != kBooleanObject || !self->primitive().isBoolean()) return nullptr;
  return &self->primitive();
}

void constructOrConvert(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  if (!call.construct) {
    if (hasArgument(call, 0)) call.result = ScriptValue::boolean(toBoolean(rt, call.args[0]));
    return;
  }
  // new Boolean() with no argument wraps false, while the plain call without one leaves the result
  // undefined.
  bool value = hasArgument(call, 0) && toBoolean(rt, call.args[0]);
  if (call.thisValue.isObject()) setWrapperValue(rt, call.thisValue.asObject(), ScriptValue::boolean(value));
}

}  // namespace

void booleanNatives(NativeCallRecord& call) {
  if (call.method == 2) {
    constructOrConvert(call);
    return;
  }
  const ScriptValue* wrapped = wrappedBoolean(call);
  if (!wrapped) return;
  switch (call.method) {
    case 0: call.result = ScriptValue::boolean(wrapped->asBoolean()); return;
    case 1: call.result = call.rt.text(wrapped->asBoolean() ? "true" : "false"); return;
    default: return;
  }
}

}  // namespace lumora
