#pragma once
// TextField.StyleSheet (native class 113): the constructor (0), the
// prototype's script methods (1 getStyle, 2 setStyle, 3 clear,
// 4 getStyleNames, 5 doTransform, 6 transform, 7 parseCSS, 8 parse,
// 9 onData; `load` is the shared loader 301/0) and the
// natives 100 update, 101 parseCSSInternal, 102 parseCSSFontFamily and
// 103 parseColor.
#include <string_view>

namespace lumora {

struct NativeCallRecord;
class ScriptObject;
class ScriptRuntime;
struct TextFormatRecord;

void styleSheetNatives(NativeCallRecord& call);

// The TextFormat a sheet holds for a selector, or null.
const TextFormatRecord* styleOfSheet(ScriptRuntime& rt, ScriptObject* sheet, std::string_view selector);

}  // namespace lumora
