#pragma once
// Button (native class 105): 0 the constructor of a button instance's
// object, 1 and 2 the tabIndex getter and setter it installs on
// Button.prototype, 3 getDepth.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kButtonNativeClass = 105;

void buttonNatives(NativeCallRecord& call);
inline constexpr NativeClass kButtonNatives{kButtonNativeClass, "Button", buttonNatives};

}  // namespace lumora
