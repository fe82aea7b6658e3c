/*
 * Growable value stack whose push reports allocation failure as false instead of throwing, and
 * whose pop and peek give undefined beyond the bottom.
 */
#include "script/value_stack.h"

#include <new>

namespace lumora {

bool ValueStack::push(ScriptValue value) {
  if (values_.size() == values_.capacity()) {
    // Capacity starts at kInitialCapacity and then doubles; reserving before push_back turns
    // bad_alloc into false with the stack unchanged.
    size_t grown = values_.empty() && values_.capacity() == 0 ? kInitialCapacity : values_.capacity() * 2;
    try {
      values_.reserve(grown);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  values_.push_back(std::move(value));
  return true;
}

ScriptValue ValueStack::pop() {
  if (values_.empty()) return ScriptValue();
  ScriptValue v = std::move(values_.back());
  values_.pop_back();
  return v;
}

// Depth 0 is the top; a depth at or past the size returns a shared undefined value.
const ScriptValue& ValueStack::peek(size_t depth) const {
  static const ScriptValue undefined;
  return depth < values_.size() ? values_[values_.size() - 1 - depth] : undefined;
}

// Keeps the bottom `depth` values; a depth at or above the size leaves the stack as it is.
void ValueStack::truncate(size_t depth) {
  if (depth < values_.size()) values_.resize(depth);
}

}  // namespace lumora
