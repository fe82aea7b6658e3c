#include "script/vm/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumora {
namespace {

struct FormatCase {
  double value;
  const char* text;
};

TEST(NumberFormatTest, FormatsLikeThePlayer) {
  const double inf = std::numeric_limits<double>::infinity();
  const FormatCase cases[] = {
      // integer path
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-7, "-7"},
      {2147483647, "2147483647"},
      {-2147483648.0, "-2147483648"},  // excluded from the integer path, same text
      {2147483648.0, "2147483648"},
      // specials
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      // plain notation
      {0.5, "0.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123.456, "123.456"},
      {-2.5, "-2.5"},
      {123456789012.0, "123456789012"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {99999999999999.9, "99999999999999.9"},
      {999999999999999.0, "999999999999999"},
      {0.9999999999999999, "1"},  // rounding carries into the slot
      // exponent notation
      {1e15, "1e+15"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "1e-6"},
      {-0.000001, "-1e-6"},
      {1.5e-7, "1.5e-7"},
      {1.2345678901234567e20, "1.23456789012346e+20"},
      {9.999999999999999e22, "1e+23"},  // mantissa carried to 10
      // Peeling digits by (v - digit) * 10 loses the last place here.
      {1.7976931348623157e308, "1.79769313486231e+308"},
      {5e-324, "4.94065645841247e-324"},
      {2.2250738585072014e-308, "2.2250738585072e-308"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace lumora
