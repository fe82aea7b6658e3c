#include "script/lib/array_natives.h"

#include <algorithm>
#include <string>
#include <vector>

#include "script/vm/array_object.h"
#include "script/lib/array_sorter.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

std::vector<ScriptValue> elementsOf(ScriptRuntime& rt, ScriptObject* array) {
  std::vector<ScriptValue> out;
  const int32_t n = arrayLength(rt, array);
  for (int32_t i = 0; i < n && !rt.aborted(); ++i) out.push_back(arrayElement(rt, array, i));
  return out;
}

// Slice clamping against len: negative positions count from the end.
int32_t clampPosition(int64_t position, int32_t len) {
  if (position < 0) {
    position += len;
    if (position <= 0) return 0;
  }
  return position > len ? len : int32_t(position);
}

void construct(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  ScriptValue keep = call.construct ? call.thisValue : newArray(rt);
  ScriptObject* self = keep.asObject();
  if (!keep.isObject()) return;
  if (call.construct) makeArrayObject(rt, self);
  if (call.args.size() == 1 && call.args[0].isNumber()) {
    setArrayLength(rt, self, toInteger(rt, call.args[0]));
  } else {
    for (const ScriptValue& v : call.args) appendArrayElement(rt, self, v);
  }
  if (!call.construct) call.result = keep;
}

ScriptValue pop(ScriptRuntime& rt, ScriptObject* self) {
  const int32_t n = arrayLength(rt, self);
  if (n <= 0) return ScriptValue();
  ScriptValue last = arrayElement(rt, self, n - 1);
  setArrayLength(rt, self, n - 1);
  return last;
}

ScriptValue shift(ScriptRuntime& rt, ScriptObject* self) {
  const int32_t n = arrayLength(rt, self);
  if (n <= 0) return ScriptValue();
  ScriptValue first = arrayElement(rt, self, 0);
  for (int32_t i = 1; i < n; ++i) setArrayElement(rt, self, i - 1, arrayElement(rt, self, i));
  setArrayLength(rt, self, n - 1);
  return first;
}

ScriptValue unshift(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  const int32_t n = arrayLength(rt, self);
  const int32_t count = int32_t(call.args.size());
  for (int32_t i = n - 1; i >= 0; --i) setArrayElement(rt, self, i + count, arrayElement(rt, self, i));
  for (int32_t i = 0; i < count; ++i) setArrayElement(rt, self, i, call.args[size_t(i)]);
  setArrayLength(rt, self, n + count);
  return ScriptValue::number(double(n + count));
}

ScriptValue concat(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  std::vector<ScriptValue> all = elementsOf(rt, self);
  for (const ScriptValue& v : call.args) {
    if (isArray(v)) {
      std::vector<ScriptValue> more = elementsOf(rt, v.asObject());
      all.insert(all.end(), more.begin(), more.end());
    } else {
      all.push_back(v);
    }
  }
  return makeArray(rt, all);
}

ScriptValue slice(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  const int32_t n = arrayLength(rt, self);
  int32_t start = clampPosition(integerArgument(call, 0, 0), n);
  int32_t end = clampPosition(integerArgument(call, 1, n), n);
  if (end < start) end = start;
  std::vector<ScriptValue> part;
  for (int32_t i = start; i < end; ++i) part.push_back(arrayElement(rt, self, i));
  return makeArray(rt, part);
}

// The arrays whose join is running: an array that holds itself, directly or
// through other arrays, would otherwise join itself until the stack runs
// out. Its nested occurrence joins as the empty string.
std::vector<ScriptObject*>& joinsRunning() {
  static std::vector<ScriptObject*> running;
  return running;
}

ScriptValue join(ScriptRuntime& rt, ScriptObject* self, const std::string& separator) {
  auto& running = joinsRunning();
  if (std::find(running.begin(), running.end(), self) != running.end()) return rt.text("");
  running.push_back(self);
  std::string text;
  const int32_t n = arrayLength(rt, self);
  for (int32_t i = 0; i < n && !rt.aborted(); ++i) {
    if (i > 0) text += separator;
    text += toText(rt, arrayElement(rt, self, i));
  }
  running.pop_back();
  return ScriptValue::string(ScriptString::make(text, rt.version()));
}

ScriptValue splice(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  if (call.args.empty() || call.args[0].isUndefined()) return ScriptValue();
  const int32_t n = arrayLength(rt, self);
  const int32_t start = clampPosition(toInteger(rt, call.args[0]), n);
  int32_t count = n - start;
  if (call.args.size() > 1) {
    if (call.args[1].isUndefined()) return ScriptValue();
    const int32_t asked = toInteger(rt, call.args[1]);
    if (asked < 0) return ScriptValue();
    count = std::min(asked, n - start);
  }
  std::vector<ScriptValue> kept, removed;
  for (int32_t i = 0; i < start; ++i) kept.push_back(arrayElement(rt, self, i));
  for (size_t k = 2; k < call.args.size(); ++k) kept.push_back(call.args[k]);
  for (int32_t i = start; i < start + count; ++i) removed.push_back(arrayElement(rt, self, i));
  for (int32_t i = start + count; i < n; ++i) kept.push_back(arrayElement(rt, self, i));
  ScriptValue result = makeArray(rt, removed);
  if (result.isUndefined()) return result;
  setArrayLength(rt, self, 0);
  for (ScriptValue& v : kept) appendArrayElement(rt, self, std::move(v));
  return result;
}

int32_t flagsArgument(NativeCallRecord& call, size_t i) {
  return i < call.args.size() && call.args[i].isNumber() ? toInteger(call.rt, call.args[i]) : 0;
}

ScriptValue sort(NativeCallRecord& call, ScriptObject* self) {
  ArraySortRequest request;
  if (!call.args.empty()) {
    const ScriptValue& first = call.args[0];
    if (first.isObject()) {
      request.compareFunction = first;
      request.flags = flagsArgument(call, 1);
    } else if (first.isNumber()) {
      request.flags = toInteger(call.rt, first);
    } else {
      return ScriptValue();
    }
  }
  return ArraySorter(call.rt, call.target, std::move(request)).sort(self);
}

ScriptValue sortOn(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  if (call.args.empty()) return ScriptValue();
  ArraySortRequest request;
  request.sortOn = true;
  request.flags = flagsArgument(call, 1);
  if (isArray(call.args[0])) {
    for (const ScriptValue& name : elementsOf(rt, call.args[0].asObject())) request.fields.push_back(toKey(rt, name));
  } else {
    request.fields.push_back(toKey(rt, call.args[0]));
  }
  return ArraySorter(rt, call.target, std::move(request)).sort(self);
}

ScriptValue reverse(ScriptRuntime& rt, ScriptObject* self) {
  const int32_t n = arrayLength(rt, self);
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    ScriptValue a = arrayElement(rt, self, i);
    setArrayElement(rt, self, i, arrayElement(rt, self, j));
    setArrayElement(rt, self, j, std::move(a));
  }
  return ScriptValue::object(self);
}

}  // namespace

void arrayNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  if (call.method == kArrayConstructor) return construct(call);
  ScriptObject* self = call.thisValue.objectOrClipObject();
  if (!self) return;
  ObjectHold keep(self);
  switch (call.method) {
    case kArrayPush:
      for (const ScriptValue& v : call.args) appendArrayElement(rt, self, v);
      call.result = ScriptValue::number(double(arrayLength(rt, self)));
      return;
    case kArrayPop: call.result = pop(rt, self); return;
    case kArrayConcat: call.result = concat(call, self); return;
    case kArrayShift: call.result = shift(rt, self); return;
    case kArrayUnshift: call.result = unshift(call, self); return;
    case kArraySlice: call.result = slice(call, self); return;
    case kArrayJoin: call.result = join(rt, self, textArgument(call, 0, ",")); return;
    case kArraySplice: call.result = splice(call, self); return;
    case kArrayToString: call.result = join(rt, self, ","); return;
    case kArraySort: call.result = sort(call, self); return;
    case kArrayReverse: call.result = reverse(rt, self); return;
    case kArraySortOn: call.result = sortOn(call, self); return;
    default: return;
  }
}

}  // namespace lumora
