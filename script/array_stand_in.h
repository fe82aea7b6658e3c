#pragma once
// Stand-in for the Array class until it is built: an object of the Array
// kind whose __proto__ is Array.prototype when _global has one, holding its
// elements as the numbered properties 0, 1, ... and its `length` as a number
// (not enumerable, not deletable), as the Array class stores them.
#include <cstddef>
#include <span>

#include "script/script_value.h"

namespace lumora {

class ScriptRuntime;

// An array of the elements; `length` may exceed their count (the missing
// elements are holes). Undefined when no object can be made.
ScriptValue makeArrayStandIn(ScriptRuntime& rt, std::span<const ScriptValue> elements, size_t length);

inline ScriptValue makeArrayStandIn(ScriptRuntime& rt, std::span<const ScriptValue> elements) {
  return makeArrayStandIn(rt, elements, elements.size());
}

}  // namespace lumora
