/*
 * Clip-opcode registration hook; it adds no handlers to the table.
 */
#include "script/opcode_handlers.h"

namespace lumora {

void registerClipOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
