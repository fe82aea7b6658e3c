/*
 * Builds an object of the array kind in which each given element becomes the property named by its
 * index. `length` is set last, from the requested length rather than from the element count.
 */
#include "script/array_stand_in.h"

#include "script/common_names.h"
#include "script/property_record.h"
#include "script/script_object.h"
#include "script/script_runtime.h"

namespace lumora {

ScriptValue makeArrayStandIn(ScriptRuntime& rt, std::span<const ScriptValue> elements, size_t length) {
  ScriptObject* a = rt.heap().create(rt.global());
  if (!a) return ScriptValue();
  ScriptValue result = ScriptValue::object(a);
  a->setKind(kArrayObject);
  // When _global has no Array prototype, the object keeps the prototype the heap gave it.
  if (ScriptObject* proto = globalPrototype(rt, names::array())) a->setPrototype(rt, ScriptValue::object(proto));
  for (size_t i = 0; i < elements.size(); ++i) a->define(rt, Atom::fromInteger(int32_t(i)).get(), elements[i], 0);
  a->define(rt, names::length(), ScriptValue::number(double(length)), kDontEnum | kDontDelete);
  return result;
}

}  // namespace lumora
