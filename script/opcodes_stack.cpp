#include "script/opcode_handlers.h"

namespace lumora {

// Stack-opcode registration hook; it adds no handlers to the table here.
void registerStackOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
