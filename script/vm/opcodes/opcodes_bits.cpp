// Bit opcodes on 32-bit integers. Two numbers on top are combined in place;
// other operands are converted with number() first (a before b). Shift
// counts use their low five bits.
#include <cstdint>

#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_operands.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

double bitAnd(double a, double b) { return double(toInt32(a) & toInt32(b)); }
double bitOr(double a, double b) { return double(toInt32(a) | toInt32(b)); }
double bitXor(double a, double b) { return double(toInt32(a) ^ toInt32(b)); }
int shiftCount(double count) { return toInt32(count) & 31; }
// Shifted as an unsigned word (no signed overflow), read back as signed.
double shiftLeft(double a, double count) { return double(int32_t(toUint32(a) << shiftCount(count))); }
double shiftRight(double a, double count) { return double(toInt32(a) >> shiftCount(count)); }
double shiftRightUnsigned(double a, double count) { return double(toUint32(a) >> shiftCount(count)); }

template <double (*op)(double, double)>
void doBits(OpcodeStep& step) {
  double a, b;
  if (twoNumbers(step.stack(), a, b)) return replaceTwo(step.stack(), op(a, b));
  ScriptValue bv = step.pop();
  ScriptValue av = step.pop();
  a = toNumber(step.rt, av);
  b = toNumber(step.rt, bv);
  step.push(ScriptValue::number(op(a, b)));
}

}  // namespace

void registerBitOpcodes(OpcodeHandlerTable& table) {
  table.set(A_BIT_AND, doBits<bitAnd>);
  table.set(A_BIT_OR, doBits<bitOr>);
  table.set(A_BIT_XOR, doBits<bitXor>);
  table.set(A_SHIFT_LEFT, doBits<shiftLeft>);
  table.set(A_SHIFT_RIGHT, doBits<shiftRight>);
  table.set(A_SHIFT_RIGHT_UNSIGNED, doBits<shiftRightUnsigned>);
}

}  // namespace lumora
