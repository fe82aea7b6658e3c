/*
 * Checks the action opcode table. Hand-verified rows check the name, payload kind and stack effect
 * of each entry, and the test confirms that codes and names without an entry are rejected. Rules
 * that must hold across the whole table are checked by walking the sorted entry array itself.
 */
#include "script/vm/opcodes/opcode_table.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(OpcodeTable, HandCheckedRows) {
  struct Row {
    int code;
    const char* name;
    ActionPayload payload;
    int pops, pushes;
  } rows[] = {
      {0x00, "A_END", ActionPayload::None, 0, 0},
      {0x0A, "A_ADD", ActionPayload::None, 2, 1},
      {0x15, "A_STRING_EXTRACT", ActionPayload::None, 3, 1},
      {0x27, "A_START_DRAG", ActionPayload::None, kStackVaries, 0},
      {0x4C, "A_DUPLICATE", ActionPayload::None, 1, 2},
      {0x4D, "A_SWAP", ActionPayload::None, 2, 2},
      {0x3E, "A_RETURN", ActionPayload::None, 0, 0},
      {0x55, "A_ENUMERATE_VALUE", ActionPayload::None, 1, kStackVaries},
      {0x87, "A_STORE_REGISTER", ActionPayload::Register, 0, 0},
      {0x8A, "A_WAIT_FOR_FRAME", ActionPayload::FrameAndSkip, 0, 0},
      {0x8E, "A_DEFINE_FUNCTION2", ActionPayload::Function2, 0, kStackVaries},
      {0x96, "A_PUSH", ActionPayload::Push, 0, kStackVaries},
      {0x9D, "A_IF", ActionPayload::Branch, 1, 0},
      {0x9E, "A_CALL_FRAME", ActionPayload::Empty, 1, 0},
      {0x9F, "A_GOTO_FRAME_DYNAMIC", ActionPayload::GotoFlags, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OpcodeInfo* info = opcodeInfo(row.code);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, row.name);
    EXPECT_EQ(info->payload, row.payload);
    EXPECT_EQ(info->pops, row.pops);
    EXPECT_EQ(info->pushes, row.pushes);
    // Name lookup must give back the same code, so opcodeInfo and opcodeByName stay inverse for
    // each listed row.
    EXPECT_EQ(opcodeByName(row.name), row.code);
  }
  EXPECT_EQ(A_GOTO_LABEL, 0x8C);
  EXPECT_EQ(A_SHIFT_RIGHT_UNSIGNED, 0x65);
}

TEST(OpcodeTable, UnlistedCodes) {
  for (int code : {0x01, 0x02, 0x03, 0x16, 0x19, 0x2D, 0x6A, 0x7F})
    EXPECT_EQ(opcodeInfo(code), nullptr) << code;
  EXPECT_EQ(opcodeName(0x80), nullptr);
  // Codes outside 0 to 255 give null instead of reading past the table.
  EXPECT_EQ(opcodeInfo(-1), nullptr);
  EXPECT_EQ(opcodeInfo(256), nullptr);
  EXPECT_EQ(opcodeByName("A_BOGUS"), -1);
  // Name lookup is case-sensitive, and any unknown name gives -1.
  EXPECT_EQ(opcodeByName("a_push"), -1);
  // Codes without an entry still get a payload kind from their range: a short code reads as None
  // and a long code as Opaque.
  EXPECT_EQ(opcodePayload(0x02), ActionPayload::None);
  EXPECT_EQ(opcodePayload(0xA5), ActionPayload::Opaque);
}

// Short codes never carry a payload and long codes always have a layout:
// the record format depends on it.
TEST(OpcodeTable, PayloadAgreesWithRecordLength) {
  int entries = 0;
  int previous = -1;
  // Codes must rise strictly, only short codes may lack a payload, no entry may be Opaque, and
  // opcodeInfo must return the entry's own address.
  for (const OpcodeInfo* info = opcodeTableBegin(); info != opcodeTableEnd(); ++info, ++entries) {
    SCOPED_TRACE(info->name);
    EXPECT_GT(info->code, previous);
    previous = info->code;
    EXPECT_EQ(info->payload == ActionPayload::None, info->code < kLongActionCode);
    EXPECT_NE(info->payload, ActionPayload::Opaque);
    EXPECT_EQ(opcodeInfo(info->code), info);
  }
  // Adding or dropping an opcode means changing this count.
  EXPECT_EQ(entries, 101);
}

}  // namespace
}  // namespace lumora
