#pragma once
// setInterval (method 0) and clearInterval (method 1), native class 250.
// A timer calls a function, or a method by name on an object or a clip,
// with the extra arguments given to setInterval; the player's interval
// table (core/player/interval_timers.h) decides when.
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kIntervalNativeClass = 250;

void intervalNatives(NativeCallRecord& call);
inline constexpr NativeClass kIntervalNatives{kIntervalNativeClass, "setInterval, clearInterval",
                                              intervalNatives};

}  // namespace lumora
