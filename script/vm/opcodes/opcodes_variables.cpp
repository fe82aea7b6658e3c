// Variables by name, members of objects, and locals.
#include "script/vm/action_context.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/conversions.h"
#include "script/vm/movie_clip.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/script_host.h"

namespace lumora {
namespace {

// The popped name is converted to text and looked up through the current name scope.
void doGetVariable(OpcodeStep& step) {
  std::string name = toText(step.rt, step.pop());
  step.push(lookupVariable(step.rt, step.nameScope(), name));
}

void doSetVariable(OpcodeStep& step) {
  ScriptValue value = step.pop();
  std::string name = toText(step.rt, step.pop());
  setVariable(step.rt, step.nameScope(), name, value);
}

void doGetMember(OpcodeStep& step) {
  ScriptValue nameValue = step.pop();
  ScriptValue objectValue = step.pop();
  // toObject may build a new wrapper for a primitive; a value with no object form gives undefined.
  ScriptObject* o = toObject(step.rt, objectValue);
  if (!o) {
    step.push(ScriptValue());
    return;
  }
  ScriptValue keep = ScriptValue::object(o);  // a fresh wrapper lives until the read is done
  AtomRef name = toKey(step.rt, nameValue);
  ScriptValue result;
  // A null key leaves the result undefined.
  if (name) o->get(step.rt, name.get(), result, true);
  step.push(std::move(result));
}

void doSetMember(OpcodeStep& step) {
  ScriptValue value = step.pop();
  ScriptValue nameValue = step.pop();
  ScriptValue objectValue = step.pop();
  // Unlike a member read, primitives are not converted, so a write to a non-object is dropped with
  // the value.
  ScriptObject* o = objectValue.objectOrClipObject();
  if (!o) return;
  AtomRef name = toKey(step.rt, nameValue);
  if (!name) return;
  // A clip first gets the chance to take the name as one of its special names; when setSpecialName
  // accepts it, no ordinary property is written.
  if (MovieClip* clip = objectValue.asClip(); clip && clip->setSpecialName(name.get(), value, step.rt.code())) return;
  o->put(step.rt, name.get(), std::move(value));
}

// Code entered by a call owns its locals; other code writes to its clip.
ScriptObject* callLocals(const OpcodeStep& step) {
  return step.cx.enteredByCall ? step.cx.locals.asObject() : nullptr;
}

void doDefineLocal(OpcodeStep& step) {
  ScriptValue value = step.pop();
  AtomRef name = toKey(step.rt, step.pop());
  if (!name) return;
  // Inside a call the local is defined with kDontDelete on the locals object; otherwise it becomes
  // a plain property of the target clip's object, but only when the host lets the running code
  // reach that clip.
  if (step.cx.enteredByCall) {
    if (ScriptObject* locals = callLocals(step)) locals->define(step.rt, name.get(), value, kDontDelete);
  } else if (step.target && step.target->scriptObject() && step.rt.host().mayReach(step.target)) {
    step.target->scriptObject()->put(step.rt, name.get(), std::move(value));
  }
}

void doDeclareLocal(OpcodeStep& step) {
  AtomRef name = toKey(step.rt, step.pop());
  if (!name) return;
  if (step.cx.enteredByCall) {
    ScriptObject* locals = callLocals(step);
    // A local that already exists is left alone, so declaring it again does not reset its value.
    if (locals && !locals->findOwn(name.get(), step.rt.version()))
      locals->define(step.rt, name.get(), ScriptValue(), kDontDelete);
    return;
  }
  // Outside a call the declaration does nothing when any object on the scope chain already answers
  // to the name; only otherwise is an undefined property created on the target.
  for (ScriptObject* o : scopeObjects(step.rt, step.nameScope())) {
    ScriptValue ignored;
    if (o->get(step.rt, name.get(), ignored, false)) return;
  }
  if (step.target && step.target->scriptObject() && step.rt.host().mayReach(step.target))
    step.target->scriptObject()->put(step.rt, name.get(), ScriptValue());
}

}  // namespace

void registerVariableOpcodes(OpcodeHandlerTable& table) {
  table.set(A_GET_VARIABLE, doGetVariable);
  table.set(A_SET_VARIABLE, doSetVariable);
  table.set(A_GET_MEMBER, doGetMember);
  table.set(A_SET_MEMBER, doSetMember);
  table.set(A_DEFINE_LOCAL, doDefineLocal);
  table.set(A_DECLARE_LOCAL, doDeclareLocal);
}

}  // namespace lumora
