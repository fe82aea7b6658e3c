// Player events for the input objects: every script environment whose
// global object holds the named object hears the event through that
// object's own broadcastMessage, so a script may replace it.
#include "core/stage/instance.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

ScriptValue argumentValue(const BroadcastArgument& a) {
  switch (a.kind) {
    case BroadcastArgument::Number: return ScriptValue::number(a.number);
    case BroadcastArgument::Null: return ScriptValue::null();
    case BroadcastArgument::Clip: {
      InstanceClip* clip = InstanceClip::of(a.instance);
      return clip ? ScriptValue::clip(clip) : ScriptValue::undefined();
    }
    case BroadcastArgument::Undefined: break;
  }
  return ScriptValue::undefined();
}

}  // namespace

// Environments are served in the order of their domain keys; with one
// environment every broadcast reaches it. The sandbox keeps no domain from
// input events yet, so `input` changes nothing.
bool PlayerScripts::broadcast(const char* object, const char* method, std::span<const BroadcastArgument> args,
                              bool input) {
  static AtomRef broadcastName = Atom::intern("broadcastMessage");
  const AtomRef objectName = Atom::intern(object);
  bool any = false;
  // A listener may open a new environment (loading a movie); walk a copy.
  const std::map<std::string, Environment> environments = environments_;
  for (const auto& [domain, environment] : environments) {
    ScriptObject* global = environment.global;
    const int version = environment.version;
    ScriptObject* previousGlobal = rt_.global();
    const CodeVersion previousCode = rt_.code();
    rt_.setGlobal(global);
    rt_.setCode(CodeVersion::of(version, true));
    ScriptObject* target = global->get(rt_, objectName.get()).objectOrClipObject();
    if (target) {
      any = true;
      std::vector<ScriptValue> values;
      values.push_back(ScriptValue::string(ScriptString::make(method, version)));
      for (const BroadcastArgument& a : args) values.push_back(argumentValue(a));
      ObjectHold keep(target);
      ScriptValue ignored;
      callMethod(rt_, ScriptValue::object(target), broadcastName.get(), values, ignored, rootClip());
    }
    if (previousGlobal) rt_.setGlobal(previousGlobal);
    rt_.setCode(previousCode);
  }
  return any;
}

}  // namespace lumora
