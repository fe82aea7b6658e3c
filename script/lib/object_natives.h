#pragma once
// The native methods of Object.prototype, Function.prototype and
// AsBroadcaster (native class 101), by method number:
//   0 watch, 1 unwatch, 2 addProperty, 3 valueOf, 4 toString,
//   5 hasOwnProperty, 6 isPrototypeOf, 7 isPropertyEnumerable,
//   10 Function.prototype.call, 11 Function.prototype.apply,
//   12 broadcastMessage; Object.registerClass (8) is served by the clip
// classes. The Object and Function constructors (9) belong to the global
// object.
namespace lumora {

struct NativeCallRecord;

constexpr int kObjectNativeClass = 101;

void objectNatives(NativeCallRecord& call);

}  // namespace lumora
