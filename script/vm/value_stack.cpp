#include "script/vm/value_stack.h"

#include <new>

namespace lumora {

const ScriptValue ValueStack::undefined_;

bool ValueStack::grow() {
  size_t grown = values_.empty() && values_.capacity() == 0 ? kInitialCapacity : values_.capacity() * 2;
  try {
    values_.reserve(grown);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace lumora
