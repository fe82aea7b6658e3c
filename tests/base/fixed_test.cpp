/*
 * Table-driven tests for FixedMul and FixedDiv on 16.16 values.
 */
#include "base/fixed.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

struct FixedCase {
  Fixed x, y, expected;
};

// 1.5 * 1.5 = 2.25 (0x24000). An exact half unit rounds up, so -0.5 becomes 0 and +0.5 becomes 1.
TEST(FixedMulTest, RoundsHalvesUpward) {
  const FixedCase cases[] = {
      {0x18000, 0x18000, 0x24000},
      {-1, 0x8000, 0},
      {1, 0x8000, 1},
      {-0x10000, 0x10000, -0x10000},
      {0x7FFFFFFF, 0x10000, 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedMul(c.x, c.y), c.expected) << c.x << " * " << c.y;
}

// Dividing by zero, or a result past 32767.99, saturates toward the sign. 1/3 is 21845.33 units,
// giving 0x5555, and 2/3 is 43690.67, giving 0xAAAB.
TEST(FixedDivTest, RoundsToNearestAndSaturates) {
  const FixedCase cases[] = {
      {1, 0, 0x7FFFFFFF},
      {-1, 0, INT32_MIN},
      {32768, 1, 0x7FFFFFFF},
      {-32768, 1, INT32_MIN},
      {1, 3, 0x5555},
      {2, 3, 0xAAAB},
      {-2, 3, -0xAAAB},
      {0x10000, 0x20000, 0x8000},
      {INT32_MIN, -1, 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedDiv(c.x, c.y), c.expected) << c.x << " / " << c.y;
}

}  // namespace
}  // namespace lumora
