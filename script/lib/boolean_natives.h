#pragma once
// Boolean (native class 107): 0 valueOf, 1 toString, 2 the constructor.
// `new Boolean(x)` makes `this` a Boolean wrapper; called as a function it
// converts its argument (undefined without one). The prototype methods
// answer only for Boolean wrappers.
namespace lumora {

struct NativeCallRecord;

constexpr int kBooleanClass = 107;

void booleanNatives(NativeCallRecord& call);

}  // namespace lumora
