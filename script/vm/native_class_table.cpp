/*
 * Keeps native classes sorted by number so add and find both binary-search with lower_bound;
 * adding an existing number overwrites it in place.
 */
#include "script/vm/native_class_table.h"

#include <algorithm>

#include "script/vm/function_object.h"

namespace lumora {
namespace {

bool numberBelow(const NativeClass& c, int number) { return c.number < number; }

}  // namespace

void NativeClassTable::add(const NativeClass& nativeClass) {
  auto it = std::lower_bound(classes_.begin(), classes_.end(), nativeClass.number, numberBelow);
  if (it != classes_.end() && it->number == nativeClass.number) {
    *it = nativeClass;
  } else {
    classes_.insert(it, nativeClass);
  }
}

void NativeClassTable::add(std::span<const NativeClass> classes) {
  for (const NativeClass& c : classes) add(c);
}

const NativeClass* NativeClassTable::find(int number) const {
  auto it = std::lower_bound(classes_.begin(), classes_.end(), number, numberBelow);
  // lower_bound lands on the first class not below number, so anything but an exact match means
  // the class is absent.
  if (it == classes_.end() || it->number != number) return nullptr;
  return &*it;
}

void nativesNotBuilt(NativeCallRecord& call) { call.result.clear(); }

}  // namespace lumora
