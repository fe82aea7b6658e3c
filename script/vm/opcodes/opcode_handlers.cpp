/*
 * Builds the interpreter's opcode dispatch table once, on first call, by having each opcode
 * group's register function fill in its entries.
 */
#include "script/vm/opcodes/opcode_handlers.h"

namespace lumora {

const OpcodeHandlerTable& opcodeHandlers() {
  // If two groups set the same code, the later group's handler wins.
  static const OpcodeHandlerTable table = [] {
    OpcodeHandlerTable t;
    registerArithmeticOpcodes(t);
    registerComparisonOpcodes(t);
    registerStringOpcodes(t);
    registerBitOpcodes(t);
    registerConversionOpcodes(t);
    registerObjectOpcodes(t);
    registerStackOpcodes(t);
    registerMiscValueOpcodes(t);
    registerControlOpcodes(t);
    registerFunctionOpcodes(t);
    registerVariableOpcodes(t);
    registerExceptionOpcodes(t);
    registerClipOpcodes(t);
    return t;
  }();
  return table;
}

}  // namespace lumora
