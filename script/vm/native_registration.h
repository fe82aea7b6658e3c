#pragma once
// Native functions made from the class table, and the registration
// primitives the bootstrap movie calls to lay out the built-in classes:
//   ASnative(class, method)      a native function of that pair
//   ASconstructor(class, method) the same, marked as a constructor, with a prototype
//   ASSetNative(object, class, "a,6b,7c", [first])  one native per name
//   ASSetPropFlags(object, names|null, set, [clear]) attribute changes
// A name of a list may start with "6" or "7": the digit is dropped and the
// property is hidden from movies older than that version.
#include <span>
#include <string_view>

#include "script/vm/function_object.h"
#include "script/vm/native_class_table.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;

// Classes the registration primitives themselves answer to.
constexpr int kSetPropFlagsClass = 1;
constexpr int kConstructCheckClass = 2;
constexpr int kConversionClass = 3;
constexpr int kSetNativeClass = 4;
constexpr int kUpdateAfterEventClass = 9;
constexpr int kCaseClass = 102;
constexpr int kAccessibilityClass = 1999;

// A native function of (class, method) dispatching through the runtime's
// class table; with `constructor` it also gets a prototype. Null when the
// class is not in the table.
ScriptObject* makeTableNative(ScriptRuntime& rt, int classNumber, int methodNumber, bool constructor = false);

// ASnative and ASconstructor: one routine, the constructor flag tells them
// apart.
ScriptObject* makeRegistrationPrimitive(ScriptRuntime& rt, bool constructor);

// defineGlobal(name, value): a property of the running _global.
void defineGlobal(ScriptRuntime& rt, std::string_view name, const ScriptValue& value, uint16_t attributes = 0);

// The version attribute of a list name and the name without its digit.
uint16_t versionPrefix(std::string_view& name);

// ASSetNative and ASSetPropFlags as native code calls them.
void setNatives(ScriptRuntime& rt, ScriptObject* object, int classNumber, std::string_view names, int first);
void setPropFlags(ScriptRuntime& rt, ScriptObject* object, const ScriptValue& names, int set, int clear);

// The engine's own classes.
void setPropFlagsNative(NativeCallRecord& call);      // class 1
void constructCheckNative(NativeCallRecord& call);    // class 2
void conversionNatives(NativeCallRecord& call);       // class 3
void setNativeNative(NativeCallRecord& call);         // class 4
void updateAfterEventNative(NativeCallRecord& call);  // class 9
void caseNatives(NativeCallRecord& call);             // class 102
void accessibilityNatives(NativeCallRecord& call);    // class 1999

inline constexpr NativeClass kSetPropFlagsNatives{kSetPropFlagsClass, "ASSetPropFlags", setPropFlagsNative};
inline constexpr NativeClass kConstructCheckNatives{kConstructCheckClass, "constructor-call test",
                                                    constructCheckNative};
inline constexpr NativeClass kConversionNatives{kConversionClass, "conversions", conversionNatives};
inline constexpr NativeClass kSetNativeNatives{kSetNativeClass, "ASSetNative", setNativeNative};
inline constexpr NativeClass kUpdateAfterEventNatives{kUpdateAfterEventClass, "updateAfterEvent",
                                                      updateAfterEventNative};
inline constexpr NativeClass kCaseNatives{kCaseClass, "ASCII case conversion", caseNatives};
inline constexpr NativeClass kAccessibilityNatives{kAccessibilityClass, "Accessibility", accessibilityNatives};

// The engine's classes, which every runtime registers as it is made.
std::span<const NativeClass> engineClasses();

}  // namespace lumora
