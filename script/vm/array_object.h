#pragma once
// Array objects: objects of the Array kind whose elements are the ordinary
// properties "0", "1", ... and whose length is the own property `length`
// (not enumerable, not deletable). The object's ArrayData keeps the length
// in step with puts: storing an index at or past the length extends it, and
// storing a smaller `length` deletes the elements beyond it.
//
// The length is cached as a 32-bit integer together with the record it came
// from and the number it was read from; a cached length counts only while
// that record is still linked and still holds that number, so a deleted or
// replaced `length` is read afresh.
#include <cstdint>
#include <span>
#include <vector>

#include "script/vm/script_value.h"

namespace lumora {

class HeapCharge;
class ScriptRuntime;
class ScriptObject;

// A new empty Array whose __proto__ is Array.prototype when _global has one.
// Undefined when no object can be made.
ScriptValue newArray(ScriptRuntime& rt);
// An Array of the elements; `length` may exceed their count (the missing
// elements are holes). Undefined when no object can be made.
ScriptValue makeArray(ScriptRuntime& rt, std::span<const ScriptValue> elements, size_t length);
inline ScriptValue makeArray(ScriptRuntime& rt, std::span<const ScriptValue> elements) {
  return makeArray(rt, elements, elements.size());
}
// Gives an existing object the Array kind with length 0 (new Array).
void makeArrayObject(ScriptRuntime& rt, ScriptObject* object);

bool isArray(const ScriptObject* object);
inline bool isArray(const ScriptValue& v) { return v.isObject() && isArray(v.asObject()); }

// The length of any object: its `length` truncated toward zero, 0 without one.
int32_t arrayLength(ScriptRuntime& rt, ScriptObject* object);
// Stores `length`; on an Array a smaller length deletes the elements past it.
void setArrayLength(ScriptRuntime& rt, ScriptObject* object, int32_t length);
// Drops the cached length of an Array and reads `length` again
// (ASSetPropFlags with nothing to set or clear).
void refreshArrayLength(ScriptRuntime& rt, ScriptObject* object);

// An element read where the array holds one.
struct HeldElement {
  int32_t index;
  ScriptValue value;
};
// The elements of `object` at indexes [from, to) that it really holds, in
// ascending order, when reading each index of the range would give
// undefined for every other one: an Array whose own records are fewer than
// the range is wide, and whose prototype chain holds no index, no
// __resolve and no clip. False when that does not hold; the caller then
// reads the range index by index.
bool heldElements(ScriptRuntime& rt, ScriptObject* object, int32_t from, int32_t to, std::vector<HeldElement>& out);

// The values of any object with a length, index by index (holes read as
// undefined), for natives that need each one. The copy is charged to the
// heap and the walk checks the time limit; empty when either stopped the
// scripts.
std::vector<ScriptValue> arrayValues(ScriptRuntime& rt, ScriptObject* object, HeapCharge& charge);

ScriptValue arrayElement(ScriptRuntime& rt, ScriptObject* object, int32_t index);
void setArrayElement(ScriptRuntime& rt, ScriptObject* object, int32_t index, ScriptValue value);
// Stores the value at the current length (which an Array then extends).
void appendArrayElement(ScriptRuntime& rt, ScriptObject* object, ScriptValue value);

}  // namespace lumora
