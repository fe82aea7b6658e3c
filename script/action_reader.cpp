#include "script/action_reader.h"

#include <cstring>

#include "script/opcode_table.h"

namespace lumora {

ActionStep readActionRecord(const uint8_t* data, size_t size, size_t offset, ActionRecord& record) {
  record = ActionRecord{};
  record.offset = offset;
  record.payloadOffset = offset + 1;
  if (offset >= size) return ActionStep::End;
  record.code = data[offset];
  if (record.code == A_END) return ActionStep::End;
  if (record.code < kLongActionCode) return ActionStep::Record;
  if (size - offset < 3) return ActionStep::Truncated;
  record.payloadOffset = offset + 3;
  record.payloadSize = data[offset + 1] | data[offset + 2] << 8;
  if (record.payloadSize > size - record.payloadOffset) return ActionStep::Truncated;
  return ActionStep::Record;
}

ActionStep ActionReader::next(ActionRecord& record) {
  ActionStep step = readActionRecord(data_, size_, position_, record);
  if (step == ActionStep::Record) position_ = record.end();
  return step;
}

uint8_t PayloadCursor::u8() {
  if (remaining() < 1) {
    failed_ = true;
    return 0;
  }
  return data_[position_++];
}

uint16_t PayloadCursor::u16() {
  if (remaining() < 2) {
    failed_ = true;
    position_ = size_;
    return 0;
  }
  uint16_t value = data_[position_] | data_[position_ + 1] << 8;
  position_ += 2;
  return value;
}

uint32_t PayloadCursor::u32() {
  if (remaining() < 4) {
    failed_ = true;
    position_ = size_;
    return 0;
  }
  const uint8_t* p = data_ + position_;
  position_ += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string_view PayloadCursor::string() {
  if (remaining() == 0) {
    failed_ = true;
    return {};
  }
  const uint8_t* start = data_ + position_;
  const void* nul = std::memchr(start, 0, remaining());
  if (!nul) {
    failed_ = true;
    std::string_view rest(reinterpret_cast<const char*>(start), remaining());
    position_ = size_;
    return rest;
  }
  size_t length = static_cast<const uint8_t*>(nul) - start;
  position_ += length + 1;
  return std::string_view(reinterpret_cast<const char*>(start), length);
}

}  // namespace lumora
