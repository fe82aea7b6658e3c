// Conversion opcodes: number, integer and string forms of a value, and its
// type name.
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// This always pops one value and pushes its integer form as a number, even when the value is
// already a number.
void doToInteger(OpcodeStep& step) {
  ScriptValue v = step.pop();
  step.push(ScriptValue::number(double(toInteger(step.rt, v))));
}

void doToNumber(OpcodeStep& step) {
  ValueStack& s = step.stack();
  // A number on top is already the result, so nothing is popped or pushed.
  if (!s.empty() && s.slot(0).isNumber()) return;
  ScriptValue v = step.pop();
  step.push(ScriptValue::number(toNumber(step.rt, v)));
}

void doToString(OpcodeStep& step) {
  ValueStack& s = step.stack();
  // A string on top stays as it is; any other value is replaced by its string form.
  if (!s.empty() && s.slot(0).isString()) return;
  ScriptValue v = step.pop();
  step.push(ScriptValue::string(toScriptString(step.rt, v)));
}

void doTypeOf(OpcodeStep& step) {
  ScriptValue v = step.pop();
  step.push(step.rt.text(typeName(v)));
}

}  // namespace

void registerConversionOpcodes(OpcodeHandlerTable& table) {
  table.set(A_TO_INTEGER, doToInteger);
  table.set(A_TO_NUMBER, doToNumber);
  table.set(A_TO_STRING, doToString);
  table.set(A_TYPE_OF, doTypeOf);
}

}  // namespace lumora
