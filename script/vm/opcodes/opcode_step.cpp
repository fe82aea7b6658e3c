/*
 * Implements the OpcodeStep helpers that move control: branch and endList set `next`, and boolean
 * results either push or, with a fused following A_IF, jump instead of pushing.
 */
#include "script/vm/action_context.h"
#include "script/vm/action_fusion.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/opcodes/opcode_handlers.h"

namespace lumora {

bool OpcodeStep::belowFive() const { return cx.belowFive; }

void OpcodeStep::branch(int32_t offset) {
  // Widened to 64 bits so a target before the list start comes out negative: end 10 with offset
  // -20 gives -10, which ends the list.
  const int64_t to = static_cast<int64_t>(record.end()) + offset;
  next = to < 0 ? cx.code.size() : static_cast<size_t>(to);
}

void OpcodeStep::endList() { next = cx.code.size(); }

void OpcodeStep::pushBooleanResult(bool value) {
  const BooleanFollowers consumed =
      followers ? *followers : peekBooleanFollowers(cx.code.data(), cx.code.size(), record.end());
  // `!=` with invert acts as XOR, so a consumed negation flips the result.
  value = value != consumed.invert;
  next = consumed.next;
  if (!consumed.branch) {
    push(ScriptValue::boolean(value));
  } else if (value) {
    const int64_t to = static_cast<int64_t>(consumed.next) + consumed.offset;
    next = to < 0 ? cx.code.size() : static_cast<size_t>(to);
  }
}

void OpcodeStep::pushComparison(LessResult result) {
  if (result == LessResult::Undefined)
    push(ScriptValue());
  else
    pushBooleanResult(result == LessResult::True);
}

NameScope OpcodeStep::nameScope() const { return NameScope{cx.hasScope ? &cx.scope : nullptr, target}; }

}  // namespace lumora
