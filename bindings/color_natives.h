#pragma once
// Color.prototype (native class 700): 0 setRGB, 1 setTransform, 2 getRGB,
// 3 getTransform, on the colour transform of the clip named by this.target
// (a path resolved from the running code's target). Multipliers are 8.8
// (scripts see percent), offsets plain numbers.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kColorNativeClass = 700;

void colorNatives(NativeCallRecord& call);
inline constexpr NativeClass kColorNatives{kColorNativeClass, "Color", colorNatives};

}  // namespace lumora
