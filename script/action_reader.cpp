/*
 * Reads action records from a byte buffer. Each record has a one-byte code, and codes at or above
 * kLongActionCode also carry a two-byte little-endian payload length. ActionReader moves its
 * position only past complete records, so End and Truncated leave it where it was.
 */
#include "script/action_reader.h"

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
  // For example, with size 10 and offset 4 the payload starts at 7, so any declared length above 3
  // is Truncated.
  if (record.payloadSize > size - record.payloadOffset) return ActionStep::Truncated;
  return ActionStep::Record;
}

ActionStep ActionReader::next(ActionRecord& record) {
  ActionStep step = readActionRecord(data_, size_, position_, record);
  if (step == ActionStep::Record) position_ = record.end();
  return step;
}

std::string_view PayloadCursor::string() {
  int32_t start = stream_.position;
  const char* text = stream_.readString();
  if (!text) return {};
  return std::string_view(text, static_cast<size_t>(stream_.position - 1 - start));
}

}  // namespace lumora
