#pragma once
// Bounds-checked reading of action byte code.
//
// An action list is untrusted bytes: a length field may point past the end of
// the tag, a string may lack its terminator. The reader never looks outside
// the buffer it was given: the end of the buffer reads as A_END, a record
// whose header or payload would cross the end is reported as Truncated, and a
// PayloadCursor never reads past its payload (a short read yields zeros and
// sets a sticky flag, checked once at the end of a record).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/stream_cursor.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {

struct ActionRecord {
  uint8_t code = 0;
  size_t offset = 0;         // of the opcode byte
  size_t payloadOffset = 0;  // offset + 1, or offset + 3 for long codes
  size_t payloadSize = 0;
  // Where execution continues and every branch offset is measured from.
  size_t end() const { return payloadOffset + payloadSize; }
};

enum class ActionStep : uint8_t {
  Record,     // a record other than A_END was read
  End,        // A_END was read, or the buffer ends at this offset
  Truncated,  // the record's header or payload crosses the end of the buffer
};

// Reads the record starting at `offset`. On Record and on End by an A_END
// byte, `record` describes it; on Truncated, `record.offset` is set and the
// rest describes as much as could be read.
inline ActionStep readActionRecord(const uint8_t* data, size_t size, size_t offset, ActionRecord& record) {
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

// Walks a list record by record; the interpreter moves it with seek() on
// branches.
class ActionReader {
 public:
  ActionReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads the record at the current position and moves past it.
  ActionStep next(ActionRecord& record);

  void seek(size_t offset) { position_ = offset; }
  size_t position() const { return position_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Little-endian fields and NUL-terminated strings of one payload: the core's
// stream cursor confined to the payload, so a record can never read into the
// next one.
class PayloadCursor {
 public:
  PayloadCursor(const uint8_t* data, size_t size) : stream_(data, static_cast<int32_t>(size)) {}
  PayloadCursor(const uint8_t* buffer, const ActionRecord& record)
      : PayloadCursor(buffer + record.payloadOffset, record.payloadSize) {}

  uint8_t u8() { return stream_.readU8(); }
  uint16_t u16() { return stream_.readU16(); }
  int16_t s16() { return stream_.readS16(); }
  uint32_t u32() { return stream_.readU32(); }
  int32_t s32() { return static_cast<int32_t>(u32()); }
  // The bytes up to the terminator, which is consumed. Without a terminator
  // the cursor fails, moves to the end and returns an empty view.
  std::string_view string();

  size_t position() const { return static_cast<size_t>(stream_.position); }
  size_t remaining() const { return static_cast<size_t>(stream_.end() - stream_.position); }
  bool atEnd() const { return stream_.position >= stream_.end(); }
  bool failed() const { return stream_.error; }

 private:
  StreamCursor stream_;
};

}  // namespace lumora
