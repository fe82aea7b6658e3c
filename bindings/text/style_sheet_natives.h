#pragma once
// TextField.StyleSheet (native class 113): the constructor (0), the
// prototype's script methods (1 getStyle, 2 setStyle, 3 clear,
// 4 getStyleNames, 5 doTransform, 6 transform, 7 parseCSS, 8 parse,
// 9 onData; `load` is the shared loader 301/0) and the
// natives 100 update, 101 parseCSSInternal, 102 parseCSSFontFamily and
// 103 parseColor.
#include <string_view>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;
class ScriptObject;
class ScriptRuntime;
struct TextFormatRecord;

constexpr int kStyleSheetNativeClass = 113;

void styleSheetNatives(NativeCallRecord& call);
inline constexpr NativeClass kStyleSheetNatives{kStyleSheetNativeClass, "TextField.StyleSheet",
                                                styleSheetNatives};

// The TextFormat a sheet holds for a selector, or null.
const TextFormatRecord* styleOfSheet(ScriptRuntime& rt, ScriptObject* sheet, std::string_view selector);

}  // namespace lumora
