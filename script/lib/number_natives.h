#pragma once
// Number (native class 106): 0 valueOf, 1 toString([radix]), 2 the
// constructor. `new Number(x)` makes `this` a Number wrapper; called as a
// function it converts its argument. The prototype methods answer only for
// Number wrappers.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kNumberClass = 106;

void numberNatives(NativeCallRecord& call);
inline constexpr NativeClass kNumberNatives{kNumberClass, "Number", numberNatives};

}  // namespace lumora
