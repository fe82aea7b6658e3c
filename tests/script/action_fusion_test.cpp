/*
 * Tests the byte-level peeks that let a boolean-producing action be merged with the actions after
 * it. peekBooleanFollowers is given lists that start with one A_EQUALS byte and reads from offset
 * 1: it cancels pairs of nots, takes a following if with its 16-bit offset, and reports where
 * reading resumes. peekStoreRegisterPop looks for a pop right after a store, and
 * fusesBooleanResult is counted across the whole opcode table.
 */
#include "script/vm/action_fusion.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/vm/opcodes/opcode_table.h"

namespace lumora {
namespace {

TEST(ActionFusion, BooleanFollowers) {
  // Each list starts with A_EQUALS (one byte); the followers start at 1.
  struct Case {
    std::vector<uint8_t> bytes;
    bool invert, branch;
    int16_t offset;
    // Offset just past the last follower consumed; 1 when nothing is taken.
    size_t next;
  } cases[] = {
      {{0x0E, 0x07}, false, false, 0, 1},                                 // nothing to consume
      {{0x0E, 0x12, 0x07}, true, false, 0, 2},                            // one not
      {{0x0E, 0x12, 0x12, 0x07}, false, false, 0, 3},                     // two cancel
      {{0x0E, 0x12, 0x12, 0x12}, false, false, 0, 3},                     // a third is left
      {{0x0E, 0x9D, 0x02, 0x00, 0x05, 0x00}, false, true, 5, 6},          // if
      {{0x0E, 0x12, 0x9D, 0x02, 0x00, 0xFE, 0xFF}, true, true, -2, 7},    // not, if
      {{0x0E, 0x12, 0x12, 0x9D, 0x02, 0x00, 0x01, 0x00}, false, true, 1, 8},
      {{0x0E, 0x9D, 0x00, 0x00}, false, true, 0, 4},                      // short if reads 0
      {{0x0E, 0x9D, 0x02, 0x00, 0x05}, false, false, 0, 1},               // if crossing the end
      {{0x0E, 0x99, 0x02, 0x00, 0x05, 0x00}, false, false, 0, 1},         // a jump is not consumed
      {{0x0E}, false, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Reads from offset 1, just past the A_EQUALS byte, as if that action had just run.
    BooleanFollowers f = peekBooleanFollowers(c.bytes.data(), c.bytes.size(), 1);
    EXPECT_EQ(f.invert, c.invert);
    EXPECT_EQ(f.branch, c.branch);
    EXPECT_EQ(f.offset, c.offset);
    EXPECT_EQ(f.next, c.next);
  }
}

TEST(ActionFusion, StoreRegisterPop) {
  const std::vector<uint8_t> pop = {0x87, 0x01, 0x00, 0x01, 0x17, 0x07};
  size_t next = 0;
  // The store record takes offsets 0 to 3, so the follower is looked for at 4 and next lands just
  // past it, at 5.
  EXPECT_TRUE(peekStoreRegisterPop(pop.data(), pop.size(), 4, next));
  EXPECT_EQ(next, 5u);
  const std::vector<uint8_t> other = {0x87, 0x01, 0x00, 0x01, 0x07};
  EXPECT_FALSE(peekStoreRegisterPop(other.data(), other.size(), 4, next));
  // Cut to 4 bytes, there is no byte at the offset to look at, so the peek fails.
  EXPECT_FALSE(peekStoreRegisterPop(other.data(), 4, 4, next));
}

TEST(ActionFusion, FusingActions) {
  int count = 0;
  for (const OpcodeInfo* info = opcodeTableBegin(); info != opcodeTableEnd(); ++info)
    count += fusesBooleanResult(info->code);
  // Exactly 12 opcodes in the table fuse; adding one to the set or dropping one changes this
  // count.
  EXPECT_EQ(count, 12);
  EXPECT_TRUE(fusesBooleanResult(A_INSTANCE_OF));
  EXPECT_TRUE(fusesBooleanResult(A_GREATER));
  EXPECT_FALSE(fusesBooleanResult(A_NOT));
  EXPECT_FALSE(fusesBooleanResult(A_DELETE_MEMBER));
}

}  // namespace
}  // namespace lumora
