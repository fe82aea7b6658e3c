// Function definitions, calls, construction and return.
#include <algorithm>

#include "script/vm/action_context.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/action_payloads.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Pops the argument count and that many arguments (argument 0 first). A
// count beyond the stack takes only what is there, so a wild count in
// malformed code costs nothing.
void popArguments(OpcodeStep& step, SmallValueArray& args) {
  int32_t count = toInteger(step.rt, step.pop());
  size_t n = count > 0 ? std::min(static_cast<size_t>(count), step.stack().size()) : 0;
  args.assignUndefined(n);
  for (size_t i = 0; i < n; ++i) args[i] = step.pop();
}

// The result of a call goes on the stack unless the call threw: the
// exception travels instead.
void pushCallResult(OpcodeStep& step, ScriptValue result) {
  if (step.interp.completion() == Completion::None) step.push(std::move(result));
}

void defineFunction(OpcodeStep& step, bool registerBased) {
  ActionContext& cx = step.cx;
  PayloadCursor header = step.payload();
  FunctionHeader parsed;
  if (!readFunctionHeader(header, registerBased, parsed)) return;
  // The body follows the record; the defining list goes on after it.
  const size_t bodyEnd = std::min(step.record.end() + parsed.bodySize, cx.code.size());
  step.next = bodyEnd;
  std::span<const uint8_t> record = cx.code.subspan(step.record.payloadOffset, bodyEnd - step.record.payloadOffset);
  ScriptObject* f = makeBytecodeFunction(step.rt, record, step.record.payloadSize, registerBased, cx.pool, cx.scope);
  if (!f) return;
  ScriptValue function = ScriptValue::object(f);
  if (parsed.name.empty()) {
    step.push(std::move(function));
    return;
  }
  AtomRef name = Atom::intern(parsed.name);
  if (cx.version >= 6 && cx.enteredByCall && !step.rt.registering) {
    if (ScriptObject* locals = cx.locals.asObject()) locals->define(step.rt, name.get(), function, kDontDelete);
  } else if (step.target && step.target->scriptObject()) {
    step.target->scriptObject()->put(step.rt, name.get(), function);
  } else if (step.rt.registering && step.rt.global()) {
    // The registration list has no clip: its functions are globals.
    step.rt.global()->put(step.rt, name.get(), function);
  }
}

void doDefineFunction(OpcodeStep& step) { defineFunction(step, false); }
void doDefineFunction2(OpcodeStep& step) { defineFunction(step, true); }

void doCallFunction(OpcodeStep& step) {
  ScriptValue nameValue = step.pop();
  SmallValueArray args;
  popArguments(step, args);
  // A string name brings its atom along.
  Atom* atom = nameValue.isString() ? nameValue.asString()->atom() : nullptr;
  std::string converted = atom ? std::string() : toText(step.rt, nameValue);
  std::string_view name = atom ? std::string_view(nameValue.asString()->narrow()) : std::string_view(converted);
  ScriptValue function = lookupVariable(step.rt, step.nameScope(), name, atom);
  ScriptValue result;
  if (step.interp.mayCall()) {
    step.interp.noteBytecodeCall();
    callFunction(step.rt, function, ScriptValue(), args.values(), result, step.target);
    step.interp.clearBytecodeCall();
  }
  pushCallResult(step, std::move(result));
}

// An empty name, or an undefined one in version 7, calls the object itself.
AtomRef methodName(OpcodeStep& step, const ScriptValue& nameValue) {
  if (nameValue.isUndefined() && step.cx.version >= 7) return AtomRef();
  AtomRef name = toKey(step.rt, nameValue);
  if (name && name->name().empty()) return AtomRef();
  return name;
}

void doCallMethod(OpcodeStep& step) {
  ScriptValue nameValue = step.pop();
  ScriptValue object = step.pop();
  SmallValueArray args;
  popArguments(step, args);
  AtomRef name = methodName(step, nameValue);
  ScriptValue result;
  if (step.interp.mayCall()) {
    step.interp.noteBytecodeCall();
    callMethod(step.rt, object, name.get(), args.values(), result, step.target);
    step.interp.clearBytecodeCall();
  }
  pushCallResult(step, std::move(result));
}

void constructWith(OpcodeStep& step, const ScriptValue& function, std::span<const ScriptValue> args) {
  ScriptValue result;
  if (step.interp.mayCall()) {
    step.interp.noteBytecodeCall();
    construct(step.rt, function, args, result, step.target);
    step.interp.clearBytecodeCall();
  }
  pushCallResult(step, std::move(result));
}

void doNewObject(OpcodeStep& step) {
  ScriptValue nameValue = step.pop();
  SmallValueArray args;
  popArguments(step, args);
  ScriptValue function = lookupVariable(step.rt, step.nameScope(), toText(step.rt, nameValue));
  constructWith(step, function, args.values());
}

void doNewMethod(OpcodeStep& step) {
  ScriptValue nameValue = step.pop();
  ScriptValue object = step.pop();
  SmallValueArray args;
  popArguments(step, args);
  AtomRef name = methodName(step, nameValue);
  ScriptValue function;
  if (!name) {
    function = object;
  } else if (ScriptObject* o = object.objectOrClipObject()) {
    o->get(step.rt, name.get(), function, true);
  }
  constructWith(step, function, args.values());
}

// The value stays on the stack. Inside a try block the return waits for
// the finally blocks; inside a finally block it replaces what that block
// was holding.
void doReturn(OpcodeStep& step) {
  ActionContext& cx = step.cx;
  ActionInterpreter& interp = step.interp;
  if (!cx.tries.empty()) {
    TryRecord& r = cx.tries.back();
    if (!r.handlerEntered) {
      interp.setCompletion(Completion::Return);
      return;
    }
    if (r.saved == Completion::Throw && !interp.pendingExceptions().empty()) interp.pendingExceptions().pop_back();
  } else if (interp.completion() == Completion::Throw && !interp.pendingExceptions().empty()) {
    interp.pendingExceptions().pop_back();
  }
  interp.setCompletion(Completion::None);
  cx.returned = true;
  step.endList();
}

}  // namespace

void registerFunctionOpcodes(OpcodeHandlerTable& table) {
  table.set(A_DEFINE_FUNCTION, doDefineFunction);
  table.set(A_DEFINE_FUNCTION2, doDefineFunction2);
  table.set(A_CALL_FUNCTION, doCallFunction);
  table.set(A_CALL_METHOD, doCallMethod);
  table.set(A_NEW_OBJECT, doNewObject);
  table.set(A_NEW_METHOD, doNewMethod);
  table.set(A_RETURN, doReturn);
}

}  // namespace lumora
