// String opcodes: concatenation, length, substring and character codes.
// Before version 6 they count bytes (the multi-byte opcodes count
// double-byte characters of the system code page); from version 6 they
// count UTF-8 characters. Results are strings of the running code's version.
#include <algorithm>
#include <cstdint>
#include <string>

#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_operands.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"
#include "script/vm/string_operations.h"

namespace lumora {

ScriptValue concatenateStrings(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b) {
  ScriptStringRef sa = toScriptString(rt, a);
  ScriptStringRef sb = toScriptString(rt, b);
  if (sa->length() + sb->length() > rt.limits().maxStringUnits) {
    rt.stopAt(ScriptLimit::StringLength);
    return ScriptValue();
  }
  // A loop of long concatenations spends its time in the copies, far more
  // than its action count shows.
  if (sa->length() + sb->length() >= kLongString) rt.runner().heavyProgress();
  const int version = rt.version();
  // Two Unicode strings joined in Unicode code keep their units as they are:
  // the same units that re-reading the joined UTF-8 bytes would give.
  if (version >= 6 && !sa->isCodePage() && !sb->isCodePage()) {
    if (sb->isEmpty()) return ScriptValue::string(sa);
    if (sa->isEmpty()) return ScriptValue::string(sb);
    std::u16string units;
    units.reserve(sa->length() + sb->length());
    units.append(sa->units()).append(sb->units());
    return ScriptValue::string(ScriptString::fromUnits(std::move(units), false));
  }
  return ScriptValue::string(ScriptString::make(sa->narrow() + sb->narrow(), version));
}

namespace {

void doStringAdd(OpcodeStep& step) {
  ScriptValue b = step.pop();
  ScriptValue a = step.pop();
  step.push(concatenateStrings(step.rt, a, b));
}

template <bool multiByte>
void doLength(OpcodeStep& step) {
  ScriptValue v = step.pop();
  const int version = step.rt.version();
  // A Unicode string has one unit per UTF-8 character of its narrow form.
  if (version >= 6 && v.isString() && !v.asString()->isCodePage()) {
    step.push(ScriptValue::number(double(v.asString()->length())));
    return;
  }
  std::string text = toText(step.rt, v);
  step.push(ScriptValue::number(double(scriptLength(text, version, multiByte))));
}

// Pops count, index (1-based) and the string.
template <bool multiByte>
void doExtract(OpcodeStep& step) {
  ScriptValue countValue = step.pop();
  ScriptValue indexValue = step.pop();
  ScriptValue stringValue = step.pop();
  const int32_t count = toInteger(step.rt, countValue);
  const int64_t index = int64_t(toInteger(step.rt, indexValue)) - 1;
  std::string text = toText(step.rt, stringValue);
  const int version = step.rt.version();
  std::string part = scriptSubstring(text, int32_t(std::max<int64_t>(index, INT32_MIN)), count, version, multiByte);
  step.push(ScriptValue::string(ScriptString::make(part, version)));
}

template <bool multiByte>
void doCharToCode(OpcodeStep& step) {
  ScriptValue v = step.pop();
  std::string text = toText(step.rt, v);
  step.push(ScriptValue::number(double(charToCode(text, step.rt.version(), multiByte))));
}

template <bool multiByte>
void doCodeToChar(OpcodeStep& step) {
  ScriptValue v = step.pop();
  const uint32_t code = uint32_t(toInteger(step.rt, v));
  const int version = step.rt.version();
  step.push(ScriptValue::string(ScriptString::make(codeToChar(code, version, multiByte), version)));
}

}  // namespace

void registerStringOpcodes(OpcodeHandlerTable& table) {
  table.set(A_STRING_ADD, doStringAdd);
  table.set(A_STRING_LENGTH, doLength<false>);
  table.set(A_MB_STRING_LENGTH, doLength<true>);
  table.set(A_STRING_EXTRACT, doExtract<false>);
  table.set(A_MB_STRING_EXTRACT, doExtract<true>);
  table.set(A_CHAR_TO_CODE, doCharToCode<false>);
  table.set(A_MB_CHAR_TO_CODE, doCharToCode<true>);
  table.set(A_CODE_TO_CHAR, doCodeToChar<false>);
  table.set(A_MB_CODE_TO_CHAR, doCodeToChar<true>);
}

}  // namespace lumora
