/*
 * Grows the stack's raw storage by doubling it (0, 128, 256, …), moving each held value across
 * before the old block is freed.
 */
#include "script/vm/value_stack.h"

#include <cstdint>
#include <new>

namespace lumora {

const ScriptValue ValueStack::undefined_;

ValueStack::~ValueStack() {
  clear();
  ::operator delete(values_);
}

bool ValueStack::grow() {
  const size_t grown = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
  // An overflowing size or a failed allocation returns false and leaves the stack as it was.
  if (grown > SIZE_MAX / sizeof(ScriptValue)) return false;
  auto* fresh = static_cast<ScriptValue*>(
      ::operator new(grown * sizeof(ScriptValue), std::nothrow));
  if (!fresh) return false;
  for (size_t i = 0; i < size_; ++i) {
    new (fresh + i) ScriptValue(std::move(values_[i]));
    values_[i].~ScriptValue();
  }
  ::operator delete(values_);
  values_ = fresh;
  capacity_ = grown;
  return true;
}

}  // namespace lumora
