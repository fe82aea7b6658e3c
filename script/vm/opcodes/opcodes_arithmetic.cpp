// Arithmetic opcodes. Two numbers on top are combined in place, without
// conversions or copies; any other operands take the general path, which
// converts a (the lower value) before b, as scripts observe through valueOf.
#include <cmath>
#include <limits>

#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_operands.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pops b, then a, and converts both with number().
void popNumbers(OpcodeStep& step, double& a, double& b) {
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  a = toNumber(step.rt, av);
  b = toNumber(step.rt, bv);
}

template <double (*op)(double, double)>
void doNumeric(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) return replaceTwo(step.stack(), op(a, b));
  popNumbers(step, a, b);
  step.push(ScriptValue::number(op(a, b)));
}

double add(double a, double b) { return a + b; }
double subtract(double a, double b) { return a - b; }
double multiply(double a, double b) { return a * b; }
// The remainder keeps the sign of a; b = 0 (or an infinite a) gives NaN.
double modulo(double a, double b) { return std::fmod(a, b); }

// A zero divisor gives an infinity signed like the dividend, whatever the
// sign of the zero, and NaN for a zero or NaN dividend.
double divide(double a, double b) {
  if (b == 0) return a > 0 ? kInfinity : a < 0 ? -kInfinity : kNaN;
  return a / b;
}

// Timeline code of movies before version 5 shows a division by zero as the
// text "#ERROR#" instead of a number.
void doDivide(OpcodeStep& step) {
  double a, b;
  const bool fast = twoNumbers(step.stack(), a, b);
  if (fast && b != 0) return replaceTwo(step.stack(), a / b);
  if (fast) {
    dropTwo(step.stack());
  } else {
    popNumbers(step, a, b);
  }
  if (b == 0 && step.belowFive())
    step.push(step.rt.text("#ERROR#"));
  else
    step.push(ScriptValue::number(divide(a, b)));
}

template <int delta>
void doStep(OpcodeStep& step) {
  ValueStack& s = step.stack();
  if (!s.empty() && s.slot(0).isNumber()) {
    s.slot(0) = ScriptValue::number(s.slot(0).asNumber() + delta);
    return;
  }
  ScriptValue v = step.pop();
  step.push(ScriptValue::number(toNumber(step.rt, v) + delta));
}

// Typed add: both operands become primitives (default hint from version 6,
// number hint before); a string on either side makes it a concatenation.
void doAddTyped(OpcodeStep& step) {
  double x, y;
  if (twoNumbers(step.stack(), x, y)) return replaceTwo(step.stack(), x + y);
  ScriptValue b = step.pop();
  ScriptValue a = step.pop();
  const PrimitiveHint hint = step.rt.version() >= 6 ? PrimitiveHint::Default : PrimitiveHint::Number;
  ScriptValue pa, pb;
  if (!toPrimitive(step.rt, a, hint, pa)) pa = a;
  if (!toPrimitive(step.rt, b, hint, pb)) pb = b;
  if (pa.isString() || pb.isString()) {
    step.push(concatenateStrings(step.rt, pa, pb));
    return;
  }
  step.push(ScriptValue::number(toNumber(step.rt, pa) + toNumber(step.rt, pb)));
}

}  // namespace

void registerArithmeticOpcodes(OpcodeHandlerTable& table) {
  table.set(A_ADD, doNumeric<add>);
  table.set(A_SUBTRACT, doNumeric<subtract>);
  table.set(A_MULTIPLY, doNumeric<multiply>);
  table.set(A_DIVIDE, doDivide);
  table.set(A_MODULO, doNumeric<modulo>);
  table.set(A_INCREMENT, doStep<1>);
  table.set(A_DECREMENT, doStep<-1>);
  table.set(A_ADD_TYPED, doAddTyped);
}

}  // namespace lumora
