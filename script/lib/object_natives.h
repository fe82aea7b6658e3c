#pragma once
// The native methods of Object.prototype, Function.prototype and
// AsBroadcaster (native class 101), by method number:
//   0 watch, 1 unwatch, 2 addProperty, 3 valueOf, 4 toString,
//   5 hasOwnProperty, 6 isPrototypeOf, 7 isPropertyEnumerable,
//   10 Function.prototype.call, 11 Function.prototype.apply,
//   12 broadcastMessage; Object.registerClass (8) hands its arguments to
// the host (ScriptHost::registerClass). The Object and Function
// constructors (9) belong to the global object.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kObjectNativeClass = 101;

void objectNatives(NativeCallRecord& call);
inline constexpr NativeClass kObjectNatives{kObjectNativeClass, "Object, Function, AsBroadcaster",
                                            objectNatives};

}  // namespace lumora
