// The dispatch loop over a decoded list. It takes the byte loop's steps in
// the byte loop's order (settle tries, drop ranged scopes, check the abort
// flag, run the record, count it, check the completion), so both loops
// behave alike record for record; what it saves is the reading. The shapes
// it runs by itself are those of the handlers' fast paths on numbers; any
// other operands go to the record's handler.
#include <cmath>

#include "script/vm/action_interpreter.h"
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_operands.h"

namespace lumora {
namespace {

// The stack holds two numbers on top: replace them by `result`.
inline bool numbersInPlace(ValueStack& s, double (*op)(double, double)) {
  double a, b;
  if (!twoNumbers(s, a, b)) return false;
  replaceTwo(s, op(a, b));
  return true;
}

inline double addNumbers(double a, double b) { return a + b; }
inline double subtractNumbers(double a, double b) { return a - b; }
inline double multiplyNumbers(double a, double b) { return a * b; }

}  // namespace

void ActionInterpreter::executeDecoded(ActionContext& cx, const DecodedList& list) {
  const DecodedInstruction* const code = list.instructions();
  const DecodedPushItem* const items = list.items();
  uint32_t index = list.at(cx.offset).index;
  for (;;) {
    if (index == DecodedTarget::kMidRecord) return executeBytes(cx);
    if (!cx.tries.empty()) {
      const size_t before = cx.offset;
      if (!settleTries(cx)) break;
      if (cx.offset != before) {
        index = list.at(cx.offset).index;
        if (index == DecodedTarget::kMidRecord) return executeBytes(cx);
      }
    }
    if (cx.scope.rangedCount() != 0) cx.scope.dropRangesOutside(static_cast<uint32_t>(cx.offset));
    if (rt_.aborted()) break;
    // No try, ranged scope, skip or completion is open: until a handler
    // runs, none can open, and the records need none of the checks.
    const bool quiet = cx.tries.empty() && cx.scope.rangedCount() == 0 && cx.skipCount == 0 &&
                       completion_ == Completion::None;
  fetch:
    const DecodedInstruction& ins = code[index];
    if (ins.op == DecodedOp::End) break;

    // Where the record sends execution: one of its resolved targets, or an
    // offset a handler chose, looked up after it.
    const DecodedTarget* next = &ins.next;
    DecodedTarget chosen;
    bool ranHandler = false;
    if (cx.skipCount > 0) {
      --cx.skipCount;
    } else {
      switch (ins.op) {
        case DecodedOp::Push: {
          const DecodedPushItem* item = items + ins.firstItem;
          const DecodedPushItem* const end = item + ins.itemCount;
          for (; item != end; ++item) {
            switch (item->kind) {
              case DecodedPushItem::Value:
                stack_.push(item->value);
                break;
              case DecodedPushItem::Register: {
                const ScriptValue* slot = registerSlot(cx, item->index);
                stack_.push(slot ? *slot : ScriptValue());
                break;
              }
              case DecodedPushItem::Pool:
                stack_.push(cx.pool ? cx.pool->entry(item->index) : ScriptValue());
                break;
              case DecodedPushItem::Failed:
                stack_.push(ScriptValue());
                break;
            }
          }
          break;
        }
        case DecodedOp::StoreRegister: {
          ScriptValue* slot = registerSlot(cx, ins.registerIndex);
          if (ins.fusedPop) {
            ScriptValue v = stack_.pop();
            if (slot) *slot = std::move(v);
            next = &ins.alternative;
          } else if (slot) {
            *slot = stack_.peek(0);
          }
          break;
        }
        case DecodedOp::Jump:
          next = &ins.alternative;
          break;
        case DecodedOp::Pop:
          stack_.pop();
          break;
        case DecodedOp::Add:
          if (!numbersInPlace(stack_, addNumbers)) goto generic;
          break;
        case DecodedOp::Subtract:
          if (!numbersInPlace(stack_, subtractNumbers)) goto generic;
          break;
        case DecodedOp::Multiply:
          if (!numbersInPlace(stack_, multiplyNumbers)) goto generic;
          break;
        case DecodedOp::Increment:
        case DecodedOp::Decrement: {
          if (stack_.empty() || !stack_.slot(0).isNumber()) goto generic;
          ScriptValue& top = stack_.slot(0);
          top = ScriptValue::number(top.asNumber() + (ins.op == DecodedOp::Increment ? 1 : -1));
          break;
        }
        case DecodedOp::Not:
          if (stack_.empty() || !stack_.slot(0).isBoolean()) goto generic;
          stack_.slot(0) = ScriptValue::boolean(!stack_.slot(0).asBoolean());
          break;
        case DecodedOp::LessTyped: {
          double a, b;
          if (!twoNumbers(stack_, a, b)) goto generic;
          dropTwo(stack_);
          if (std::isnan(a) || std::isnan(b)) {
            stack_.push(ScriptValue());
            break;
          }
          const bool value = (a < b) != ins.followers.invert;
          next = &ins.alternative;
          if (!ins.followers.branch)
            stack_.push(ScriptValue::boolean(value));
          else if (value)
            next = &ins.branch;
          break;
        }
        case DecodedOp::If:
          ranHandler = true;
          applyCodeVersion(cx);
          if (toBoolean(rt_, stack_.pop())) next = &ins.alternative;
          break;
        case DecodedOp::Skip:
          break;
        default:
        generic: {
          ranHandler = true;
          applyCodeVersion(cx);
          OpcodeStep step(*this, rt_, stack_, cx, ins.record, cx.currentTarget());
          if (ins.hasFollowers) step.followers = &ins.followers;
          ins.handler(step);
          if (step.next == ins.next.offset) {
            next = &ins.next;
          } else if (step.next == ins.alternative.offset) {
            next = &ins.alternative;
          } else if (step.next == ins.branch.offset) {
            next = &ins.branch;
          } else {
            chosen = list.at(step.next);
            next = &chosen;
          }
          break;
        }
      }
    }
    if (++actionCounter_ == 0) {
      timeCheck();
      ranHandler = true;
    }
    if (ranHandler && (cx.returned || rt_.aborted())) break;
    cx.offset = next->offset;
    index = next->index;
    if (quiet && !ranHandler && index != DecodedTarget::kMidRecord) goto fetch;
    if (completion_ != Completion::None && cx.tries.empty()) {
      if (completion_ == Completion::Return) cx.returned = true;
      break;
    }
  }
}

}  // namespace lumora
