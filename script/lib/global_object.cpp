/*
 * Builds the natively made core of a _global: the global object, the Object and Function
 * prototypes, their two native constructors, and NaN and Infinity. makeGlobalObject installs the
 * global in the runtime before making anything else, so a later allocation failure still returns
 * that installed, partly filled global. Both prototypes are created against the global, marked
 * static and chained so that Function.prototype and _global inherit from Object.prototype. Each
 * constructor is linked to its prototype both ways through prototype and constructor properties
 * and is defined on _global without enumeration.
 */
#include "script/lib/global_object.h"

#include <limits>

#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Object(v) converts v to an object (a new plain object for null and
// undefined); new Object() is the constructed object itself.
void objectConstructor(NativeCallRecord& call) {
  if (call.construct) return;
  ScriptObject* o = call.args.empty() ? nullptr : toObject(call.rt, call.args[0]);
  if (!o) o = newObject(call.rt, names::object());
  call.result = ScriptValue::object(o);
}

void functionConstructor(NativeCallRecord& call) {
  // Called as a function, Function(v) gives v back unchanged, or undefined with no argument;
  // constructed, it leaves the result alone like Object.
  if (!call.construct) call.result = call.args.empty() ? ScriptValue() : call.args[0];
}

}  // namespace

ScriptObject* makeGlobalObject(ScriptRuntime& rt) {
  ObjectHeap& heap = rt.heap();
  ScriptObject* global = heap.create(nullptr);
  if (!global) return nullptr;
  rt.setGlobal(global);

  ScriptObject* objectProto = heap.create(global);
  ScriptObject* functionProto = heap.create(global);
  // If either prototype cannot be made, the global is returned without constructors, NaN or
  // Infinity.
  if (!objectProto || !functionProto) return global;
  objectProto->setStatic();
  functionProto->setStatic();
  functionProto->setPrototype(rt, ScriptValue::object(objectProto));
  global->setPrototype(rt, ScriptValue::object(objectProto));

  auto makeConstructor = [&](Atom* name, NativeDispatcher dispatcher, ScriptObject* proto, uint16_t visibility) {
    // 101 and 9 are the class and method numbers object_natives.h sets aside for these
    // constructors; the dispatcher passed here is what runs.
    ScriptObject* ctor = makeNativeFunction(rt, std::move(dispatcher), 101, 9);
    if (!ctor) return;
    ctor->function()->constructor = true;
    ctor->setStatic();
    ctor->setPrototype(rt, ScriptValue::object(functionProto));
    ctor->define(rt, names::prototype(), ScriptValue::object(proto), kDontEnum | kDontDelete);
    proto->define(rt, names::constructor(), ScriptValue::object(ctor), kDontEnum | kDontDelete);
    global->define(rt, name, ScriptValue::object(ctor), kDontEnum | visibility);
  };
  makeConstructor(names::object(), objectConstructor, objectProto, 0);
  // Movies before version 6 do not see Function.
  makeConstructor(names::function(), functionConstructor, functionProto, kVersion6Only);

  global->define(rt, Atom::intern("NaN").get(), ScriptValue::number(std::numeric_limits<double>::quiet_NaN()),
                 kDontEnum);
  global->define(rt, Atom::intern("Infinity").get(), ScriptValue::number(std::numeric_limits<double>::infinity()),
                 kDontEnum);
  return global;
}

}  // namespace lumora
