#pragma once
// The interpreter's value stack: one growable array shared by every list
// and function of a run. Storage is taken on the first push (128 values)
// and doubles whenever it is full; there is no fixed maximum. Popping an
// empty stack yields undefined, so malformed byte code never underflows.
#include <cstddef>
#include <utility>
#include <vector>

#include "script/vm/script_value.h"

namespace lumora {

class ValueStack {
 public:
  static constexpr size_t kInitialCapacity = 128;

  // False when the value could not be stored (out of memory): it is dropped.
  // Inlined: it is most of what a push instruction does.
  [[gnu::always_inline]] bool push(ScriptValue value) {
    if (values_.size() == values_.capacity() && !grow()) return false;
    values_.push_back(std::move(value));
    return true;
  }
  ScriptValue pop() {
    if (values_.empty()) return ScriptValue();
    ScriptValue v = std::move(values_.back());
    values_.pop_back();
    return v;
  }
  // The value `depth` places below the top (0 is the top); undefined when
  // the stack is not that deep.
  const ScriptValue& peek(size_t depth = 0) const {
    return depth < values_.size() ? values_[values_.size() - 1 - depth] : undefined_;
  }
  // The slot itself, for operations that compute in place; the stack must
  // hold more than `depth` values.
  ScriptValue& slot(size_t depth) { return values_[values_.size() - 1 - depth]; }

  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  // Pops values until `depth` remain.
  void truncate(size_t depth) {
    if (depth < values_.size()) values_.resize(depth);
  }
  void clear() { truncate(0); }

 private:
  // Makes room for one more value; false when memory ran out.
  bool grow();

  static const ScriptValue undefined_;
  std::vector<ScriptValue> values_;
};

}  // namespace lumora
