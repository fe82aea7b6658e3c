#pragma once
// The opcode dispatch: one handler per opcode in a 256-entry table, filled
// by groups of related opcodes, each group in its own file.
//
// Adding a handler:
//   1. Write `void doSomething(OpcodeStep& step)` in the group's file and
//      register it in the group's function: `table.set(A_SOMETHING, doSomething);`.
//      A new group gets a `registerXxxOpcodes` declared below and called from
//      `makeOpcodeHandlerTable` (opcode_handlers.cpp).
//   2. Operands: `step.pop()` takes the top value (undefined when the stack is
//      empty), `step.push(v)` pushes; pops happen top first, so for "b, a"
//      pop b, then a. Fast paths may work in place through `step.stack()`
//      (`peek`, `slot`) after checking `stack().size()`.
//   3. Payload: `PayloadCursor in = step.payload();` reads only this record's
//      payload; a short payload reads zeros and sets `in.failed()`.
//   4. Version rules: `step.rt.code()` is the running code's CodeVersion;
//      `belowFive` is the version-below-5 flag of the context (set for
//      timeline code of movies before version 5, clear inside functions).
//      The conversions of conversions.h already follow it.
//   5. Boolean results of the comparison opcodes go through
//      `step.pushBooleanResult(b)`, which consumes a following A_NOT / A_NOT
//      A_NOT / A_IF as the fusion requires; a possibly undefined comparison
//      uses `step.pushComparison(LessResult)`.
//   6. Control: execution continues at `step.next` (the end of the record);
//      `step.branch(offset)` jumps relative to the end of the record. A
//      handler never reads past its payload and never sets `next` inside it.
//   7. Operations that may run script (conversions of objects, calls) are
//      fine anywhere: they run nested; check `step.rt.aborted()` afterwards
//      when more work would follow.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "script/vm/action_context.h"
#include "script/vm/action_fusion.h"
#include "script/vm/action_reader.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "script/vm/value_stack.h"
#include "script/vm/variables.h"

namespace lumora {

class ActionInterpreter;
class ScriptRuntime;
class MovieClip;

class OpcodeStep {
 public:
  OpcodeStep(ActionInterpreter& interp, ScriptRuntime& rt, ValueStack& stack, ActionContext& cx,
             const ActionRecord& record, MovieClip* target)
      : rt(rt), interp(interp), cx(cx), record(record), target(target), next(record.end()), stack_(stack) {}

  ScriptRuntime& rt;
  ActionInterpreter& interp;
  ActionContext& cx;
  const ActionRecord& record;
  MovieClip* target;  // the current target clip; null for none
  size_t next;        // where execution continues
  // The records after this one that a boolean result consumes, when the
  // list was decoded ahead; null: read from the bytes.
  const BooleanFollowers* followers = nullptr;

  ValueStack& stack() { return stack_; }
  ScriptValue pop() { return stack_.pop(); }
  // Fails (drops the value) while the abort flag is set.
  void push(ScriptValue value) {
    if (!rt.aborted()) stack_.push(std::move(value));
  }
  PayloadCursor payload() const { return PayloadCursor(cx.code.data(), record); }
  bool belowFive() const;
  // Continues at the end of the record plus `offset`; a target before the
  // start of the list ends the list.
  void branch(int32_t offset);
  // Ends the list after this record.
  void endList();
  void pushBooleanResult(bool value);
  void pushComparison(LessResult result);
  // Where unqualified names are looked up.
  NameScope nameScope() const;

 private:
  ValueStack& stack_;
};

using OpcodeHandler = void (*)(OpcodeStep& step);

struct OpcodeHandlerTable {
  OpcodeHandler handlers[256] = {};
  void set(uint8_t code, OpcodeHandler handler) { handlers[code] = handler; }
  OpcodeHandler operator[](uint8_t code) const { return handlers[code]; }
};

// The table every interpreter uses, built once.
const OpcodeHandlerTable& opcodeHandlers();

// Value opcodes.
void registerArithmeticOpcodes(OpcodeHandlerTable& table);   // add, subtract, ..., increment
void registerComparisonOpcodes(OpcodeHandlerTable& table);   // equals, less, and, or, not, ...
void registerStringOpcodes(OpcodeHandlerTable& table);       // string and multi-byte string ops
void registerBitOpcodes(OpcodeHandlerTable& table);          // bit and, or, xor, shifts
void registerConversionOpcodes(OpcodeHandlerTable& table);   // to integer/number/string, type of
void registerObjectOpcodes(OpcodeHandlerTable& table);       // init array/object, enumerate, instance of, ...
void registerStackOpcodes(OpcodeHandlerTable& table);        // pop, duplicate, swap
void registerMiscValueOpcodes(OpcodeHandlerTable& table);    // random, get time

// Structural and control opcodes.
void registerControlOpcodes(OpcodeHandlerTable& table);      // push, registers, jumps, pool, trace
void registerFunctionOpcodes(OpcodeHandlerTable& table);     // definitions, calls, new, return
void registerVariableOpcodes(OpcodeHandlerTable& table);     // variables, members, locals
void registerExceptionOpcodes(OpcodeHandlerTable& table);    // try, throw, with
void registerClipOpcodes(OpcodeHandlerTable& table);         // timeline, targets, properties, URLs, drag

}  // namespace lumora
