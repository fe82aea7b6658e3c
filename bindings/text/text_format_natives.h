#pragma once
// The TextFormat class (native class 110): the constructor (0), the
// property getters (2k + 1) and setters (2k + 2) and getTextExtent (35).
#include <string>
#include <string_view>

#include "script/vm/native_class_table.h"
#include "script/vm/script_value.h"
#include "text/text_format.h"

namespace lumora {

struct NativeCallRecord;
class ScriptRuntime;

constexpr int kTextFormatNativeClass = 110;

void textFormatNatives(NativeCallRecord& call);
inline constexpr NativeClass kTextFormatNatives{kTextFormatNativeClass, "TextFormat", textFormatNatives};

// A new TextFormat object holding the record.
ScriptValue makeTextFormatObject(ScriptRuntime& rt, const TextFormatRecord& record);
// The record of a TextFormat object, or null for any other value.
TextFormatRecord* textFormatRecordOf(const ScriptValue& value);

// A value's text as UTF-8 (the form of the records' strings), and UTF-8
// text as a string value of the running version.
std::string utf8Of(ScriptRuntime& rt, const ScriptValue& v);
ScriptValue utf8Value(ScriptRuntime& rt, std::string_view utf8);

}  // namespace lumora
