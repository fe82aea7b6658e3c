/*
 * Sets up a ScriptRuntime for tests and wraps common steps. The constructor registers the native
 * classes, builds the global object and then sets the code version. The helpers make strings,
 * numbers, objects and native functions, and read or write members through the runtime.
 */
#pragma once
// A runtime with a fresh _global for one test, and short ways to make values.
#include <initializer_list>
#include <string>

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/lib/global_object.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "tests/script/native_classes.h"

namespace lumora::test {

struct ScriptEnv {
  ScriptEmbedder embedder;
  ScriptRuntime rt;
  explicit ScriptEnv(int version = 7, bool inFunction = false) {
    registerNativeClasses(rt, embedder);
    makeGlobalObject(rt);
    setVersion(version, inFunction);
  }
  // Strings that str makes afterwards take the new version from rt.version(), so a version-5
  // setting gives code-page strings.
  void setVersion(int version, bool inFunction = false) { rt.setCode(CodeVersion::of(version, inFunction)); }

  ScriptValue str(std::string_view s) { return ScriptValue::string(ScriptString::make(s, rt.version())); }
  static ScriptValue num(double d) { return ScriptValue::number(d); }
  ScriptValue obj() { return ScriptValue::object(newObject(rt, Atom::intern("Object").get())); }
  // A plain object whose __proto__ is proto.
  ScriptValue inheriting(const ScriptValue& proto) {
    ScriptValue o = obj();
    o.asObject()->setPrototype(rt, proto);
    return o;
  }
  ScriptValue native(NativeDispatcher fn) { return ScriptValue::object(makeNativeFunction(rt, std::move(fn))); }
  // A function that always returns the value.
  ScriptValue returning(ScriptValue v) {
    // The lambda holds its own copy of v, so later changes to the caller's value do not reach the
    // function.
    return native([v](NativeCallRecord& call) { call.result = v; });
  }
  std::string text(const ScriptValue& v) { return toText(rt, v); }

  ScriptValue get(const ScriptValue& o, std::string_view name) {
    ScriptValue v;
    // objectOrClipObject lets the same helper read members of clip values as well as of plain
    // objects.
    o.objectOrClipObject()->get(rt, Atom::intern(name).get(), v, true);
    return v;
  }
  void put(const ScriptValue& o, std::string_view name, ScriptValue v) {
    o.objectOrClipObject()->put(rt, Atom::intern(name).get(), std::move(v));
  }
};

}  // namespace lumora::test
