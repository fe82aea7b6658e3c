#include "script/lib/string_natives.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "script/lib/case_mapping.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/lib/string_split.h"

namespace lumora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Positions are computed in 64 bits so that start + length cannot overflow.
struct Range {
  int64_t start;
  int64_t end;
};

ScriptValue unitsValue(ScriptRuntime& rt, std::u16string units) {
  return ScriptValue::string(ScriptString::fromUnits(std::move(units), rt.version() < 6));
}

// Slice: negative positions count from the end; then an end before the
// start is moved up to it.
int64_t sliceBound(int64_t x, int64_t length) {
  if (x < 0) x = std::max<int64_t>(x + length, 0);
  return std::min(x, length);
}

Range sliceClamp(Range r, int64_t length) {
  r.start = sliceBound(r.start, length);
  r.end = std::max(sliceBound(r.end, length), r.start);
  return r;
}

// Substring: positions are held to the string and swapped when reversed,
// except that a start at or past the end gives the empty range.
Range substringClamp(Range r, int64_t length) {
  r.end = std::clamp<int64_t>(r.end, 0, length);
  r.start = std::max<int64_t>(r.start, 0);
  if (r.start >= length) return Range{0, 0};
  if (r.end < r.start) std::swap(r.start, r.end);
  return r;
}

ScriptValue unitsInRange(ScriptRuntime& rt, const std::u16string& s, Range r) {
  return unitsValue(rt, s.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start)));
}

void constructOrConvert(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  ScriptStringRef s = hasArgument(call, 0) ? toScriptString(rt, call.args[0]) : ScriptString::empty(rt.version());
  if (!call.construct) {
    call.result = ScriptValue::string(std::move(s));
    return;
  }
  if (call.thisValue.isObject()) setWrapperValue(rt, call.thisValue.asObject(), ScriptValue::string(std::move(s)));
}

// Version 6 and later: the units themselves. Before: the bytes of the
// codes, a code above 0xFF giving its high byte and then its low byte, read
// as code-page text. A zero ends the string either way.
void fromCharCode(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  const int version = rt.version();
  std::u16string units;
  std::string bytes;
  for (const ScriptValue& arg : call.args) {
    const auto code = static_cast<uint16_t>(toInteger(rt, arg));
    if (version >= 6) {
      units.push_back(static_cast<char16_t>(code));
    } else {
      if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    }
  }
  if (version >= 6) {
    units.resize(std::min(units.size(), units.find(u'\0')));
    call.result = ScriptValue::string(ScriptString::fromUnits(std::move(units), false));
  } else {
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    call.result = ScriptValue::string(ScriptString::make(bytes, version));
  }
}

void concat(NativeCallRecord& call, const ScriptString& s) {
  ScriptRuntime& rt = call.rt;
  std::u16string units = s.units();
  for (const ScriptValue& arg : call.args) {
    ScriptStringRef piece = toScriptString(rt, arg);
    // The same ceiling as the concatenation opcodes: a doubling loop would
    // exhaust memory long before the time limit stops it.
    if (units.size() + piece->length() > rt.limits().maxStringUnits) {
      rt.stopAt(ScriptLimit::StringLength);
      return;
    }
    if (units.size() + piece->length() >= kLongString) rt.runner().heavyProgress();
    units += piece->units();
  }
  call.result = unitsValue(rt, std::move(units));
}

// The start may be negative: the search then starts at the first unit.
double indexOf(NativeCallRecord& call, const std::u16string& s) {
  ScriptStringRef t = toScriptString(call.rt, call.args[0]);
  const int64_t from = std::max<int64_t>(givenIntegerArgument(call, 1, 0), 0);
  if (from > static_cast<int64_t>(s.size())) return -1;
  size_t at = s.find(t->units(), static_cast<size_t>(from));
  return at == std::u16string::npos ? -1 : static_cast<double>(at);
}

double lastIndexOf(NativeCallRecord& call, const std::u16string& s) {
  ScriptStringRef t = toScriptString(call.rt, call.args[0]);
  const int64_t from =
      givenIntegerArgument(call, 1, static_cast<int64_t>(s.size()) - static_cast<int64_t>(t->length()));
  if (from < 0) return -1;
  size_t at = s.rfind(t->units(), static_cast<size_t>(from));
  return at == std::u16string::npos ? -1 : static_cast<double>(at);
}

ScriptValue split(NativeCallRecord& call, const ScriptString& s) {
  ScriptRuntime& rt = call.rt;
  ScriptStringRef separator;
  if (givenArgument(call, 0)) separator = toScriptString(rt, call.args[0]);
  SplitRequest request;
  request.separator = separator.get();
  if (givenArgument(call, 1)) request.limit = toInteger(rt, call.args[1]);
  request.newMode = rt.version() >= 6;
  return splitString(rt, s, request);
}

ScriptValue charCodeAt(NativeCallRecord& call, const ScriptString& s) {
  const int64_t i = integerArgument(call, 0, 0);
  if (i < 0) return ScriptValue::number(kNaN);
  // Past the end a code-page string answers 0, the code of its terminator.
  if (i >= static_cast<int64_t>(s.length())) return ScriptValue::number(s.isCodePage() ? 0 : kNaN);
  return ScriptValue::number(s.units()[static_cast<size_t>(i)]);
}

ScriptValue charAt(NativeCallRecord& call, const ScriptString& s) {
  const int64_t i = integerArgument(call, 0, 0);
  if (i < 0 || i >= static_cast<int64_t>(s.length())) return unitsValue(call.rt, u"");
  return unitsValue(call.rt, s.units().substr(static_cast<size_t>(i), 1));
}

// substr: a negative start counts from the end (and stops at the first
// unit); the length defaults to the whole string.
Range substrRange(NativeCallRecord& call, int64_t length) {
  int64_t start = toInteger(call.rt, call.args[0]);
  if (start < 0) start = std::max<int64_t>(start + length, 0);
  return Range{start, start + givenIntegerArgument(call, 1, length)};
}

void prototypeMethod(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  // toString answers only for String wrappers among objects, and must not
  // ask another object's toString for its text.
  if (call.method == 2 && call.thisValue.isObject() && call.thisValue.asObject()->kind() != kStringObject) return;
  ScriptStringRef s = toScriptString(rt, call.thisValue);
  const std::u16string& units = s->units();
  const int64_t length = static_cast<int64_t>(units.size());
  const bool noArguments = call.args.empty();
  switch (call.method) {
    case 1:
    case 2: call.result = ScriptValue::string(s); return;
    case 3: call.result = unitsValue(rt, upperCased(units)); return;
    case 4: call.result = unitsValue(rt, lowerCased(units)); return;
    case 5: call.result = charAt(call, *s); return;
    case 6: call.result = charCodeAt(call, *s); return;
    case 7: concat(call, *s); return;
    case 8:
      if (!noArguments) call.result = ScriptValue::number(indexOf(call, units));
      return;
    case 9:
      if (!noArguments) call.result = ScriptValue::number(lastIndexOf(call, units));
      return;
    case 10:
      if (noArguments) return;
      call.result =
          unitsInRange(rt, units, sliceClamp({toInteger(rt, call.args[0]), givenIntegerArgument(call, 1, length)}, length));
      return;
    case 11:
      if (noArguments) return;
      call.result =
          unitsInRange(rt, units, substringClamp({toInteger(rt, call.args[0]), givenIntegerArgument(call, 1, length)}, length));
      return;
    case 12: call.result = split(call, *s); return;
    case 13:
      if (noArguments) return;
      call.result = unitsInRange(rt, units, sliceClamp(substrRange(call, length), length));
      return;
    default: return;
  }
}

}  // namespace

void stringNatives(NativeCallRecord& call) {
  switch (call.method) {
    case 0: constructOrConvert(call); return;
    case 14: fromCharCode(call); return;
    default:
      if (call.method >= 1 && call.method <= 13) prototypeMethod(call);
      return;
  }
}

}  // namespace lumora
