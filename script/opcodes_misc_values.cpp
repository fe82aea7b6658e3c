/*
 * Misc-value opcode registration hook; it adds no handlers to the table here.
 */
#include "script/opcode_handlers.h"

namespace lumora {

void registerMiscValueOpcodes(OpcodeHandlerTable& table) {}

}  // namespace lumora
