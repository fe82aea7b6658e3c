#pragma once
// The native methods of Array (native class 252), by method number: the
// constructor (Array(...) and new Array(...)) and the prototype methods.
// The bootstrap movie (resources/bootstrap.qasm) gives the prototype methods
// their names with ASSetNative(Array.prototype, 252, "push,pop,...", 1), in
// the order of kArrayMethodNames; tests/script/native_registration_table_test
// checks that it still does.
#include <array>
#include <string_view>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kArrayNativeClass = 252;

// The prototype methods, once: X(enumerator, method number, name). The
// bootstrap numbers them one after another from kArrayPush.
#define LUMORA_ARRAY_PROTOTYPE_METHODS(X) \
  X(kArrayPush, 1, "push")                \
  X(kArrayPop, 2, "pop")                  \
  X(kArrayConcat, 3, "concat")            \
  X(kArrayShift, 4, "shift")              \
  X(kArrayUnshift, 5, "unshift")          \
  X(kArraySlice, 6, "slice")              \
  X(kArrayJoin, 7, "join")                \
  X(kArraySplice, 8, "splice")            \
  X(kArrayToString, 9, "toString")        \
  X(kArraySort, 10, "sort")               \
  X(kArrayReverse, 11, "reverse")         \
  X(kArraySortOn, 12, "sortOn")

enum ArrayMethod : int {
  kArrayConstructor = 0,
#define LUMORA_ARRAY_METHOD_ENUMERATOR(enumerator, number, name) enumerator = number,
  LUMORA_ARRAY_PROTOTYPE_METHODS(LUMORA_ARRAY_METHOD_ENUMERATOR)
#undef LUMORA_ARRAY_METHOD_ENUMERATOR
};

struct ArrayMethodName {
  ArrayMethod method;
  std::string_view name;
};
constexpr std::array kArrayMethodNames{
#define LUMORA_ARRAY_METHOD_NAME(enumerator, number, name) ArrayMethodName{enumerator, name},
    LUMORA_ARRAY_PROTOTYPE_METHODS(LUMORA_ARRAY_METHOD_NAME)
#undef LUMORA_ARRAY_METHOD_NAME
};
static_assert([] {
  for (size_t i = 0; i < kArrayMethodNames.size(); ++i)
    if (kArrayMethodNames[i].method != kArrayPush + int(i)) return false;
  return true;
}());

void arrayNatives(NativeCallRecord& call);
inline constexpr NativeClass kArrayNatives{kArrayNativeClass, "Array", arrayNatives};

}  // namespace lumora
