/*
 * Implements the Button native methods by number. The constructor tags the object with the button
 * kind and, the first time, puts native tabIndex accessors on its prototype, and those accessors
 * call back here as methods 1 and 2. The clip is found from the this value either directly or
 * through its script object. Method 3 reports depth on the script scale.
 */
#include "bindings/button_natives.h"

#include "core/stage/instance.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr uint16_t kButtonKind = kButtonNativeClass;

// The prototype gets the tabIndex accessors the first time a button is made.
void installTabIndex(ScriptRuntime& rt, ScriptObject* self) {
  ScriptObject* proto = self->prototype(rt);
  AtomRef name = Atom::intern("tabIndex");
  // An own tabIndex already on the prototype means an earlier button installed the accessors, so
  // later constructions add nothing.
  if (!proto || proto->findOwn(name.get(), rt.version())) return;
  ScriptObject* getter = makeNativeFunction(rt, buttonNatives, kButtonNativeClass, 1);
  ScriptObject* setter = makeNativeFunction(rt, buttonNatives, kButtonNativeClass, 2);
  // The property is added only when both natives were made, never just one of them.
  if (getter && setter) proto->addProperty(rt, name.get(), ScriptValue::object(getter), ScriptValue::object(setter));
}

}  // namespace

void buttonNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  call.result.clear();
  ScriptObject* self = call.thisValue.objectOrClipObject();
  InstanceClip* clip = InstanceClip::of(call.thisValue.asClip());
  if (!clip && self) clip = InstanceClip::ofObject(self);
  switch (call.method) {
    case 0:
      if (!self) return;
      self->setKind(kButtonKind);
      installTabIndex(rt, self);
      return;
    case 1:
      // A negative tabIndex means unset, and the getter then leaves the result cleared.
      if (clip && clip->instance().tabIndex >= 0) call.result = ScriptValue::number(clip->instance().tabIndex);
      return;
    case 2:
      if (!clip) return;
      // A missing, null or undefined argument unsets the index (-1). Anything else becomes a
      // number truncated to 32 bits, so "3.7" stores 3.
      clip->instance().tabIndex = call.args.empty() || call.args[0].isNullish() ? -1 : toInt32(toNumber(rt, call.args[0]));
      return;
    case 3:
      // Converts the stored depth back to the script scale by subtracting kScriptDepthOffset.
      if (clip) call.result = ScriptValue::number(double(clip->instance().depth) - kScriptDepthOffset);
      return;
    default: return;
  }
}

}  // namespace lumora
