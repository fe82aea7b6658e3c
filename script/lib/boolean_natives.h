#pragma once
// Boolean (native class 107): 0 valueOf, 1 toString, 2 the constructor.
// `new Boolean(x)` makes `this` a Boolean wrapper; called as a function it
// converts its argument (undefined without one). The prototype methods
// answer only for Boolean wrappers.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kBooleanClass = 107;

void booleanNatives(NativeCallRecord& call);
inline constexpr NativeClass kBooleanNatives{kBooleanClass, "Boolean", booleanNatives};

}  // namespace lumora
