/*
 * Runtime pieces kept out of line: a dotted-path lookup from a scope object, the hold on the
 * current _global, heap teardown, and strings made for the running code version.
 */
#include "script/script_runtime.h"

#include "script/property_record.h"
#include "script/script_object.h"

namespace lumora {

BytecodeRunner::~BytecodeRunner() = default;
PathResolver::~PathResolver() = default;

// Walks `prefix` one dot-separated segment at a time, reading each as a property of the current
// object: "a.b" reads a on scope, then b on that. An empty prefix gives scope itself; a missing
// segment gives null.
ScriptObject* PathResolverStandIn::resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) {
  ScriptObject* o = scope;
  while (o && !prefix.empty()) {
    size_t dot = prefix.find('.');
    std::string_view segment = prefix.substr(0, dot);
    ScriptValue v;
    if (!o->get(rt, Atom::intern(segment).get(), v, true)) return nullptr;
    o = v.objectOrClipObject();
    prefix = dot == std::string_view::npos ? std::string_view() : prefix.substr(dot + 1);
  }
  return o;
}

ScriptRuntime::ScriptRuntime() = default;

// The hold on _global is dropped before the heap destroys every object.
ScriptRuntime::~ScriptRuntime() {
  changed_.clear();
  if (global_) global_->unhold();
  global_ = nullptr;
  heap_.destroyAll();
}

// Holding the new global before releasing the old keeps a re-set of the same object from losing
// its last hold in between.
void ScriptRuntime::setGlobal(ScriptObject* global) {
  if (global) global->hold();
  if (global_) global_->unhold();
  global_ = global;
}

ScriptValue ScriptRuntime::text(std::string_view ascii) const {
  return ScriptValue::string(ScriptString::make(ascii, code_.version));
}

}  // namespace lumora
