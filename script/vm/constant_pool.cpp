/*
 * Splits a constant-pool payload into NUL-terminated entries over a private copy of its bytes, and
 * makes each entry's string value only when entry first asks for it.
 */
#include "script/vm/constant_pool.h"

#include <cstring>

namespace lumora {

RefPtr<ConstantPool> ConstantPool::parse(std::span<const uint8_t> payload, int version) {
  RefPtr<ConstantPool> pool(new ConstantPool);
  pool->version_ = version;
  pool->bytes_.assign(payload.begin(), payload.end());
  pool->bytes_.push_back('\0');
  // The count is little-endian. Bytes 2,0 then "a\0bc\0" give offsets 2 and 4. A larger count
  // stops at the last terminated string, and an unterminated tail is dropped.
  size_t count = payload.size() >= 2 ? payload[0] | (payload[1] << 8) : 0;
  size_t pos = 2;
  for (size_t i = 0; i < count && pos < payload.size(); ++i) {
    const void* nul = std::memchr(pool->bytes_.data() + pos, '\0', payload.size() - pos);
    if (!nul) break;
    pool->offsets_.push_back(static_cast<uint32_t>(pos));
    pos = static_cast<const char*>(nul) - pool->bytes_.data() + 1;
  }
  pool->values_.resize(pool->offsets_.size());
  return pool;
}

bool ConstantPool::madeFrom(std::span<const uint8_t> payload, int version) const {
  return version == version_ && payload.size() + 1 == bytes_.size() &&
         std::memcmp(payload.data(), bytes_.data(), payload.size()) == 0;
}

std::string_view ConstantPool::text(size_t i) const {
  return i < offsets_.size() ? std::string_view(bytes_.data() + offsets_[i]) : std::string_view();
}

ScriptValue ConstantPool::entry(size_t i) {
  if (i >= offsets_.size()) return ScriptValue();
  // Undefined marks an entry not yet made; the string made here is reused on later calls.
  if (values_[i].isUndefined()) values_[i] = ScriptValue::string(ScriptString::make(text(i), version_));
  return values_[i];
}

}  // namespace lumora
