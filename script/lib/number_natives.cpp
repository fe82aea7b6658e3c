#include "script/lib/number_natives.h"

#include <cmath>

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/number_format.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// The wrapped number of `this`, or null when it is no Number wrapper.
const ScriptValue* wrappedNumber(const NativeCallRecord& call) {
  ScriptObject* self = call.thisValue.isObject() ? call.thisValue.asObject() : nullptr;
  if (!self || self->kind() != kNumberObject || !self->primitive().isNumber()) return nullptr;
  return &self->primitive();
}

// Bases 2 to 36 other than 10 write the value truncated to a 32-bit
// integer; anything else, or no radix, the ordinary number format.
std::string numberText(NativeCallRecord& call, double value) {
  if (!hasArgument(call, 0)) return formatNumber(value);
  double radix = std::trunc(toNumber(call.rt, call.args[0]));
  if (!(radix >= 2 && radix <= 36) || radix == 10) return formatNumber(value);
  return formatIntegerInRadix(toInteger(call.rt, ScriptValue::number(value)), static_cast<int>(radix));
}

void constructOrConvert(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  double value = numberArgument(call, 0, 0.0);
  if (!call.construct) {
    call.result = ScriptValue::number(value);
    return;
  }
  if (call.thisValue.isObject()) setWrapperValue(rt, call.thisValue.asObject(), ScriptValue::number(value));
}

}  // namespace

void numberNatives(NativeCallRecord& call) {
  if (call.method == 2) {
    constructOrConvert(call);
    return;
  }
  const ScriptValue* wrapped = wrappedNumber(call);
  if (!wrapped) return;
  const double value = wrapped->asNumber();
  switch (call.method) {
    case 0: call.result = ScriptValue::number(value); return;
    case 1: call.result = ScriptValue::string(ScriptString::ascii(numberText(call, value), call.rt.version())); return;
    default: return;
  }
}

}  // namespace lumora
