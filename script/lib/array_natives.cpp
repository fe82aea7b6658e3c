#include "script/lib/array_natives.h"

#include <algorithm>
#include <limits>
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

// Walks of a whole array check the time limit as they go, and the copies
// they make count against the script heap ceiling: a script sets `length`
// to anything, and one call must neither freeze the player nor ask the
// system for gigabytes. An array that holds few of its indexes costs what
// it holds, not its length.

// The elements [from, to) of `array`: only those it holds when that reads
// the same (heldElements), else every index. False when the time limit or
// the heap ceiling stopped the scripts; nothing has been changed then.
bool readElements(ScriptRuntime& rt, ScriptObject* array, int32_t from, int32_t to, std::vector<HeldElement>& out,
                  HeapCharge& charge) {
  out.clear();
  if (to <= from) return !rt.aborted();
  if (heldElements(rt, array, from, to, out)) return charge.take(out.size() * sizeof(HeldElement));
  if (!charge.take(size_t(to - from) * sizeof(HeldElement))) return false;
  out.reserve(size_t(to - from));
  for (int32_t i = from; i < to; ++i) {
    rt.runner().nativeProgress();
    if (rt.aborted()) return false;
    out.push_back({i, arrayElement(rt, array, i)});
  }
  return true;
}

// A new Array holding each element at its index, `length` long; indexes
// not among the elements stay holes.
ScriptValue makeHeldArray(ScriptRuntime& rt, const std::vector<HeldElement>& elements, int64_t length) {
  ScriptValue result = newArray(rt);
  ScriptObject* a = result.asObject();
  if (!a) return result;
  for (const HeldElement& e : elements) a->define(rt, Atom::fromInteger(e.index).get(), e.value, 0);
  setArrayLength(rt, a, int32_t(length));
  return result;
}

// Stores the elements into `self` in place of what it held: the length
// goes to 0 (an Array drops its elements), the elements go to their
// indexes, and the length becomes `length`.
void replaceElements(ScriptRuntime& rt, ScriptObject* self, const std::vector<HeldElement>& elements, int32_t length) {
  setArrayLength(rt, self, 0);
  for (const HeldElement& e : elements) setArrayElement(rt, self, e.index, e.value);
  setArrayLength(rt, self, length);
}

// Results longer than an array can be are refused like any other demand
// past the heap ceiling.
bool fitsArrayLength(ScriptRuntime& rt, int64_t length) {
  if (length <= std::numeric_limits<int32_t>::max()) return true;
  rt.stopAt(ScriptLimit::Memory);
  return false;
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
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> rest;
  ScriptValue first = arrayElement(rt, self, 0);
  if (!readElements(rt, self, 1, n, rest, charge)) return ScriptValue();
  for (HeldElement& e : rest) --e.index;
  replaceElements(rt, self, rest, n - 1);
  return first;
}

ScriptValue unshift(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  const int32_t n = std::max(arrayLength(rt, self), 0);
  const int32_t count = int32_t(call.args.size());
  if (!fitsArrayLength(rt, int64_t(n) + count)) return ScriptValue();
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> moved;
  if (!readElements(rt, self, 0, n, moved, charge)) return ScriptValue();
  for (HeldElement& e : moved) e.index += count;
  std::vector<HeldElement> all;
  all.reserve(size_t(count) + moved.size());
  for (int32_t i = 0; i < count; ++i) all.push_back({i, call.args[size_t(i)]});
  for (HeldElement& e : moved) all.push_back(std::move(e));
  replaceElements(rt, self, all, n + count);
  return ScriptValue::number(double(n + count));
}

ScriptValue concat(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> all, part;
  int64_t length = 0;
  auto addArray = [&](ScriptObject* array) {
    const int32_t n = std::max(arrayLength(rt, array), 0);
    if (!fitsArrayLength(rt, length + n) || !readElements(rt, array, 0, n, part, charge)) return false;
    if (!charge.take(part.size() * sizeof(HeldElement))) return false;
    for (HeldElement& e : part) all.push_back({int32_t(length + e.index), std::move(e.value)});
    length += n;
    return true;
  };
  if (!addArray(self)) return ScriptValue();
  for (const ScriptValue& v : call.args) {
    if (isArray(v)) {
      if (!addArray(v.asObject())) return ScriptValue();
    } else {
      if (!fitsArrayLength(rt, length + 1)) return ScriptValue();
      all.push_back({int32_t(length++), v});
    }
  }
  return makeHeldArray(rt, all, length);
}

ScriptValue slice(NativeCallRecord& call, ScriptObject* self) {
  ScriptRuntime& rt = call.rt;
  const int32_t n = arrayLength(rt, self);
  int32_t start = clampPosition(integerArgument(call, 0, 0), n);
  int32_t end = clampPosition(integerArgument(call, 1, n), n);
  if (end < start) end = start;
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> part;
  if (!readElements(rt, self, start, end, part, charge)) return ScriptValue();
  for (HeldElement& e : part) e.index -= start;
  return makeHeldArray(rt, part, end - start);
}

// The arrays whose join is running: an array that holds itself, directly or
// through other arrays, would otherwise join itself until the stack runs
// out. Its nested occurrence joins as the empty string.
std::vector<ScriptObject*>& joinsRunning() {
  static std::vector<ScriptObject*> running;
  return running;
}

// The joined text of `self`, or false when it would pass the string cap
// (the scripts are stopped) or the time limit stopped them.
bool joinText(ScriptRuntime& rt, ScriptObject* self, const std::string& separator, std::string& text) {
  const int32_t n = arrayLength(rt, self);
  const size_t cap = rt.limits().maxStringUnits;
  auto tooLong = [&] {
    rt.stopAt(ScriptLimit::StringLength);
    return false;
  };
  auto append = [&](const std::string& piece, int64_t times) {
    if (piece.empty() || times <= 0) return true;
    if (uint64_t(times) > (cap - std::min(cap, text.size())) / piece.size()) return tooLong();
    for (int64_t k = 0; k < times; ++k) {
      rt.runner().nativeProgress();
      text += piece;
    }
    return !rt.aborted();
  };
  if (n <= 0) return true;
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> held;
  if (heldElements(rt, self, 0, n, held)) {
    // Every missing index reads undefined: its text and the separators
    // between are counted before anything is built.
    const std::string missing = toText(rt, ScriptValue());
    const uint64_t gaps = uint64_t(n) - held.size();
    if ((uint64_t(n) - 1) * separator.size() + gaps * missing.size() > cap) return tooLong();
    int64_t next = 0;
    for (const HeldElement& e : held) {
      for (; next < e.index; ++next)
        if ((next > 0 && !append(separator, 1)) || !append(missing, 1)) return false;
      if (next > 0 && !append(separator, 1)) return false;
      if (!append(toText(rt, e.value), 1)) return false;
      next = e.index + 1;
    }
    for (; next < n; ++next)
      if ((next > 0 && !append(separator, 1)) || !append(missing, 1)) return false;
    return true;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && !append(separator, 1)) return false;
    rt.runner().nativeProgress();
    if (rt.aborted()) return false;
    const std::string piece = toText(rt, arrayElement(rt, self, i));
    if (!piece.empty() && !append(piece, 1)) return false;
  }
  return !rt.aborted();
}

ScriptValue join(ScriptRuntime& rt, ScriptObject* self, const std::string& separator) {
  auto& running = joinsRunning();
  if (std::find(running.begin(), running.end(), self) != running.end()) return rt.text("");
  running.push_back(self);
  std::string text;
  const bool joined = joinText(rt, self, separator, text);
  running.pop_back();
  if (!joined) return ScriptValue();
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
  const int32_t items = call.args.size() > 2 ? int32_t(call.args.size() - 2) : 0;
  if (!fitsArrayLength(rt, int64_t(n) - count + items)) return ScriptValue();
  // Everything is read before anything changes, so a stopped call leaves
  // the array as it was.
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> kept, removed, tail;
  if (!readElements(rt, self, 0, start, kept, charge) || !readElements(rt, self, start, start + count, removed, charge) ||
      !readElements(rt, self, start + count, n, tail, charge))
    return ScriptValue();
  for (HeldElement& e : removed) e.index -= start;
  ScriptValue result = makeHeldArray(rt, removed, count);
  if (result.isUndefined()) return result;
  for (int32_t k = 0; k < items; ++k) kept.push_back({start + k, call.args[size_t(k) + 2]});
  for (HeldElement& e : tail) kept.push_back({e.index - count + items, std::move(e.value)});
  replaceElements(rt, self, kept, n - count + items);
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
    HeapCharge charge(rt.heap());
    for (const ScriptValue& name : arrayValues(rt, call.args[0].asObject(), charge)) request.fields.push_back(toKey(rt, name));
    if (rt.aborted()) return ScriptValue();
  } else {
    request.fields.push_back(toKey(rt, call.args[0]));
  }
  return ArraySorter(rt, call.target, std::move(request)).sort(self);
}

ScriptValue reverse(ScriptRuntime& rt, ScriptObject* self) {
  const int32_t n = arrayLength(rt, self);
  HeapCharge charge(rt.heap());
  std::vector<HeldElement> elements;
  if (n <= 1 || !readElements(rt, self, 0, n, elements, charge)) return ScriptValue::object(self);
  for (HeldElement& e : elements) e.index = n - 1 - e.index;
  std::reverse(elements.begin(), elements.end());
  replaceElements(rt, self, elements, n);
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
      for (const ScriptValue& v : call.args) {
        rt.runner().nativeProgress();
        if (rt.aborted()) return;
        appendArrayElement(rt, self, v);
      }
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
