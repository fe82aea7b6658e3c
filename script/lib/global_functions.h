#pragma once
// The global functions of native class 100, by method number:
//   0 escape, 1 unescape, 2 parseInt, 3 parseFloat, 4 trace.
// Each reads its first argument as a narrow string and gives undefined
// when called without arguments. trace prints nothing: the A_TRACE opcode
// is what reaches the player's trace output.
#include <string>
#include <string_view>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kGlobalFunctionsClass = 100;

void globalFunctions(NativeCallRecord& call);
inline constexpr NativeClass kGlobalFunctionNatives{kGlobalFunctionsClass, "global functions",
                                                    globalFunctions};

// The byte forms behind escape and unescape. `keepUtf8Sequences` copies
// multi-byte UTF-8 sequences untouched (Unicode movies without
// System.useCodepage).
std::string escapeBytes(std::string_view bytes);
std::string unescapeBytes(std::string_view text, bool keepUtf8Sequences);

}  // namespace lumora
