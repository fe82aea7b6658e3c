#pragma once
// The interpreter's value stack: one growable array shared by every list
// and function of a run. Storage is taken on the first push (128 values)
// and doubles whenever it is full; there is no fixed maximum. Popping an
// empty stack yields undefined, so malformed byte code never underflows.
#include <cstddef>
#include <new>
#include <utility>

#include "script/vm/script_value.h"

namespace lumora {

class ValueStack {
 public:
  static constexpr size_t kInitialCapacity = 128;

  ValueStack() = default;
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack();

  // False when the value could not be stored (out of memory): it is dropped.
  // Inlined, and with storage of its own rather than a vector's, whose
  // push carries a second growth path: it is most of what a push
  // instruction does.
  [[gnu::always_inline]] bool push(ScriptValue value) {
    if (size_ == capacity_ && !grow()) return false;
    new (values_ + size_) ScriptValue(std::move(value));
    ++size_;
    return true;
  }
  ScriptValue pop() {
    if (size_ == 0) return ScriptValue();
    ScriptValue& top = values_[size_ - 1];
    ScriptValue v = std::move(top);
    top.~ScriptValue();
    --size_;
    return v;
  }
  // The value `depth` places below the top (0 is the top); undefined when
  // the stack is not that deep.
  const ScriptValue& peek(size_t depth = 0) const {
    return depth < size_ ? values_[size_ - 1 - depth] : undefined_;
  }
  // The slot itself, for operations that compute in place; the stack must
  // hold more than `depth` values.
  ScriptValue& slot(size_t depth) { return values_[size_ - 1 - depth]; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Pops values until `depth` remain.
  void truncate(size_t depth) {
    if (depth >= size_) return;
    for (size_t i = depth; i < size_; ++i) values_[i].~ScriptValue();
    size_ = depth;
  }
  void clear() { truncate(0); }

 private:
  // Makes room for one more value; false when memory ran out.
  bool grow();

  static const ScriptValue undefined_;
  ScriptValue* values_ = nullptr;  // raw storage; [0, size_) holds values
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace lumora
