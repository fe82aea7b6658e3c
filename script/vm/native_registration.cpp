/*
 * Builds the engine's own native classes: registration primitives that turn class and method
 * numbers into native functions from the runtime's table, property attribute setting, installing a
 * comma-separated list of natives on an object, conversions with radix text, ASCII case mapping
 * and a few one-method classes. Most natives check call.method and their argument count and return
 * with the result untouched when these do not fit.
 */
#include "script/vm/native_registration.h"

#include <cmath>
#include <string>

#include "base/ascii_text.h"
#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/native_arguments.h"
#include "script/vm/native_class_table.h"
#include "script/vm/number_format.h"
#include "script/vm/property_record.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Splits a comma-separated list; empty names are kept as they come.
template <typename F>
void forEachName(std::string_view list, F&& f) {
  // Empty pieces are passed on: "a,,b" yields "a", "", "b", and an empty list yields one empty
  // name.
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    f(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

void registrationPrimitive(NativeCallRecord& call) {
  if (call.args.size() != 2) return;
  const int classNumber = toInteger(call.rt, call.args[0]);
  const int method = toInteger(call.rt, call.args[1]);
  // The constructor flag comes from the primitive's own function data, set by
  // makeRegistrationPrimitive; when the class is not in the table the result is left as it came.
  const bool constructor = call.function && call.function->function() && call.function->function()->constructor;
  if (ScriptObject* f = makeTableNative(call.rt, classNumber, method, constructor)) call.result = ScriptValue::object(f);
}

// The integer part of x in base 2 to 36, lower-case digits.
std::string radixText(double x, int radix) {
  // Non-finite input gives 0; otherwise the truncated value goes through toInt32. Example: -255.7
  // in radix 16 becomes -255, digits "ff", result "-ff".
  int64_t v = std::isfinite(x) ? static_cast<int64_t>(toInt32(std::trunc(x))) : 0;
  if (v == 0) return "0";
  const bool negative = v < 0;
  uint64_t u = negative ? uint64_t(-v) : uint64_t(v);
  std::string digits;
  while (u) {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % radix]);
    u /= radix;
  }
  return negative ? "-" + digits : digits;
}

// A wrapper's primitive value (what Function.prototype.call makes of a
// number or a string), else the value itself.
const ScriptValue& unwrapped(const ScriptValue& v) {
  if (!v.isObject()) return v;
  ScriptObject* o = v.asObject();
  const uint16_t kind = o->kind();
  // A wrapper whose primitive is still undefined is returned as the object itself.
  if ((kind == kNumberObject || kind == kStringObject || kind == kBooleanObject) && !o->primitive().isUndefined())
    return o->primitive();
  return v;
}

}  // namespace

// One line per class.
constexpr NativeClass kEngineClasses[] = {
    kSetPropFlagsNatives,      // 1
    kConstructCheckNatives,    // 2
    kConversionNatives,        // 3
    kSetNativeNatives,         // 4
    kUpdateAfterEventNatives,  // 9
    kCaseNatives,              // 102
    kAccessibilityNatives,     // 1999
};

std::span<const NativeClass> engineClasses() { return kEngineClasses; }

ScriptObject* makeTableNative(ScriptRuntime& rt, int classNumber, int methodNumber, bool constructor) {
  const NativeClass* nativeClass = rt.nativeClasses().find(classNumber);
  // A class missing from the runtime's table gives null, which callers turn into no result.
  if (!nativeClass) return nullptr;
  return makeNativeFunction(rt, nativeClass->dispatch, classNumber, methodNumber, constructor);
}

ScriptObject* makeRegistrationPrimitive(ScriptRuntime& rt, bool constructor) {
  ScriptObject* f = makeNativeFunction(rt, registrationPrimitive);
  // The flag is set after creation instead of passed in, so the primitive gets no prototype
  // object.
  if (f) f->function()->constructor = constructor;
  return f;
}

void defineGlobal(ScriptRuntime& rt, std::string_view name, const ScriptValue& value, uint16_t attributes) {
  // Does nothing until the runtime has a global object.
  if (!rt.global()) return;
  AtomRef atom = Atom::intern(name);
  rt.global()->define(rt, atom.get(), value, attributes);
}

uint16_t versionPrefix(std::string_view& name) {
  // A leading 6 or 7 is stripped and returned as a version attribute: "6foo" defines foo with
  // kVersion6Only.
  if (name.empty()) return 0;
  if (name.front() == '6') {
    name.remove_prefix(1);
    return kVersion6Only;
  }
  if (name.front() == '7') {
    name.remove_prefix(1);
    return kVersion7Only;
  }
  return 0;
}

void setNatives(ScriptRuntime& rt, ScriptObject* object, int classNumber, std::string_view names, int first) {
  if (!object) return;
  int method = first;
  forEachName(names, [&](std::string_view name) {
    const uint16_t attributes = versionPrefix(name);
    if (ScriptObject* f = makeTableNative(rt, classNumber, method, false)) {
      AtomRef atom = Atom::intern(name);
      object->define(rt, atom.get(), ScriptValue::object(f), attributes);
    }
    // The method number advances for every listed name, defined or not, so names "a,b,c" from
    // first 10 get 10, 11 and 12.
    ++method;
  });
}

void setPropFlags(ScriptRuntime& rt, ScriptObject* object, const ScriptValue& names, int set, int clear) {
  if (!object) return;
  // Set and clear both zero only refreshes an array's length.
  if (set == 0 && clear == 0) {
    refreshArrayLength(rt, object);
    return;
  }
  const auto setBits = static_cast<uint16_t>(set), clearBits = static_cast<uint16_t>(clear);
  // A null names value applies to every record on the object itself.
  if (names.isNull()) {
    for (PropertyRecord* r = object->firstRecord(); r; r = r->next)
      r->attributes = static_cast<uint16_t>((r->attributes & ~clearBits) | setBits);
    return;
  }
  forEachName(toText(rt, names), [&](std::string_view name) {
    AtomRef atom = Atom::intern(name);
    object->setAttributes(atom.get(), rt.version(), setBits, clearBits);
  });
}

void setPropFlagsNative(NativeCallRecord& call) {
  if (call.method != 0 || call.args.size() < 3) return;
  ScriptRuntime& rt = call.rt;
  ScriptObject* object = toObject(rt, call.args[0]);
  // A missing fourth argument is read as undefined for the clear mask.
  setPropFlags(rt, object, call.args[1], toInteger(rt, call.args[2]), toInteger(rt, argumentAt(call, 3)));
}

void setNativeNative(NativeCallRecord& call) {
  if (call.method != 0 || call.args.size() < 3) return;
  ScriptRuntime& rt = call.rt;
  ScriptObject* object = toObject(rt, call.args[0]);
  if (!object) return;
  const int classNumber = toInteger(rt, call.args[1]);
  const std::string names = toText(rt, call.args[2]);
  // The first method number comes from the fourth argument, read as undefined when absent.
  setNatives(rt, object, classNumber, names, toInteger(rt, argumentAt(call, 3)));
}

void constructCheckNative(NativeCallRecord& call) {
  if (call.method != 0) return;
  // Reports whether the runner is constructing.
  call.result = ScriptValue::boolean(call.rt.runner().constructing());
}

void conversionNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  if (call.method == 4) {
    const int radix = toInteger(rt, argumentAt(call, 0));
    const double x = toNumber(rt, unwrapped(call.thisValue));
    // Radix 10 and radices outside 2 to 36 fall back to the number's ordinary text.
    if (radix >= 2 && radix <= 36 && radix != 10)
      call.result = rt.text(radixText(x, radix));
    else
      call.result = ScriptValue::string(toScriptString(rt, ScriptValue::number(x)));
    return;
  }
  // The other methods need exactly one argument.
  if (call.args.size() != 1) return;
  const ScriptValue& v = call.args[0];
  switch (call.method) {
    case 0: call.result = ScriptValue::string(toScriptString(rt, v)); return;
    case 1: call.result = ScriptValue::number(toNumber(rt, v)); return;
    case 2: call.result = ScriptValue::boolean(toBoolean(rt, v)); return;
    case 3:
      // A clip value passes through unchanged; when toObject gives null the result is left as it
      // came.
      if (v.isClip()) {
        call.result = v;
      } else if (ScriptObject* o = toObject(rt, v)) {
        call.result = ScriptValue::object(o);
      }
      return;
    default: return;
  }
}

void updateAfterEventNative(NativeCallRecord& call) {
  if (call.method == 0) call.rt.host().updateAfterEvent();
}

void caseNatives(NativeCallRecord& call) {
  if (call.method != 0 && call.method != 1) return;
  ScriptStringRef text = toScriptString(call.rt, unwrapped(call.thisValue));
  std::u16string units = text->units();
  const bool upper = call.method == 0;
  // Only the mapping of asciiUpper or asciiLower applies, and the code-page flag is carried over.
  for (char16_t& u : units) u = upper ? asciiUpper(u) : asciiLower(u);
  call.result = ScriptValue::string(ScriptString::fromUnits(std::move(units), text->isCodePage()));
}

void accessibilityNatives(NativeCallRecord& call) {
  if (call.method == 0) call.result = ScriptValue::boolean(false);
}

}  // namespace lumora
