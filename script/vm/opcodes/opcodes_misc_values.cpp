// A_RANDOM and A_GET_TIME: values from the player's clock and its random
// generator (seeded from that clock, so headless runs repeat).
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

void doRandom(OpcodeStep& step) {
  ScriptValue max = step.pop();
  const int32_t limit = toInteger(step.rt, max);
  step.push(ScriptValue::number(double(step.rt.random().below(limit))));
}

void doGetTime(OpcodeStep& step) { step.push(ScriptValue::number(double(step.rt.timeSinceStart()))); }

}  // namespace

void registerMiscValueOpcodes(OpcodeHandlerTable& table) {
  table.set(A_RANDOM, doRandom);
  table.set(A_GET_TIME, doGetTime);
}

}  // namespace lumora
