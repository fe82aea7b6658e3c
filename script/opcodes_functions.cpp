/*
 * Function-opcode registration hook; it adds no handlers to the table here.
 */
#include "script/opcode_handlers.h"

namespace lumora {

void registerFunctionOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
