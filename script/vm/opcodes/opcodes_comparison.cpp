// Comparison and logical opcodes. Their boolean results go through the
// comparison fusion (a following A_NOT, A_NOT A_NOT or A_IF is consumed);
// an undefined result of A_LESS_TYPED or A_GREATER is pushed as it is.
// Two numbers on top are compared where they lie, without conversions.
#include <cmath>

#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_operands.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Numeric equality: NaN equals nothing.
bool numbersEqual(double a, double b) { return a == b; }
bool numberLess(double a, double b) { return a < b; }

template <bool (*compare)(double, double)>
void doNumericCompare(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) {
    dropTwo(step.stack());
  } else {
    ScriptValue bv = step.pop();
    ScriptValue av = step.pop();
    a = toNumber(step.rt, av);
    b = toNumber(step.rt, bv);
  }
  step.pushBooleanResult(compare(a, b));
}

template <bool isAnd>
void doLogical(OpcodeStep& step) {
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  const bool a = toBoolean(step.rt, av);
  const bool b = toBoolean(step.rt, bv);
  step.pushBooleanResult(isAnd ? a && b : a || b);
}

void doNot(OpcodeStep& step) {
  ValueStack& s = step.stack();
  if (!s.empty() && s.slot(0).isBoolean()) {
    s.slot(0) = ScriptValue::boolean(!s.slot(0).asBoolean());
    return;
  }
  ScriptValue v = step.pop();
  step.push(ScriptValue::boolean(!toBoolean(step.rt, v)));
}

// The byte-code string comparisons on string(a) and string(b).
int popStringCompare(OpcodeStep& step) {
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  std::string a = toText(step.rt, av);
  std::string b = toText(step.rt, bv);
  return stringCompare(a, b, step.rt.version());
}

void doStringEquals(OpcodeStep& step) { step.pushBooleanResult(popStringCompare(step) == 0); }
void doStringLess(OpcodeStep& step) { step.pushBooleanResult(popStringCompare(step) < 0); }
void doStringGreater(OpcodeStep& step) { step.pushBooleanResult(popStringCompare(step) > 0); }

LessResult numericLess(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return LessResult::Undefined;
  return a < b ? LessResult::True : LessResult::False;
}

// a < b (A_LESS_TYPED) or b < a (A_GREATER), undefined when NaN takes part.
template <bool greater>
void doTypedLess(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) {
    dropTwo(step.stack());
    return step.pushComparison(greater ? numericLess(b, a) : numericLess(a, b));
  }
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  step.pushComparison(greater ? lessThan(step.rt, bv, av) : lessThan(step.rt, av, bv));
}

void doEqualsTyped(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) {
    dropTwo(step.stack());
    return step.pushBooleanResult(numberEquals(a, b));
  }
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  step.pushBooleanResult(equals(step.rt, av, bv));
}

void doStrictEquals(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) {
    dropTwo(step.stack());
    return step.pushBooleanResult(numberEquals(a, b));
  }
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  step.pushBooleanResult(strictEquals(av, bv));
}

}  // namespace

void registerComparisonOpcodes(OpcodeHandlerTable& table) {
  table.set(A_EQUALS, doNumericCompare<numbersEqual>);
  table.set(A_LESS, doNumericCompare<numberLess>);
  table.set(A_AND, doLogical<true>);
  table.set(A_OR, doLogical<false>);
  table.set(A_NOT, doNot);
  table.set(A_STRING_EQUALS, doStringEquals);
  table.set(A_STRING_LESS, doStringLess);
  table.set(A_STRING_GREATER, doStringGreater);
  table.set(A_LESS_TYPED, doTypedLess<false>);
  table.set(A_GREATER, doTypedLess<true>);
  table.set(A_EQUALS_TYPED, doEqualsTyped);
  table.set(A_STRICT_EQUALS, doStrictEquals);
}

}  // namespace lumora
