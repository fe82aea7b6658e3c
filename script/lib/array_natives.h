#pragma once
// The native methods of Array (native class 252), by method number:
//   0 the constructor (Array(...) and new Array(...)),
//   1 push, 2 pop, 3 concat, 4 shift, 5 unshift, 6 slice, 7 join,
//   8 splice, 9 toString, 10 sort, 11 reverse, 12 sortOn.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kArrayNativeClass = 252;

void arrayNatives(NativeCallRecord& call);
inline constexpr NativeClass kArrayNatives{kArrayNativeClass, "Array", arrayNatives};

}  // namespace lumora
