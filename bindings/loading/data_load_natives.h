#pragma once
// The network natives shared by XML and LoadVars (native class 301):
//   0 load(url), 1 send(url, [window], [method]),
//   2 sendAndLoad(url, target, [method]), 3 decode(text).
#include <cstdint>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kDataLoadNativeClass = 301;
// Objects of the text layer's TextField.StyleSheet load their CSS with the
// same loader.
constexpr uint16_t kStyleSheetObject = 113;

void dataLoadNatives(NativeCallRecord& call);
inline constexpr NativeClass kDataLoadNatives{kDataLoadNativeClass, "load, send, sendAndLoad, decode",
                                              dataLoadNatives};

}  // namespace lumora
