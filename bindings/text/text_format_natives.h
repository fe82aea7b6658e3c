#pragma once
// The TextFormat class (native class 110): the constructor (0), the
// property getters (2k + 1) and setters (2k + 2) and getTextExtent (35).
#include "script/vm/script_value.h"
#include "text/text_format.h"

namespace lumora {

struct NativeCallRecord;
class ScriptRuntime;

void textFormatNatives(NativeCallRecord& call);

// A new TextFormat object holding the record.
ScriptValue makeTextFormatObject(ScriptRuntime& rt, const TextFormatRecord& record);
// The record of a TextFormat object, or null for any other value.
TextFormatRecord* textFormatRecordOf(const ScriptValue& value);

}  // namespace lumora
