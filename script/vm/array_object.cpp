/*
 * Gives Array objects an ArrayData whose beforePut hook sees each put on the object. Storing an
 * index at or past the length extends `length`, and storing a smaller `length` deletes the
 * elements beyond it. ArrayData caches the integer length with the record and number it came from,
 * so repeated reads skip the lookup. The free functions work on any object: Arrays go through the
 * cache and hook, while other objects read and write `length` as an ordinary property. Wide index
 * ranges are handled by walking the object's records rather than every index, so a huge length
 * costs only as much as the stored properties.
 */
#include "script/vm/array_object.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr uint16_t kLengthAttributes = kDontEnum | kDontDelete;

// Clamps to the int32 range: a size of 3000000000 becomes 2147483647.
int32_t saturatedLength(size_t n) {
  return n >= size_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(n);
}

// Before version 7 a name that starts with decimal digits counts as the
// index those digits read ("3", "007", "12abc"); from version 7 only
// canonical index names do. -1: not an index.
int64_t indexOfName(Atom* name, int version) {
  if (version >= 7) return name->isIndex() && name->indexValue() >= 0 ? name->indexValue() : -1;
  std::string_view text = name->name();
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The clamp at 2^40 keeps a long run of digits from overflowing: "99999999999999999999" reads
    // as 2^40.
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(1) << 40);
  }
  return value;
}

class ArrayData final : public NativeData {
 public:
  bool beforePut(ScriptRuntime& rt, ScriptObject& self, Atom* name, const ScriptValue& value) override;

  int32_t length(ScriptRuntime& rt, ScriptObject& self);
  void forget() { record_ = RefPtr<PropertyRecord>(); }
  // Writes the length record directly (no watchers: the array's own
  // bookkeeping), creating it when missing.
  void storeLength(ScriptRuntime& rt, ScriptObject& self, double n);
  // Deletes the elements [from, to).
  void deleteElements(ScriptRuntime& rt, ScriptObject& self, int64_t from, int64_t to);

 private:
  // Comparing bit patterns rather than using == lets a cached NaN match itself and keeps 0 and -0
  // apart. An unlinked or accessor record also invalidates the cache.
  bool cacheValid() const {
    return record_ && record_->linked && !record_->accessors && record_->value.isNumber() &&
           std::bit_cast<uint64_t>(record_->value.asNumber()) == std::bit_cast<uint64_t>(cachedNumber_);
  }

  // The `length` record the cache was read from, the number it held and that number as an integer.
  // storing_ is set while the array defines `length` itself, so beforePut lets that store through.
  RefPtr<PropertyRecord> record_;
  double cachedNumber_ = 0;
  int32_t cached_ = 0;
  bool storing_ = false;
};

int32_t ArrayData::length(ScriptRuntime& rt, ScriptObject& self) {
  // A missing `length` reads as 0. An accessor or non-number `length` is converted on every call
  // and never cached; an accessor goes through the getter via self.get.
  if (cacheValid()) return cached_;
  PropertyRecord* r = self.findOwn(names::length(), rt.version());
  if (!r) {
    forget();
    return 0;
  }
  if (r->accessors || !r->value.isNumber()) {
    forget();
    return toInteger(rt, r->accessors ? self.get(rt, names::length()) : r->value);
  }
  record_ = RefPtr<PropertyRecord>(r);
  cachedNumber_ = r->value.asNumber();
  cached_ = toInteger(rt, r->value);
  return cached_;
}

void ArrayData::storeLength(ScriptRuntime& rt, ScriptObject& self, double n) {
  PropertyRecord* r = self.findOwn(names::length(), rt.version());
  // An existing data record is overwritten in place, bypassing put. Only a missing or accessor
  // `length` is redefined, with storing_ set so beforePut returns false at once.
  if (r && !r->accessors) {
    r->value = ScriptValue::number(n);
    return;
  }
  storing_ = true;
  self.define(rt, names::length(), ScriptValue::number(n), kLengthAttributes);
  storing_ = false;
}

void ArrayData::deleteElements(ScriptRuntime& rt, ScriptObject& self, int64_t from, int64_t to) {
  if (from < 0) from = 0;
  if (from >= to) return;
  // A length once set far beyond the elements must not cost a step per
  // missing element: when the range is wider than the object, walk its
  // records instead.
  if (uint64_t(to - from) > self.recordCount()) {
    // Names are collected first because removing a record while following r->next would walk freed
    // links.
    std::vector<AtomRef> doomed;
    for (PropertyRecord* r = self.firstRecord(); r; r = r->next) {
      Atom* n = r->name.get();
      if (n->isIndex() && n->indexValue() >= from && n->indexValue() < to) doomed.push_back(r->name);
    }
    for (const AtomRef& n : doomed) self.remove(rt, n.get());
    return;
  }
  for (int64_t i = from; i < to; ++i) self.remove(rt, Atom::fromInteger(int32_t(i)).get());
}

// Returns true only when it stored the value itself, which happens when `length` was missing and
// is defined here. With length 5, putting length 2 deletes [2,5) and lets the put store 2. Putting
// length 10 deletes nothing. Putting "7" on length 3 raises it to 8. Before version 7, "007"
// counts as index 7 too.
bool ArrayData::beforePut(ScriptRuntime& rt, ScriptObject& self, Atom* name, const ScriptValue& value) {
  if (storing_) return false;
  const int version = rt.version();
  if (sameName(name, names::length(), version)) {
    const int32_t old = length(rt, self);
    const int32_t n = toInteger(rt, value);
    if (!self.findOwn(names::length(), version)) {
      storing_ = true;
      self.define(rt, names::length(), value, kLengthAttributes);
      storing_ = false;
      deleteElements(rt, self, n, old);
      return true;
    }
    deleteElements(rt, self, n, old);
    return false;
  }
  const int64_t index = indexOfName(name, version);
  if (index >= 0 && index >= length(rt, self)) storeLength(rt, self, double(index + 1));
  return false;
}

ArrayData* arrayData(ScriptObject* object) {
  // The kind is checked before the cast, so any non-Array object gives null.
  return object && object->kind() == kArrayObject ? dynamic_cast<ArrayData*>(object->native()) : nullptr;
}

}  // namespace

void makeArrayObject(ScriptRuntime& rt, ScriptObject* object) {
  if (!object) return;
  object->setKind(kArrayObject);
  object->setNative(std::make_unique<ArrayData>());
  object->define(rt, names::length(), ScriptValue::number(0), kLengthAttributes);
}

ScriptValue newArray(ScriptRuntime& rt) {
  ScriptObject* a = rt.heap().create(rt.global());
  if (!a) return ScriptValue();
  ScriptValue result = ScriptValue::object(a);
  // The prototype is set only when _global holds an Array.prototype; otherwise the array keeps
  // whatever create gave it.
  if (ScriptObject* proto = globalPrototype(rt, names::array())) a->setPrototype(rt, ScriptValue::object(proto));
  makeArrayObject(rt, a);
  return result;
}

ScriptValue makeArray(ScriptRuntime& rt, std::span<const ScriptValue> elements, size_t length) {
  ScriptValue result = newArray(rt);
  ScriptObject* a = result.asObject();
  if (!a) return result;
  for (size_t i = 0; i < elements.size(); ++i) a->define(rt, Atom::fromInteger(int32_t(i)).get(), elements[i], 0);
  // The length is put only when it differs from the element count, so it passes through the
  // Array's beforePut. saturatedLength clamps a length past the int32 range.
  if (length != elements.size()) setArrayLength(rt, a, saturatedLength(length));
  return result;
}

bool isArray(const ScriptObject* object) { return object && object->kind() == kArrayObject; }

int32_t arrayLength(ScriptRuntime& rt, ScriptObject* object) {
  if (!object) return 0;
  if (ArrayData* data = arrayData(object)) return data->length(rt, *object);
  ScriptValue v;
  // Non-Array objects read `length` with get and truncate it; a failed get gives 0.
  if (!object->get(rt, names::length(), v, false)) return 0;
  return toInteger(rt, v);
}

void setArrayLength(ScriptRuntime& rt, ScriptObject* object, int32_t length) {
  // Going through put lets an Array's beforePut delete the elements past a smaller length.
  if (object) object->put(rt, names::length(), ScriptValue::number(double(length)));
}

void refreshArrayLength(ScriptRuntime& rt, ScriptObject* object) {
  if (ArrayData* data = arrayData(object)) {
    // Dropping the cache forces length() to find the record again and cache it afresh.
    data->forget();
    data->length(rt, *object);
  }
}

bool heldElements(ScriptRuntime& rt, ScriptObject* object, int32_t from, int32_t to, std::vector<HeldElement>& out) {
  // Refuses anything that is not an Array or has an empty range. It also refuses a range no wider
  // than the object's record count, since reading index by index is then no dearer.
  if (!isArray(object) || to <= from || uint64_t(to - from) <= object->recordCount()) return false;
  const int version = rt.version();
  int steps = 0;
  // A clip or __resolve anywhere on the chain, or an index on any prototype, could make a missing
  // element read as something other than undefined. prototypeSteps bounds the walk, so an endless
  // chain gives false.
  for (ScriptObject* o = object; o; o = o->prototype(rt)) {
    if (o->ownerClip() || o->findOwn(names::resolve(), version)) return false;
    if (++steps > rt.limits().prototypeSteps) return false;
    if (o == object) continue;
    for (PropertyRecord* r = o->firstRecord(); r; r = r->next)
      if (r->name->isIndex()) return false;
  }
  std::vector<int32_t> indexes;
  for (PropertyRecord* r = object->firstRecord(); r; r = r->next) {
    Atom* n = r->name.get();
    if (n->isIndex() && n->indexValue() >= from && n->indexValue() < to) indexes.push_back(int32_t(n->indexValue()));
  }
  // Record order is not index order, so the indexes are sorted. For example, records "5", "0" and
  // "length" over [0,1000) give elements 0 and 5.
  std::sort(indexes.begin(), indexes.end());
  out.clear();
  out.reserve(indexes.size());
  for (int32_t i : indexes) out.push_back({i, arrayElement(rt, object, i)});
  return true;
}

std::vector<ScriptValue> arrayValues(ScriptRuntime& rt, ScriptObject* object, HeapCharge& charge) {
  std::vector<ScriptValue> out;
  const int32_t n = arrayLength(rt, object);
  // The whole copy is charged before reading anything; a refused charge or a length of 0 or less
  // gives an empty vector.
  if (n <= 0 || !charge.take(size_t(n) * sizeof(ScriptValue))) return out;
  out.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    rt.runner().nativeProgress();
    // An abort partway through discards the values already copied.
    if (rt.aborted()) return {};
    out.push_back(arrayElement(rt, object, i));
  }
  return out;
}

ScriptValue arrayElement(ScriptRuntime& rt, ScriptObject* object, int32_t index) {
  ScriptValue v;
  // A null object leaves v at its default.
  if (object) object->get(rt, Atom::fromInteger(index).get(), v);
  return v;
}

void setArrayElement(ScriptRuntime& rt, ScriptObject* object, int32_t index, ScriptValue value) {
  if (object) object->put(rt, Atom::fromInteger(index).get(), std::move(value));
}

void appendArrayElement(ScriptRuntime& rt, ScriptObject* object, ScriptValue value) {
  if (!object) return;
  const int32_t n = arrayLength(rt, object);
  setArrayElement(rt, object, n, std::move(value));
  // An Array has already extended its length through beforePut. A plain object with length 2 gets
  // element "2" and then length 3, unless its length is already the int32 maximum.
  if (!isArray(object) && n < std::numeric_limits<int32_t>::max()) setArrayLength(rt, object, n + 1);
}

}  // namespace lumora
