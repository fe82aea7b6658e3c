// Stack opcodes. An empty stack reads as undefined, so A_DUPLICATE of
// nothing leaves two undefined values and A_SWAP of one value puts an
// undefined above it.
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

void doPop(OpcodeStep& step) { step.pop(); }

void doDuplicate(OpcodeStep& step) {
  ValueStack& s = step.stack();
  if (s.empty()) step.push(ScriptValue());
  ScriptValue top = s.peek(0);
  step.push(std::move(top));
}

void doSwap(OpcodeStep& step) {
  ValueStack& s = step.stack();
  if (s.size() >= 2) {
    s.slot(0).swap(s.slot(1));
    return;
  }
  ScriptValue b = step.pop();
  ScriptValue a = step.pop();
  step.push(std::move(b));
  step.push(std::move(a));
}

}  // namespace

void registerStackOpcodes(OpcodeHandlerTable& table) {
  table.set(A_POP, doPop);
  table.set(A_DUPLICATE, doDuplicate);
  table.set(A_SWAP, doSwap);
}

}  // namespace lumora
