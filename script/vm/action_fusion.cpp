/*
 * Lookahead over raw action bytes that finds which records after a boolean-producing action, or
 * after a register store, are consumed with it. It reads them with the same record reader as the
 * fetch loop.
 */
#include "script/vm/action_fusion.h"

#include "script/vm/action_reader.h"
#include "script/vm/opcodes/opcode_table.h"

namespace lumora {

// Comparison, logic and instanceof actions fuse; any other code pushes its boolean normally.
bool fusesBooleanResult(int code) {
  switch (code) {
    case A_EQUALS:
    case A_LESS:
    case A_AND:
    case A_OR:
    case A_STRING_EQUALS:
    case A_STRING_LESS:
    case A_EQUALS_TYPED:
    case A_LESS_TYPED:
    case A_STRICT_EQUALS:
    case A_GREATER:
    case A_STRING_GREATER:
    case A_INSTANCE_OF:
      return true;
    default:
      return false;
  }
}

namespace {
// Matches only a complete record with the wanted code, so a record crossing the buffer end is
// never consumed.
bool recordAt(const uint8_t* data, size_t size, size_t offset, uint8_t code, ActionRecord& record) {
  return readActionRecord(data, size, offset, record) == ActionStep::Record && record.code == code;
}
}  // namespace

// Trace: result, A_NOT, A_NOT, A_IF gives invert false, branch true, and next at the A_IF's end.
// Result, A_NOT, A_POP gives invert true and next after the A_NOT. A third A_NOT is not consumed,
// and it blocks a later A_IF.
BooleanFollowers peekBooleanFollowers(const uint8_t* data, size_t size, size_t recordEnd) {
  BooleanFollowers followers;
  followers.next = recordEnd;
  ActionRecord record;
  if (recordAt(data, size, followers.next, A_NOT, record)) {
    followers.invert = true;
    followers.next = record.end();
    if (recordAt(data, size, followers.next, A_NOT, record)) {
      followers.invert = false;
      followers.next = record.end();
    }
  }
  if (recordAt(data, size, followers.next, A_IF, record)) {
    // Read as the A_IF handler reads it, so a short payload branches alike.
    PayloadCursor cursor(data, record);
    followers.branch = true;
    followers.offset = cursor.s16();
    followers.next = record.end();
  }
  return followers;
}

bool peekStoreRegisterPop(const uint8_t* data, size_t size, size_t recordEnd, size_t& next) {
  ActionRecord record;
  if (!recordAt(data, size, recordEnd, A_POP, record)) return false;
  // `next` is written only on a match; on false it keeps its value.
  next = record.end();
  return true;
}

}  // namespace lumora
