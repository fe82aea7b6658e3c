/*
 * Tests the reader that walks action records in a buffer, the PayloadCursor that reads inside one
 * record's payload, and the decoders built on that cursor for push items, function headers and try
 * headers. Records such as 0x06 are a single byte, while records such as 0x81 carry a two-byte
 * little-endian length with the payload after it. Reading never goes past the buffer: its end
 * reads as A_END, and any record cut short comes back as Truncated rather than being read.
 */
#include "script/vm/action_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/vm/action_payloads.h"

namespace lumora {
namespace {

TEST(ActionReader, WalksRecordsAndStopsAtEnd) {
  // A_PLAY, A_GOTO_FRAME 3, A_STOP, A_END, then bytes that must not be read.
  const std::vector<uint8_t> bytes = {0x06, 0x81, 0x02, 0x00, 0x03, 0x00, 0x07, 0x00, 0x96};
  ActionReader reader(bytes.data(), bytes.size());
  ActionRecord r;
  ASSERT_EQ(reader.next(r), ActionStep::Record);
  EXPECT_EQ(r.code, 0x06);
  EXPECT_EQ(r.end(), 1u);
  ASSERT_EQ(reader.next(r), ActionStep::Record);
  EXPECT_EQ(r.code, 0x81);
  // 0x81 sits at offset 1 with its length at 2 and 3, so the payload starts at 4 and, being 2
  // bytes, ends at 6.
  EXPECT_EQ(r.payloadOffset, 4u);
  EXPECT_EQ(r.payloadSize, 2u);
  EXPECT_EQ(r.end(), 6u);
  ASSERT_EQ(reader.next(r), ActionStep::Record);
  EXPECT_EQ(r.code, 0x07);
  // The A_END at offset 7 stops the walk, and the 0x96 after it is never looked at.
  EXPECT_EQ(reader.next(r), ActionStep::End);
  EXPECT_EQ(r.offset, 7u);
  EXPECT_EQ(reader.position(), 7u);  // End does not move on
}

TEST(ActionReader, BufferEdges) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t offset;
    ActionStep step;
  } cases[] = {
      {{}, 0, ActionStep::End},                        // end of buffer reads as A_END
      {{0x06}, 1, ActionStep::End},
      {{0x06}, 7, ActionStep::End},                    // past the end
      {{0x96}, 0, ActionStep::Truncated},              // no length
      {{0x96, 0x01}, 0, ActionStep::Truncated},        // half a length
      {{0x96, 0x02, 0x00, 0x05}, 0, ActionStep::Truncated},  // payload crosses the end
      {{0x96, 0x00, 0x00}, 0, ActionStep::Record},     // empty payload
      {{0x96, 0xFF, 0xFF}, 0, ActionStep::Truncated},
  };
  for (const Case& c : cases) {
    ActionRecord r;
    // Reads one record at the given offset; an offset at or past the end gives End rather than an
    // error.
    EXPECT_EQ(readActionRecord(c.bytes.data(), c.bytes.size(), c.offset, r), c.step)
        << testing::PrintToString(c.bytes) << " at " << c.offset;
  }
}

TEST(PayloadCursor, ShortReadsFailWithoutReadingOn) {
  const uint8_t bytes[] = {0x34, 0x12, 0x41, 0x42};
  // The first u16 reads 0x34 0x12 little-endian as 0x1234; the second has one byte left, so it
  // returns 0 and marks the cursor failed.
  PayloadCursor c(bytes, 3);  // the fourth byte is outside the payload
  EXPECT_EQ(c.u16(), 0x1234);
  EXPECT_EQ(c.u16(), 0);
  EXPECT_TRUE(c.failed());
  EXPECT_TRUE(c.atEnd());

  // The string reader needs a zero terminator inside the payload, otherwise it gives "" and fails.
  PayloadCursor s(bytes + 2, 2);  // "AB" without its terminator
  EXPECT_EQ(s.string(), "");
  EXPECT_TRUE(s.failed());
  EXPECT_TRUE(s.atEnd());

  // With no bytes at all, every read gives its default value and fails.
  PayloadCursor e(nullptr, 0);
  EXPECT_EQ(e.string(), "");
  EXPECT_EQ(e.u8(), 0);
  EXPECT_TRUE(e.failed());
}

TEST(PushItems, DecodeEachTypeAndSkipUnknownTypes) {
  const std::vector<uint8_t> payload = {
      0x00, 'h', 'i', 0x00,                            // string
      0x01, 0x00, 0x00, 0xC0, 0x3F,                    // float 1.5
      0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00,  // double 1.0, high half first
      0x07, 0xFE, 0xFF, 0xFF, 0xFF,                    // int -2
      0x0C,                                            // unknown type: one byte
      0x09, 0x2C, 0x01,                                // pool16 300
      0x04,                                            // register, cut short
  };
  PayloadCursor c(payload.data(), payload.size());
  PushItem item;
  ASSERT_TRUE(readPushItem(c, item));
  EXPECT_EQ(item.string, "hi");
  ASSERT_TRUE(readPushItem(c, item));
  EXPECT_EQ(pushFloat(item), 1.5f);
  ASSERT_TRUE(readPushItem(c, item));
  EXPECT_EQ(pushDouble(item), 1.0);
  ASSERT_TRUE(readPushItem(c, item));
  EXPECT_EQ(item.integer, -2);
  // An unknown type is reported with its type byte but leaves the cursor good, so the next item
  // still decodes.
  EXPECT_FALSE(readPushItem(c, item));
  EXPECT_EQ(item.type, 0x0C);
  EXPECT_FALSE(c.failed());
  ASSERT_TRUE(readPushItem(c, item));
  // The index is little-endian: 0x2C + 0x01 * 256 = 300.
  EXPECT_EQ(item.index, 300);
  EXPECT_FALSE(readPushItem(c, item));
  // The register item has no index byte, so this read does fail the cursor.
  EXPECT_TRUE(c.failed());
}

TEST(FunctionHeader, ParameterCountBeyondPayloadFails) {
  // Name "f", 60000 parameters announced, one present.
  const std::vector<uint8_t> payload = {'f', 0x00, 0x60, 0xEA, 'a', 0x00};
  PayloadCursor c(payload.data(), payload.size());
  FunctionHeader header;
  EXPECT_FALSE(readFunctionHeader(c, false, header));
  // The header fails once the payload runs out, keeping no more than the parameters it could have
  // read.
  EXPECT_LE(header.params.size(), 2u);
}

TEST(FunctionHeader, RegisterBasedFields) {
  // Name "g", parameter count 1, register count 4, two flag bytes, then each parameter as a
  // register and a name, then the 16-bit body size 5.
  const std::vector<uint8_t> payload = {'g', 0x00, 0x01, 0x00, 0x04, 0x09, 0x01,
                                        0x02, 'x', 0x00, 0x05, 0x00};
  PayloadCursor c(payload.data(), payload.size());
  FunctionHeader header;
  ASSERT_TRUE(readFunctionHeader(c, true, header));
  EXPECT_TRUE(c.atEnd());
  EXPECT_EQ(header.name, "g");
  EXPECT_EQ(header.registerCount, 4);
  EXPECT_EQ(header.flags, kPreloadThis | kSuppressArguments | kPreloadGlobal);
  ASSERT_EQ(header.params.size(), 1u);
  EXPECT_EQ(header.params[0].reg, 2);
  EXPECT_EQ(header.params[0].name, "x");
  EXPECT_EQ(header.bodySize, 5);
}

TEST(TryHeader, BlockRanges) {
  // flags, try, catch and finally sizes; the record ends at 100.
  struct Case {
    uint8_t flags;
    uint16_t trySize, catchSize, finallySize;
    TryRanges expected;
  } cases[] = {
      {kTryHasCatch | kTryHasFinally, 10, 4, 6, {100, 110, 110, 114, 114, 120}},
      {kTryHasCatch, 10, 4, 0, {100, 110, 110, 114, 0, 0}},
      {kTryHasFinally, 10, 4, 6, {100, 110, 0, 0, 110, 116}},  // a catch size without the flag is ignored
      {kTryHasFinally, 10, 0, 0, {100, 110, 0, 0, 0, 0}},      // an empty finally is absent
      {kTryHasCatch, 0, 0, 0, {100, 100, 100, 100, 0, 0}},     // an empty catch is still there
      {0, 10, 4, 6, {100, 110, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TryHeader header;
    header.flags = c.flags;
    header.trySize = c.trySize;
    header.catchSize = c.catchSize;
    header.finallySize = c.finallySize;
    // Blocks run back to back from the record end: try, then catch when flagged, then finally.
    // With all three, try is 100-110, catch 110-114 and finally 114-120, and without the catch
    // flag finally starts at 110. Absent blocks read 0, 0; an empty catch is kept with start equal
    // to end, but an empty finally counts as absent.
    TryRanges r = tryRanges(header, 100);
    SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.trySize << " " << c.catchSize << " " << c.finallySize);
    EXPECT_EQ(r.tryStart, c.expected.tryStart);
    EXPECT_EQ(r.tryEnd, c.expected.tryEnd);
    EXPECT_EQ(r.catchStart, c.expected.catchStart);
    EXPECT_EQ(r.catchEnd, c.expected.catchEnd);
    EXPECT_EQ(r.finallyStart, c.expected.finallyStart);
    EXPECT_EQ(r.finallyEnd, c.expected.finallyEnd);
  }
}

}  // namespace
}  // namespace lumora
