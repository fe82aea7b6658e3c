#include "script/lib/array_sorter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "script/vm/array_object.h"
#include "script/lib/case_mapping.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/property_record.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Copies are reserved up to this many elements ahead of reading them.
constexpr size_t kReserveLimit = size_t(1) << 16;

int compareUnits(const std::u16string& a, const std::u16string& b, bool foldCase) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = foldCase ? upperCaseUnit(a[i]) : a[i];
    char16_t y = foldCase ? upperCaseUnit(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An own, stored value: sortOn looks at no prototype and runs no getter.
const ScriptValue* ownField(ScriptObject* o, Atom* name, int version) {
  PropertyRecord* r = o->findVisible(name, version);
  return r ? &r->value : nullptr;
}

}  // namespace

ArraySorter::ArraySorter(ScriptRuntime& rt, MovieClip* target, ArraySortRequest request)
    : rt_(rt), target_(target), request_(std::move(request)) {}

int ArraySorter::defaultCompare(const ScriptValue& a, const ScriptValue& b) const {
  if ((request_.flags & kSortNumeric) && a.isNumber() && b.isNumber()) {
    const double x = a.asNumber(), y = b.asNumber();
    if (std::isnan(x) || std::isnan(y)) return -1;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  ScriptStringRef sa = toScriptString(rt_, a);
  ScriptStringRef sb = toScriptString(rt_, b);
  return compareUnits(sa->units(), sb->units(), request_.flags & kSortCaseInsensitive);
}

int ArraySorter::fieldCompare(const ScriptValue& a, const ScriptValue& b) const {
  ScriptObject* oa = a.objectOrClipObject();
  ScriptObject* ob = b.objectOrClipObject();
  if (!oa || !ob) return defaultCompare(a, b);
  static const ScriptValue undefined;
  const int version = rt_.version();
  for (const AtomRef& field : request_.fields) {
    const ScriptValue* va = ownField(oa, field.get(), version);
    const ScriptValue* vb = ownField(ob, field.get(), version);
    if (!va && !vb) continue;
    int c = defaultCompare(va ? *va : undefined, vb ? *vb : undefined);
    if (c != 0) return c;
  }
  return 0;
}

int ArraySorter::compareWithoutFunction(const ScriptValue& a, const ScriptValue& b) const {
  return request_.sortOn ? fieldCompare(a, b) : defaultCompare(a, b);
}

double ArraySorter::compare(const ScriptValue& a, const ScriptValue& b) {
  if (request_.compareFunction.isUndefined()) {
    rt_.runner().nativeProgress();
    return compareWithoutFunction(a, b);
  }
  if (rt_.aborted()) return 0;
  ScriptValue args[2] = {a, b};
  ScriptValue result;
  callFunction(rt_, request_.compareFunction, ScriptValue(), args, result, target_);
  return toNumber(rt_, result);  // NaN is not above 0
}

// A consistent comparison stops j at the range start at the latest (the
// pivot is not above itself). A comparison function that places a value
// after itself would run j below the range, swap outside it and leave the
// range unsplit, sorting it again for ever; j is held at the range start
// instead, so every split makes both sides smaller. The calls made are the
// same either way.
void ArraySorter::quicksort() {
  if (p_.size() < 2) return;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  ranges.emplace_back(0, int64_t(p_.size()) - 1);
  while (!ranges.empty() && !rt_.aborted()) {
    auto [lo, hi] = ranges.back();
    ranges.pop_back();
    if (lo >= hi) continue;
    const uint32_t pivotIndex = p_[lo];
    const ScriptValue pivot = values_[pivotIndex];
    int64_t i = lo, j = hi;
    for (;;) {
      while (i <= hi && !(compare(values_[p_[i]], pivot) > 0)) ++i;
      while (j >= lo && compare(values_[p_[j]], pivot) > 0) --j;
      if (j < lo) j = lo;
      if (i < j) {
        std::swap(p_[i], p_[j]);
        continue;
      }
      break;
    }
    if (p_[lo] == pivotIndex) std::swap(p_[lo], p_[j]);
    ranges.emplace_back(j + 1, hi);
    ranges.emplace_back(lo, j - 1);
  }
}

ScriptValue ArraySorter::sort(ScriptObject* array) {
  ObjectHold keep(array);
  const int32_t n = std::max(arrayLength(rt_, array), 0);
  // A length far beyond the elements present grows the copies as they are
  // read, and the time limit can stop the reading.
  const size_t expected = std::min<size_t>(size_t(n), kReserveLimit);
  values_.reserve(expected);
  p_.reserve(expected);
  for (int32_t k = 0; k < n && !rt_.aborted(); ++k) {
    rt_.runner().nativeProgress();
    values_.push_back(arrayElement(rt_, array, k));
    p_.push_back(uint32_t(k));
  }
  quicksort();
  // A sort stopped by the time limit leaves the array as it was.
  if (rt_.aborted()) return ScriptValue();
  if (request_.flags & kSortDescending) std::reverse(p_.begin(), p_.end());
  if (request_.flags & kSortUniqueSort) {
    for (size_t k = 1; k < p_.size(); ++k)
      if (compareWithoutFunction(values_[p_[k - 1]], values_[p_[k]]) == 0) return ScriptValue::number(0);
  }
  if (request_.flags & kSortReturnIndexedArray) {
    std::vector<ScriptValue> indexes;
    indexes.reserve(p_.size());
    for (uint32_t i : p_) indexes.push_back(ScriptValue::number(double(i)));
    return makeArray(rt_, indexes);
  }
  for (size_t k = 0; k < p_.size(); ++k)
    if (p_[k] != k) setArrayElement(rt_, array, int32_t(k), values_[p_[k]]);
  return ScriptValue::object(array);
}

}  // namespace lumora
