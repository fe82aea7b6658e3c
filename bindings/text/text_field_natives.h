#pragma once
// The TextField class (native class 104): the getter (2k + 1) and setter
// (2k + 2) of each field property k, the prototype methods from 100,
// createTextField (200) and getFontList (201).
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kTextFieldNativeClass = 104;

void textFieldNatives(NativeCallRecord& call);
inline constexpr NativeClass kTextFieldNatives{kTextFieldNativeClass, "TextField", textFieldNatives};

}  // namespace lumora
