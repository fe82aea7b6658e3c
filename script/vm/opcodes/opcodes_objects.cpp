// Object opcodes: array and object literals, enumeration, instanceof and
// cast, interfaces, class extension and deletion.
//
// Counts read from the stack bound the work by the values actually there:
// popping past the bottom only yields undefined, so an array literal that
// asks for more elements than the stack holds gets holes (its length still
// says the count), and an object literal stops after the first pair that
// came from an empty stack (every later pair would write the same name).
#include <algorithm>
#include <string>
#include <vector>

#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/property_record.h"
#include "script/vm/script_runtime.h"
#include "script/vm/variables.h"

namespace lumora {
namespace {

// Pops count values, first popped first. Values below the bottom of the
// stack are not materialised.
std::vector<ScriptValue> popValues(OpcodeStep& step, int32_t count) {
  const size_t available = std::min<size_t>(size_t(count), step.stack().size());
  std::vector<ScriptValue> values;
  values.reserve(available);
  for (size_t i = 0; i < available; ++i) values.push_back(step.pop());
  return values;
}

void doInitArray(OpcodeStep& step) {
  ScriptValue countValue = step.pop();
  const int32_t count = toInteger(step.rt, countValue);
  if (count < 0) return step.push(ScriptValue());
  std::vector<ScriptValue> elements = popValues(step, count);
  step.push(makeArray(step.rt, elements, size_t(count)));
}

void doInitObject(OpcodeStep& step) {
  ScriptValue countValue = step.pop();
  const int32_t count = toInteger(step.rt, countValue);
  if (count < 0) return step.push(ScriptValue());
  ScriptValue object = ScriptValue::object(newObject(step.rt, names::object()));
  for (int32_t i = 0; i < count; ++i) {
    const bool fromEmptyStack = step.stack().empty();
    ScriptValue value = step.pop();
    ScriptValue name = step.pop();
    if (object.isObject()) object.asObject()->put(step.rt, toKey(step.rt, name).get(), std::move(value));
    if (fromEmptyStack || step.rt.aborted()) break;
  }
  step.push(std::move(object));
}

// Pushes null, then the child instance names of a clip, then the
// enumerable property names of the value (nearest object first).
void pushEnumeration(OpcodeStep& step, const ScriptValue& value) {
  step.push(ScriptValue::null());
  const int version = step.rt.version();
  if (MovieClip* clip = value.isClip() ? value.asClip() : nullptr) {
    std::vector<std::string> children;
    clip->childInstanceNames(children);
    for (const std::string& name : children) step.push(ScriptValue::string(ScriptString::make(name, version)));
  }
  ScriptObject* object = value.objectOrClipObject();
  if (!object) return;
  ObjectHold hold(object);
  for (const AtomRef& name : object->enumerate(step.rt))
    step.push(ScriptValue::string(ScriptString::make(name->name(), version)));
}

void doEnumerate(OpcodeStep& step) {
  ScriptValue name = step.pop();
  AtomRef key = toKey(step.rt, name);
  ScriptValue value = lookupVariable(step.rt, step.nameScope(), key->name());
  pushEnumeration(step, value);
}

void doEnumerateValue(OpcodeStep& step) {
  ScriptValue value = step.pop();
  pushEnumeration(step, value);
}

void doInstanceOf(OpcodeStep& step) {
  ScriptValue constructor = step.pop();
  ScriptValue object = step.pop();
  step.pushBooleanResult(instanceOf(step.rt, object, constructor));
}

void doCast(OpcodeStep& step) {
  ScriptValue object = step.pop();
  ScriptValue constructor = step.pop();
  step.push(instanceOf(step.rt, object, constructor) ? std::move(object) : ScriptValue::null());
}

// The `prototype` of a value when it is an object, else undefined.
ScriptValue prototypeOf(OpcodeStep& step, const ScriptValue& constructor) {
  ScriptValue proto;
  if (constructor.isObject()) constructor.asObject()->get(step.rt, names::prototype(), proto, false);
  return proto.isObject() ? proto : ScriptValue();
}

// The interface constructors are popped whatever happens; their prototypes
// become the interface list of the constructor's prototype.
void doImplements(OpcodeStep& step) {
  ScriptValue constructor = step.pop();
  ScriptValue countValue = step.pop();
  const int32_t count = toInteger(step.rt, countValue);
  std::vector<ScriptValue> interfaces = count > 0 ? popValues(step, count) : std::vector<ScriptValue>();
  ScriptValue proto = prototypeOf(step, constructor);
  if (!proto.isObject() || count <= 0) return;
  std::vector<ScriptValue> list;
  for (const ScriptValue& i : interfaces) {
    ScriptValue p = prototypeOf(step, i);
    if (p.isObject()) list.push_back(std::move(p));
  }
  proto.asObject()->interfaces() = std::move(list);
}

// subclass.prototype becomes a fresh object P whose __proto__ is the
// superclass's prototype and whose __constructor__ is the superclass. No
// `constructor` is set on P.
void doExtends(OpcodeStep& step) {
  ScriptValue superclass = step.pop();
  ScriptValue subclass = step.pop();
  if (!superclass.isObject() || !subclass.isObject()) return;
  ScriptObject* p = step.rt.heap().create(step.rt.global());
  if (!p) return;
  ScriptValue pValue = ScriptValue::object(p);
  ScriptValue superProto = prototypeOf(step, superclass);
  if (superProto.isObject()) p->setPrototype(step.rt, superProto);
  p->define(step.rt, names::constructorLink(), superclass, kDontEnum);
  subclass.asObject()->define(step.rt, names::prototype(), pValue, kDontEnum | kDontDelete);
}

bool deleteVariableNamed(OpcodeStep& step, const ScriptValue& name) {
  AtomRef key = toKey(step.rt, name);
  return deleteVariable(step.rt, step.nameScope(), key->name());
}

// A value that is not an object: version 7 answers false, earlier versions
// delete the variable of that name instead.
void doDeleteMember(OpcodeStep& step) {
  ScriptValue name = step.pop();
  ScriptValue object = step.pop();
  ScriptObject* o = object.objectOrClipObject();
  bool deleted;
  if (o) {
    AtomRef key = toKey(step.rt, name);
    deleted = o->remove(step.rt, key.get());
  } else {
    deleted = step.rt.version() < 7 && deleteVariableNamed(step, name);
  }
  step.push(ScriptValue::boolean(deleted));
}

void doDeleteVariable(OpcodeStep& step) {
  ScriptValue name = step.pop();
  step.push(ScriptValue::boolean(deleteVariableNamed(step, name)));
}

}  // namespace

void registerObjectOpcodes(OpcodeHandlerTable& table) {
  table.set(A_INIT_ARRAY, doInitArray);
  table.set(A_INIT_OBJECT, doInitObject);
  table.set(A_ENUMERATE, doEnumerate);
  table.set(A_ENUMERATE_VALUE, doEnumerateValue);
  table.set(A_INSTANCE_OF, doInstanceOf);
  table.set(A_CAST, doCast);
  table.set(A_IMPLEMENTS, doImplements);
  table.set(A_EXTENDS, doExtends);
  table.set(A_DELETE_MEMBER, doDeleteMember);
  table.set(A_DELETE_VARIABLE, doDeleteVariable);
}

}  // namespace lumora
