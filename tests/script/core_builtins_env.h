#pragma once
// Registers the core built-ins in _global under the native numbers the
// bootstrap movie gives them (String, Number, Boolean, Math and the global
// functions), so that their natives can be run from byte code in a test
// runtime without the bootstrap.
#include <sstream>
#include <string>

#include "script/vm/function_object.h"
#include "script/vm/native_registration.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora::test {

inline void addCoreBuiltIns(ScriptRuntime& rt) {
  ScriptObject* global = rt.global();
  auto native = [&](int classNumber, int method, bool constructor = false) {
    return makeTableNative(rt, classNumber, method, constructor);
  };
  auto put = [&](ScriptObject* o, const std::string& name, ScriptObject* value) {
    o->define(rt, Atom::intern(name).get(), ScriptValue::object(value), kDontEnum);
  };
  auto setNatives = [&](ScriptObject* o, int classNumber, const std::string& names, int first) {
    std::istringstream list(names);
    std::string name;
    for (int method = first; std::getline(list, name, ','); ++method) put(o, name, native(classNumber, method));
  };
  auto prototypeOf = [&](ScriptObject* constructor) {
    return constructor->get(rt, Atom::intern("prototype").get()).asObject();
  };

  ScriptObject* string = native(251, 0, true);
  setNatives(prototypeOf(string), 251,
             "valueOf,toString,toUpperCase,toLowerCase,charAt,charCodeAt,concat,indexOf,lastIndexOf,slice,substring,"
             "split,substr",
             1);
  put(string, "fromCharCode", native(251, 14));
  put(global, "String", string);

  ScriptObject* number = native(106, 2, true);
  setNatives(prototypeOf(number), 106, "valueOf,toString", 0);
  put(global, "Number", number);

  ScriptObject* boolean = native(107, 2, true);
  setNatives(prototypeOf(boolean), 107, "valueOf,toString", 0);
  put(global, "Boolean", boolean);

  ScriptValue mathValue = ScriptValue::object(rt.heap().create(global));  // counted before any put
  ScriptObject* math = mathValue.asObject();
  setNatives(math, 200, "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow", 0);
  put(global, "Math", math);

  setNatives(global, 100, "escape,unescape,parseInt,parseFloat,trace", 0);
  setNatives(global, 200, "isNaN,isFinite", 18);
}

}  // namespace lumora::test
