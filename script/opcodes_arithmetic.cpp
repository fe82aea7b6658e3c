// Arithmetic opcodes. Two numbers on top are combined in place, without
// conversions or copies; any other operands take the general path.
#include "script/conversions.h"
#include "script/opcode_handlers.h"
#include "script/opcode_table.h"

namespace lumora {
namespace {

// True (with a and b read) when the two top values are numbers.
bool twoNumbers(ValueStack& s, double& a, double& b) {
  if (s.size() < 2 || !s.peek(0).isNumber() || !s.peek(1).isNumber()) return false;
  b = s.peek(0).asNumber();
  a = s.peek(1).asNumber();
  return true;
}

// Replaces the two top values by the result.
void replaceTwo(ValueStack& s, double result) {
  s.pop();
  s.slot(0) = ScriptValue::number(result);
}

void doAdd(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) return replaceTwo(step.stack(), a + b);
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  double x = toNumber(step.rt, av);
  double y = toNumber(step.rt, bv);
  step.push(ScriptValue::number(x + y));
}

}  // namespace

void registerArithmeticOpcodes(OpcodeHandlerTable& table) { table.set(A_ADD, doAdd); }

}  // namespace lumora
