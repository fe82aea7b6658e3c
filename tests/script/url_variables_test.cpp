// The URL-encoded variable format as servers send it: pairs, escapes, the
// code-page rules by version, and texts built to exhaust the player.
#include "script/lib/url_variables.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

struct DecodeCase {
  const char* name;
  std::string text;
  int version;
  bool useCodepage;
  size_t maxPairs;
  std::string expected;  // "name=value;" for each pair, in order
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class UrlVariablesDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UrlVariablesDecode, GivesThePairs) {
  const DecodeCase& c = GetParam();
  VariableDecodeRules rules;
  rules.version = c.version;
  rules.useCodepage = c.useCodepage;
  VariableLimits limits;
  limits.maxPairs = c.maxPairs;
  std::string got;
  // Joining each pair as name=value; makes order, repeats and empty values all show in one string
  // comparison.
  for (const auto& [name, value] : decodeUrlVariables(c.text, rules, limits)) got += name + "=" + value + ";";
  EXPECT_EQ(got, c.expected);
}

// Builds n pairs as v0=0&v1=1&... with a trailing &.
std::string manyPairs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "v" + std::to_string(i) + "=" + std::to_string(i) + "&";
  return text;
}

// In empty_names_skipped, =x and the empty piece between && are dropped, while c with no = gets an
// empty value. code_page_when_the_text_asks shows that a useCodepage=true pair also changes how an
// earlier value is decoded.
const DecodeCase kDecodeCases[] = {
    {"plain", "a=1&b=two+words", 7, false, 65536, "a=1;b=two words;"},
    {"escapes", "k%26=%3D%25&x=%41", 7, false, 65536, "k&==%;x=A;"},
    {"empty_names_skipped", "=x&&c&d=", 7, false, 65536, "c=;d=;"},
    {"repeated_names_kept_in_order", "a=1&a=2", 7, false, 65536, "a=1;a=2;"},
    {"utf8_from_version_6", "n=%C3%A9", 6, false, 65536, "n=\xC3\xA9;"},
    {"code_page_when_asked", "n=%E9", 7, true, 65536, "n=\xC3\xA9;"},
    {"code_page_when_the_text_asks", "n=%E9&useCodepage=true", 7, false, 65536, "n=\xC3\xA9;useCodepage=true;"},
    {"code_page_bytes_before_version_6", "n=%E9", 5, false, 65536, "n=\xE9;"},
    {"truncated_escape_dropped", "a=%4&b=%", 7, false, 65536, "a=;b=;"},
    {"pairs_past_the_limit_dropped", "a=1&b=2&c=3&d=4", 7, false, 2, "a=1;b=2;"},
};

// Each instance is named after its case, so a failure names the text it came from.
INSTANTIATE_TEST_SUITE_P(Texts, UrlVariablesDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlVariablesTest, AHugeTextStopsAtTheDefaultLimit) {
  // The result size must equal the default maxPairs, so the decoder stops at that limit even for
  // this long text.
  EXPECT_EQ(decodeUrlVariables(manyPairs(70000), VariableDecodeRules{}).size(), VariableLimits{}.maxPairs);
}

}  // namespace
}  // namespace lumora
