/*
 * Checks the bit-width helpers against a table, and checks that BitWriter packs fields most
 * significant bit first, pads to a whole byte before byte writes, stores u16 low byte first and
 * ends strings with a NUL.
 */
#include "format/bit_writer.h"

#include <gtest/gtest.h>

namespace lumora::kit {
namespace {

TEST(BitWidthTest, SmallestFieldThatHoldsTheValue) {
  struct Case {
    int32_t value;
    int unsignedBits, signedBits;
  };
  // -1 takes 32 unsigned bits, as 0xFFFFFFFF, but only one signed bit.
  const Case cases[] = {{0, 0, 0},     {1, 1, 2},       {-1, 32, 1},  {-2, 32, 2},
                        {127, 7, 8},   {-128, 32, 8},   {128, 8, 9},  {20, 5, 6},
                        {0x10000, 17, 18}, {INT32_MIN, 32, 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(unsignedBitWidth(static_cast<uint32_t>(c.value)), c.unsignedBits) << c.value;
    EXPECT_EQ(signedBitWidth(c.value), c.signedBits) << c.value;
  }
}

TEST(BitWriterTest, PacksMostSignificantBitFirstAndPadsBeforeBytes) {
  BitWriter w;
  w.writeUnsigned(0b101, 3);
  w.writeSigned(-2, 3);  // 110
  w.u16(0x1234);         // pads 10111000 -> 0xB8 first
  w.writeFlag(true);
  w.string("A");
  EXPECT_EQ(w.take(), (std::vector<uint8_t>{0xB8, 0x34, 0x12, 0x80, 'A', 0}));
}

}  // namespace
}  // namespace lumora::kit
