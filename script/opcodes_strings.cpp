#include "script/opcode_handlers.h"

namespace lumora {

// String-opcode registration hook; it adds no handlers to the table here.
void registerStringOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
