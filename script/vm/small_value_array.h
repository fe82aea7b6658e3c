#pragma once
// A short array of values kept in place, spilling to the heap only past
// kInPlace: the registers and the arguments of a call, which nearly always
// fit, so that a plain call allocates nothing for them.
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "script/vm/script_value.h"

namespace lumora {

class SmallValueArray {
 public:
  static constexpr size_t kInPlace = 8;

  SmallValueArray() = default;
  SmallValueArray(const SmallValueArray&) = delete;
  SmallValueArray& operator=(const SmallValueArray&) = delete;
  SmallValueArray(SmallValueArray&& o) noexcept { takeFrom(o); }
  SmallValueArray& operator=(SmallValueArray&& o) noexcept {
    if (this != &o) {
      clear();
      takeFrom(o);
    }
    return *this;
  }
  ~SmallValueArray() { clear(); }

  // Makes the array `n` undefined values long (what it held is dropped).
  void assignUndefined(size_t n) {
    clear();
    if (n > kInPlace) heap_ = std::make_unique<ScriptValue[]>(n);
    else
      for (size_t i = 0; i < n; ++i) new (inPlace() + i) ScriptValue();
    size_ = n;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ScriptValue* data() { return heap_ ? heap_.get() : inPlace(); }
  const ScriptValue* data() const { return heap_ ? heap_.get() : inPlace(); }
  ScriptValue& operator[](size_t i) { return data()[i]; }
  const ScriptValue& operator[](size_t i) const { return data()[i]; }
  ScriptValue* begin() { return data(); }
  ScriptValue* end() { return data() + size_; }
  const ScriptValue* begin() const { return data(); }
  const ScriptValue* end() const { return data() + size_; }
  std::span<const ScriptValue> values() const { return {data(), size_}; }

  void clear() {
    if (heap_) {
      heap_.reset();
    } else {
      for (size_t i = 0; i < size_; ++i) inPlace()[i].~ScriptValue();
    }
    size_ = 0;
  }

 private:
  ScriptValue* inPlace() { return reinterpret_cast<ScriptValue*>(storage_); }
  const ScriptValue* inPlace() const { return reinterpret_cast<const ScriptValue*>(storage_); }
  void takeFrom(SmallValueArray& o) {
    if (o.heap_) {
      heap_ = std::move(o.heap_);
    } else {
      for (size_t i = 0; i < o.size_; ++i) {
        new (inPlace() + i) ScriptValue(std::move(o.inPlace()[i]));
        o.inPlace()[i].~ScriptValue();
      }
    }
    size_ = std::exchange(o.size_, 0);
  }

  alignas(ScriptValue) unsigned char storage_[kInPlace * sizeof(ScriptValue)];
  std::unique_ptr<ScriptValue[]> heap_;
  size_t size_ = 0;
};

}  // namespace lumora
