/*
 * Creates function objects for bytecode and native code, runs them as calls, method calls or
 * constructions, and builds the frame a bytecode function runs in. Natives go through runNative,
 * which counts their nesting; bytecode goes to the runtime's runner. prepareCallFrame fills the
 * frame in a fixed order: scope, this, arguments, parameters, super, then register preloads.
 * instanceOf and the super lookup walk prototype chains under the runtime's step limit.
 */
#include "script/vm/function_object.h"

#include "script/vm/array_object.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// When no global Function prototype is found, the new function is left without a prototype.
ScriptObject* newFunctionObject(ScriptRuntime& rt, std::unique_ptr<FunctionData> data) {
  ScriptObject* f = rt.heap().create(rt.global());
  if (!f) return nullptr;
  f->setFunction(std::move(data));
  if (ScriptObject* proto = globalPrototype(rt, names::function())) f->setPrototype(rt, ScriptValue::object(proto));
  return f;
}

bool isFunctionValue(const ScriptValue& v) { return v.isObject() && v.asObject()->isFunction(); }

// Runs a native with the runtime's count of natives in progress; a chain
// past the limit stops all scripts instead.
void runNative(ScriptRuntime& rt, const NativeDispatcher& dispatcher, NativeCallRecord& call) {
  // The depth is checked before it is raised, so it never goes past the limit, and a refused
  // native never reaches the beforeNativeCall hook.
  if (rt.nativeDepth >= rt.limits().nativeNesting) {
    rt.stopAt(ScriptLimit::Recursion);
    return;
  }
  ++rt.nativeDepth;
  rt.runner().beforeNativeCall();
  dispatcher(call);
  --rt.nativeDepth;
}

// State of a lazily made `arguments` array, kept on the getter function so
// that the collector sees the values it refers to.
class ArgumentsState final : public NativeData {
 public:
  // args is the call's own copy of the arguments. array stays undefined until the first read.
  std::vector<ScriptValue> args;
  ScriptValue callee, caller, array;
  void markChildren(GcMarker& marker) override {
    for (const ScriptValue& v : args) marker.mark(v);
    marker.mark(callee);
    marker.mark(caller);
    marker.mark(array);
  }
};

// Holds the this value of a super reference and marks it, so the collector keeps it alive.
class SuperState final : public NativeData {
 public:
  ScriptValue thisObject;
  void markChildren(GcMarker& marker) override { marker.mark(thisObject); }
};

// If makeArray gives no object, that value is returned without callee or caller.
ScriptValue makeArgumentsArray(ScriptRuntime& rt, std::span<const ScriptValue> args, const ScriptValue& callee,
                               const ScriptValue& caller) {
  ScriptValue result = makeArray(rt, args);
  if (result.isObject()) {
    result.asObject()->define(rt, names::callee(), callee, kDontEnum);
    result.asObject()->define(rt, names::caller(), caller, kDontEnum);
  }
  return result;
}

// The first read builds the array and caches it on the state, so later reads return the same array
// and changes to it stay.
void argumentsGetter(NativeCallRecord& call) {
  auto* state = static_cast<ArgumentsState*>(call.function->native());
  if (state->array.isUndefined()) state->array = makeArgumentsArray(call.rt, state->args, state->callee, state->caller);
  call.result = state->array;
}

// The prototype one step above the one that holds `function` on this
// object's chain (where `super` lookups start).
ScriptObject* superPrototypeFor(ScriptRuntime& rt, ScriptObject* self, ScriptObject* function) {
  // Looks for the first object after self whose properties hold `function` and returns that
  // object's prototype. For example, with instance, then B.prototype holding the method, then
  // A.prototype, the result is A.prototype. If nothing is found within the step limit, the result
  // is the grandparent of self.
  int steps = 0;
  for (ScriptObject* o = self; o; o = o->prototype(rt)) {
    for (PropertyRecord* r = o->firstRecord(); r; r = r->next)
      if (r->value.isObject() && r->value.asObject() == function && o != self) return o->prototype(rt);
    if (++steps > rt.limits().prototypeSteps) break;
  }
  ScriptObject* p = self->prototype(rt);
  return p ? p->prototype(rt) : nullptr;
}

}  // namespace

std::optional<FunctionDefinition> parseFunctionDefinition(std::span<const uint8_t> payload, bool registerBased) {
  PayloadCursor in(payload.data(), payload.size());
  FunctionHeader header;
  if (!readFunctionHeader(in, registerBased, header)) return std::nullopt;
  FunctionDefinition def;
  def.registerBased = registerBased;
  def.name = std::string(header.name);
  def.registerCount = header.registerCount;
  def.flags = header.flags;
  for (const FunctionParam& param : header.params) {
    FunctionParameter p;
    p.reg = param.reg;
    p.name = Atom::intern(param.name);
    def.params.push_back(std::move(p));
  }
  def.bodySize = header.bodySize;
  // The body starts right after the header, so its offset is the payload size.
  def.bodyOffset = static_cast<uint32_t>(payload.size());
  return def;
}

ScriptObject* makeBytecodeFunction(ScriptRuntime& rt, std::span<const uint8_t> record, size_t payloadSize,
                                   bool registerBased, RefPtr<ConstantPool> pool, const ScopeChain& scope) {
  // A payload size larger than the record makes no function.
  if (payloadSize > record.size()) return nullptr;
  auto def = parseFunctionDefinition(record.first(payloadSize), registerBased);
  if (!def) return nullptr;
  // A body that claims more bytes than the buffer holds is cut at its end.
  size_t available = record.size() - payloadSize;
  if (def->bodySize > available) def->bodySize = static_cast<uint32_t>(available);
  auto data = std::make_unique<FunctionData>();
  // The function owns its own bytes, header and body, with a zero byte appended after the body.
  data->code.assign(record.begin(), record.begin() + payloadSize + def->bodySize);
  data->code.push_back(0);
  data->definition = std::move(*def);
  data->pool = std::move(pool);
  data->scope = scope;
  // This version, fixed when the function is made, later chooses its scope chain in
  // prepareCallFrame.
  data->version = rt.version();
  ScriptObject* f = newFunctionObject(rt, std::move(data));
  // Bytecode functions always get a prototype object; natives get one only as constructors.
  if (f) attachPrototype(rt, f);
  return f;
}

ScriptObject* makeNativeFunction(ScriptRuntime& rt, NativeDispatcher dispatcher, int classNumber, int methodNumber,
                                 bool constructor) {
  auto data = std::make_unique<FunctionData>();
  data->native = std::move(dispatcher);
  data->classNumber = classNumber;
  data->methodNumber = methodNumber;
  data->constructor = constructor;
  data->version = rt.version();
  ScriptObject* f = newFunctionObject(rt, std::move(data));
  if (f && constructor) attachPrototype(rt, f);
  return f;
}

// The new prototype inherits from the global Object prototype. It and the function point at each
// other through properties that are both non-enumerable and non-deletable.
void attachPrototype(ScriptRuntime& rt, ScriptObject* function) {
  ScriptObject* p = rt.heap().create(rt.global());
  if (!p) return;
  ScriptValue pv = ScriptValue::object(p);
  if (ScriptObject* objectProto = globalPrototype(rt, names::object()))
    if (objectProto != p) p->setPrototype(rt, ScriptValue::object(objectProto));
  p->define(rt, names::constructor(), ScriptValue::object(function), kDontEnum | kDontDelete);
  function->define(rt, names::prototype(), pv, kDontEnum | kDontDelete);
}

// The result is cleared first, so it is undefined whenever the call returns false, which it does
// when aborted or when the value is not a function. The hold keeps the function alive while it
// runs.
bool callFunction(ScriptRuntime& rt, const ScriptValue& function, const ScriptValue& thisValue,
                  std::span<const ScriptValue> args, ScriptValue& result, MovieClip* target) {
  result.clear();
  if (rt.aborted() || !isFunctionValue(function)) return false;
  ScriptObject* f = function.asObject();
  ObjectHold keep(f);
  FunctionData* data = f->function();
  if (data->isNative()) {
    NativeCallRecord call{rt, target, args, thisValue, data->methodNumber, ScriptValue(), f, false};
    NativeDispatcher dispatcher = data->native;  // the function may be emptied while it runs
    runNative(rt, dispatcher, call);
    result = std::move(call.result);
    return true;
  }
  FunctionCall call{f, thisValue, args, target, false};
  return rt.runner().runFunction(rt, call, result);
}

// Reads through the reference follow proto's chain, while SuperState keeps the original this for
// calls made through it.
ScriptObject* makeSuperReference(ScriptRuntime& rt, const ScriptValue& thisObject, ScriptObject* proto) {
  ScriptObject* s = rt.heap().create(rt.global());
  if (!s) return nullptr;
  s->setKind(kSuperReference);
  auto state = std::make_unique<SuperState>();
  state->thisObject = thisObject;
  s->setNative(std::move(state));
  if (proto) s->setPrototype(rt, ScriptValue::object(proto));
  return s;
}

// Gives undefined for anything that is not a super reference.
ScriptValue superThis(ScriptObject* superRef) {
  if (!superRef || superRef->kind() != kSuperReference) return ScriptValue();
  return static_cast<SuperState*>(superRef->native())->thisObject;
}

bool callMethod(ScriptRuntime& rt, const ScriptValue& thisValue, Atom* name, std::span<const ScriptValue> args,
                ScriptValue& result, MovieClip* target) {
  result.clear();
  if (rt.aborted()) return false;
  // An empty name calls thisValue itself. On a super reference it calls the constructor link of
  // the super prototype, with the super's this, as a super() call.
  const bool unnamed = !name || name->name().empty();
  ScriptObject* t = thisValue.objectOrClipObject();
  if (unnamed) {
    if (t && t->kind() == kSuperReference) {
      ScriptObject* proto = t->prototype(rt);
      ScriptValue ctor;
      if (proto) proto->get(rt, names::constructorLink(), ctor, false);
      return callFunction(rt, ctor, superThis(t), args, result, target);
    }
    return callFunction(rt, thisValue, ScriptValue(), args, result, target);
  }
  // A number, boolean or string finds its methods on a wrapper, as its
  // members are read, and the wrapper is the method's `this`.
  ScriptValue wrapper;
  // A number, boolean or string with no object gets a wrapper; clips and null or undefined do not.
  if (!t && !thisValue.isNullish() && !thisValue.isClip()) {
    t = toObject(rt, thisValue);
    wrapper = ScriptValue::object(t);
  }
  // A nullish this, or a failed toObject, calls nothing and returns false.
  if (!t) return false;
  ObjectHold keep(t);
  ScriptValue method;
  t->get(rt, name, method, true);
  // A method found through super still runs with the super's original this, not with the
  // reference.
  if (t->kind() == kSuperReference) return callFunction(rt, method, superThis(t), args, result, target);
  return callFunction(rt, method, wrapper.isObject() ? wrapper : thisValue, args, result, target);
}

// The prototype, the constructor properties and the beforeBody hook are all set before the body
// runs, so the body already sees them. The body's return value is discarded, and once the function
// has run the result is true.
bool constructOn(ScriptRuntime& rt, const ScriptValue& function, const ScriptValue& object,
                 std::span<const ScriptValue> args, MovieClip* target, const std::function<void()>& beforeBody) {
  if (rt.aborted() || !isFunctionValue(function)) return false;
  ScriptObject* f = function.asObject();
  ScriptObject* o = object.objectOrClipObject();
  if (!o) return false;
  ObjectHold keepF(f);
  ObjectHold keepO(o);
  ScriptValue proto;
  if (f->get(rt, names::prototype(), proto, false)) o->setPrototype(rt, proto);
  // Before version 7 the object also gets its own non-enumerable constructor property.
  if (rt.version() < 7) o->define(rt, names::constructor(), function, kDontEnum);
  o->define(rt, names::constructorLink(), function, kDontEnum);
  if (beforeBody) beforeBody();
  if (rt.aborted()) return false;
  FunctionData* data = f->function();
  ScriptValue ignored;
  if (data->isNative()) {
    NativeCallRecord call{rt, target, args, object, data->methodNumber, ScriptValue(), f, true};
    NativeDispatcher dispatcher = data->native;
    runNative(rt, dispatcher, call);
  } else {
    FunctionCall call{f, object, args, target, true};
    rt.runner().runFunction(rt, call, ignored);
  }
  return true;
}

// The result is always the new object, whatever the function returns, and constructOn's own result
// is not checked.
bool construct(ScriptRuntime& rt, const ScriptValue& function, std::span<const ScriptValue> args,
               ScriptValue& result, MovieClip* target) {
  result.clear();
  if (rt.aborted() || !isFunctionValue(function)) return false;
  ScriptObject* o = rt.heap().create(rt.global());
  if (!o) return false;
  ScriptValue object = ScriptValue::object(o);
  constructOn(rt, function, object, args, target);
  result = std::move(object);
  return true;
}

CallFrame prepareCallFrame(ScriptRuntime& rt, ScriptObject* function, const CallSite& site) {
  CallFrame frame;
  FunctionData* data = function->function();
  // A native function, or one with no data, gets an empty frame.
  if (!data || data->isNative()) return frame;
  const FunctionDefinition& def = data->definition;
  // Only register-based functions read flags; others behave as if every flag were clear.
  const uint16_t flags = def.registerBased ? def.flags : 0;
  ScriptObject* locals = rt.heap().create(rt.global());
  if (!locals) return frame;
  frame.locals = ScriptValue::object(locals);
  if (def.registerBased) frame.registers.assignUndefined(def.registerCount);
  // Register indices past the frame's count are dropped without error.
  auto toRegister = [&](size_t r, const ScriptValue& v) {
    if (r < frame.registers.size()) frame.registers[r] = v;
  };

  // Scope chain: movies before 6 see _global, the clip and the locals;
  // later movies see the closure's chain and the locals.
  if (data->version < 6) {
    if (rt.global()) frame.scope.add(ScriptValue::object(rt.global()));
    // The clip comes from this when it is a clip, else from the call's target, else from the
    // closure clip.
    MovieClip* clip = site.thisValue.asClip();
    if (!clip) clip = site.target;
    if (!clip) clip = site.closureClip;
    if (clip) frame.scope.add(ScriptValue::clip(clip));
  } else {
    frame.scope = data->scope;
  }
  // The locals are added last, as the innermost scope.
  frame.scope.add(frame.locals);

  // this
  if (!(flags & kSuppressThis)) {
    frame.thisValue = site.thisValue;
    // this becomes a local unless it is preloaded into a register.
    if (!(flags & kPreloadThis)) locals->define(rt, names::thisName(), site.thisValue, 0);
  }

  // arguments, made on first read unless it goes to a register
  ScriptValue argumentsArray;
  if (!(flags & kSuppressArguments)) {
    frame.args.assign(site.args.begin(), site.args.end());
    ScriptValue callee = ScriptValue::object(function);
    // With no calling function, caller is null.
    ScriptValue caller = site.caller ? ScriptValue::object(site.caller) : ScriptValue::null();
    // A preloaded arguments array is built now; otherwise a getter builds it on the first read.
    if (flags & kPreloadArguments) {
      argumentsArray = makeArgumentsArray(rt, site.args, callee, caller);
    } else {
      auto state = std::make_unique<ArgumentsState>();
      state->args = frame.args;
      state->callee = callee;
      state->caller = caller;
      ScriptObject* getter = makeNativeFunction(rt, argumentsGetter);
      if (getter) {
        getter->setNative(std::move(state));
        locals->addProperty(rt, names::arguments(), ScriptValue::object(getter), ScriptValue::null());
      }
    }
  }

  // parameters
  for (size_t i = 0; i < def.params.size(); ++i) {
    const FunctionParameter& p = def.params[i];
    bool given = i < site.args.size();
    ScriptValue v = given ? site.args[i] : ScriptValue();
    // Register 0 means the parameter has no register, and a register past the count falls back to
    // a local.
    if (p.reg != 0 && p.reg < frame.registers.size()) {
      frame.registers[p.reg] = v;
    } else if (given) {
      locals->define(rt, p.name.get(), v, 0);
    } else if (!locals->findOwn(p.name.get(), rt.version())) {
      locals->define(rt, p.name.get(), v, 0);
    }
  }

  // super
  ScriptValue superValue;
  // super exists only for version 6 and later, and only when this is an object.
  if (data->version >= 6 && site.thisValue.isObject() && !(flags & kSuppressSuper)) {
    ScriptObject* proto = superPrototypeFor(rt, site.thisValue.asObject(), function);
    if (ScriptObject* s = makeSuperReference(rt, site.thisValue, proto)) {
      superValue = ScriptValue::object(s);
      if (!(flags & kPreloadSuper)) locals->define(rt, names::super(), superValue, 0);
    }
  }

  // Register preloads, from register 1 in a fixed order.
  size_t reg = 1;
  if (flags & kPreloadThis) toRegister(reg++, site.thisValue);
  if (flags & kPreloadArguments) toRegister(reg++, argumentsArray);
  if (flags & kPreloadSuper) toRegister(reg++, superValue);
  if (flags & kPreloadRoot) toRegister(reg++, ScriptValue::clip(site.target ? site.target->rootClip() : nullptr));
  if (flags & kPreloadParent) toRegister(reg++, ScriptValue::clip(site.target ? site.target->parentClip() : nullptr));
  if (flags & kPreloadGlobal) toRegister(reg++, ScriptValue::object(rt.global()));
  return frame;
}

namespace {

// Walks each interface and its prototypes. The step count is shared with the caller, so the whole
// instanceOf search stays under one limit.
bool interfaceChainHas(ScriptRuntime& rt, ScriptObject* element, ScriptObject* target, int& steps) {
  for (const ScriptValue& iv : element->interfaces()) {
    for (ScriptObject* i = iv.objectOrClipObject(); i; i = i->prototype(rt)) {
      if (i == target) return true;
      if (++steps > rt.limits().prototypeSteps) return false;
    }
  }
  return false;
}

}  // namespace

// The walk starts at the object's prototype, not the object itself, and compares each link, and
// its interfaces, with the constructor's prototype. A missing or non-object prototype gives false.
bool instanceOf(ScriptRuntime& rt, const ScriptValue& object, const ScriptValue& constructor) {
  ScriptObject* o = object.objectOrClipObject();
  ScriptObject* k = constructor.objectOrClipObject();
  if (!o || !k) return false;
  ScriptValue pv;
  if (!k->get(rt, names::prototype(), pv, false) || !pv.isObject()) return false;
  ScriptObject* p = pv.asObject();
  int steps = 0;
  for (ScriptObject* e = o->prototype(rt); e; e = e->prototype(rt)) {
    if (e == p || interfaceChainHas(rt, e, p, steps)) return true;
    // Going past the limit here stops the scripts, while the interface walk only returns false.
    if (++steps > rt.limits().prototypeSteps) {
      rt.stopAt(ScriptLimit::PrototypeChain);
      return false;
    }
  }
  return false;
}

}  // namespace lumora
