#pragma once
// String (native class 251): 0 the constructor, then the prototype methods
//   1 valueOf, 2 toString, 3 toUpperCase, 4 toLowerCase, 5 charAt,
//   6 charCodeAt, 7 concat, 8 indexOf, 9 lastIndexOf, 10 slice,
//   11 substring, 12 split, 13 substr,
// and 14 String.fromCharCode. The prototype methods work on string(this),
// so they serve objects of any kind; positions count 16-bit units. Strings
// they make are of the running code's version.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kStringClass = 251;

void stringNatives(NativeCallRecord& call);
inline constexpr NativeClass kStringNatives{kStringClass, "String", stringNatives};

}  // namespace lumora
