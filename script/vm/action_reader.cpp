/*
 * Moves the list reader from record to record and slices payload strings out of the buffer.
 */
#include "script/vm/action_reader.h"

namespace lumora {

ActionStep ActionReader::next(ActionRecord& record) {
  ActionStep step = readActionRecord(data_, size_, position_, record);
  // End and Truncated leave the position unchanged.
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
