// Structural opcodes: pushing values, registers, constant pools, branches
// and trace output.
#include "script/vm/action_context.h"
#include "script/vm/action_fusion.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/action_payloads.h"
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

ScriptValue pushItemValue(OpcodeStep& step, const PushItem& item) {
  switch (item.type) {
    case kPushString:
      return ScriptValue::string(ScriptString::make(item.string, step.cx.version));
    case kPushFloat:
      return ScriptValue::number(pushFloat(item));
    case kPushNull:
      return ScriptValue::null();
    case kPushRegister:
      if (ScriptValue* slot = step.interp.registerSlot(step.cx, item.index)) return *slot;
      return ScriptValue();
    case kPushBoolean:
      return ScriptValue::boolean(item.index != 0);
    case kPushDouble:
      return ScriptValue::number(pushDouble(item));
    case kPushInteger:
      return ScriptValue::number(item.integer);
    case kPushConstant8:
    case kPushConstant16:
      return step.cx.pool ? step.cx.pool->entry(item.index) : ScriptValue();
    default:
      return ScriptValue();
  }
}

// Items back to back; an unknown type byte or a pool index out of range
// leaves its slot undefined and reading goes on with the next byte.
void doPush(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  while (!in.atEnd() && !step.rt.aborted()) {
    PushItem item;
    const bool known = readPushItem(in, item);
    if (in.failed()) {
      step.push(ScriptValue());
      break;
    }
    step.push(known ? pushItemValue(step, item) : ScriptValue());
  }
}

// Copies the top value into a register; followed by A_POP, moves it there
// and consumes the A_POP. Registers out of range are ignored.
void doStoreRegister(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  const uint8_t index = in.u8();
  if (in.failed()) return;
  ScriptValue* slot = step.interp.registerSlot(step.cx, index);
  size_t afterPop = 0;
  if (peekStoreRegisterPop(step.cx.code.data(), step.cx.code.size(), step.record.end(), afterPop)) {
    ScriptValue v = step.pop();
    if (slot) *slot = std::move(v);
    step.next = afterPop;
  } else if (slot) {
    *slot = step.stack().peek(0);
  }
}

void doConstantPool(OpcodeStep& step) {
  step.cx.pool = step.interp.constantPool(step.record, step.cx.code, step.cx.version);
}

void doJump(OpcodeStep& step) { step.branch(step.payload().s16()); }

void doIf(OpcodeStep& step) {
  const int16_t offset = step.payload().s16();
  if (toBoolean(step.rt, step.pop())) step.branch(offset);
}

void doTrace(OpcodeStep& step) {
  std::string text = toText(step.rt, step.pop());
  step.interp.host().trace(text);
}

void doStrictMode(OpcodeStep&) {}

}  // namespace

void registerControlOpcodes(OpcodeHandlerTable& table) {
  table.set(A_PUSH, doPush);
  table.set(A_STORE_REGISTER, doStoreRegister);
  table.set(A_CONSTANT_POOL, doConstantPool);
  table.set(A_JUMP, doJump);
  table.set(A_IF, doIf);
  table.set(A_TRACE, doTrace);
  table.set(A_STRICT_MODE, doStrictMode);
}

}  // namespace lumora
