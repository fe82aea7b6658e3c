#include "script/opcode_handlers.h"

namespace lumora {

// Object-opcode registration hook; it adds no handlers to the table here.
void registerObjectOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
