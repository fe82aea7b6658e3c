// The initial text of a version 7 field is read by the one UTF-8 rule of
// base/utf8.h, the rule of script strings (tests/fixtures/text/utf8_fields).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "tests/text/text_fixture.h"
#include "text/text_field.h"

namespace lumora {
namespace {

class FieldUtf8 : public ::testing::Test {
 protected:
  test::TextFixtureMovie m{"utf8_fields"};
  Instance instance;
  std::unique_ptr<TextField> field;

  std::u16string initialText(uint16_t id) {
    Character* c = m.character(id);
    EXPECT_NE(c, nullptr);
    if (!c) return u"";
    instance.character = c;
    instance.bounds = c->bounds;
    field = std::make_unique<TextField>(instance, nullptr);
    field->define(*c);
    return field->text();
  }
};

TEST_F(FieldUtf8, FourByteSequenceGivesItsSurrogatePair) {
  EXPECT_EQ(initialText(1), u"a\U0001F600b");
  EXPECT_EQ(initialText(1), (std::u16string{u'a', 0xD83D, 0xDE00, u'b'}));
}

TEST_F(FieldUtf8, BadContinuationGivesReplacementCharacter) {
  // Formerly the bits were taken as they stood: U+00C1.
  EXPECT_EQ(initialText(2), u"\uFFFDz");
}

TEST_F(FieldUtf8, SequenceCutOffByTheEndEndsTheText) {
  // Formerly its bytes stood for themselves: "ab\u00E2\u0082".
  EXPECT_EQ(initialText(3), u"ab");
}

}  // namespace
}  // namespace lumora
