#pragma once
// The string table of running byte code (A_CONSTANT_POOL): a private copy of
// the payload, the offset of each NUL-terminated entry, and each entry's
// string value made on first use. Shared by reference count between the
// context that made it and the functions defined while it was in force.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "script/vm/script_value.h"

namespace lumora {

class ConstantPool {
 public:
  // Reads the payload: u16 count (0 when shorter than two bytes), then the
  // strings. Entries that the payload does not hold in full are absent.
  static RefPtr<ConstantPool> parse(std::span<const uint8_t> payload, int version);

  size_t size() const { return offsets_.size(); }
  // Whether the pool was made from these payload bytes in this version.
  bool madeFrom(std::span<const uint8_t> payload, int version) const;
  // The string value of entry i, or undefined when out of range.
  ScriptValue entry(size_t i);
  std::string_view text(size_t i) const;

  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }

 private:
  ConstantPool() = default;
  std::vector<char> bytes_;
  std::vector<uint32_t> offsets_;
  std::vector<ScriptValue> values_;
  int version_ = 7;
  uint32_t refs_ = 0;
};

}  // namespace lumora
