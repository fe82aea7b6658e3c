#include "script/opcode_handlers.h"

namespace lumora {

// Variable-opcode registration hook; it adds no handlers to the table here.
void registerVariableOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
