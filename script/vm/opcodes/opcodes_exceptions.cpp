// try, throw and with: the records and scope entries that the fetch loop
// settles before every action.
#include "script/vm/action_context.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/action_payloads.h"
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

void doTry(OpcodeStep& step) {
  PayloadCursor in = step.payload();
  TryHeader header;
  if (!readTryHeader(in, header)) return;
  TryRanges ranges = tryRanges(header, step.record.end());
  if (!ranges.hasCatch() && !ranges.hasFinally()) return;
  TryRecord r;
  r.tryStart = ranges.tryStart;
  r.tryEnd = ranges.tryEnd;
  r.catchStart = ranges.catchStart;
  r.catchEnd = ranges.catchEnd;
  r.finallyStart = ranges.finallyStart;
  r.finallyEnd = ranges.finallyEnd;
  r.stackDepth = step.stack().size();
  if (header.flags & kTryCatchInRegister)
    r.catchRegister = header.catchRegister;
  else
    r.catchName = Atom::intern(header.catchName);
  step.cx.tries.push_back(std::move(r));
}

// A throw from a catch or finally block leaves that block's record behind,
// and what the finally block was holding (a return value or an earlier
// exception) is dropped: the new exception replaces it.
void doThrow(OpcodeStep& step) {
  ActionInterpreter& interp = step.interp;
  ScriptValue value = step.pop();
  std::vector<TryRecord>& tries = step.cx.tries;
  if (!tries.empty() && tries.back().handlerEntered) {
    Completion held = tries.back().saved;
    tries.pop_back();
    if (held == Completion::Return) step.pop();
    if (held == Completion::Throw && !interp.pendingExceptions().empty()) interp.pendingExceptions().pop_back();
  }
  interp.pendingExceptions().push_back(std::move(value));
  interp.setCompletion(Completion::Throw);
}

void doWith(OpcodeStep& step) {
  ScriptValue value = step.pop();
  const uint16_t size = step.payload().u16();
  const size_t start = step.record.end();
  const size_t end = start + size;
  ScriptValue scopeValue;
  if (value.isClip()) {
    scopeValue = value;
  } else if (ScriptObject* o = toObject(step.rt, value)) {
    scopeValue = ScriptValue::object(o);
  }
  ActionContext& cx = step.cx;
  if (!scopeValue.isUndefined() && cx.hasScope) {
    if (cx.scope.add(scopeValue, static_cast<uint32_t>(start), static_cast<uint32_t>(end))) return;
    if (cx.scope.full()) step.rt.noteLimit(ScriptLimit::WithNesting);
  }
  step.next = end;
}

}  // namespace

void registerExceptionOpcodes(OpcodeHandlerTable& table) {
  table.set(A_TRY, doTry);
  table.set(A_THROW, doThrow);
  table.set(A_WITH, doWith);
}

}  // namespace lumora
