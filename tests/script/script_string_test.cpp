/*
 * Checks how ScriptString turns bytes into UTF-16 units by version and how code pages take part.
 * make with version 6 decodes UTF-8, and make with version 5 keeps code-page bytes and maps them
 * through the system code page; narrow() turns the units back into bytes. setSystemCodePage
 * changes global state that isLeadByte and later conversions read, so each test that switches
 * pages restores kDefaultSystemCodePage before it ends. The last test checks that equal text gives
 * one shared atom whatever version made it.
 */
#include "script/vm/script_string.h"

#include <gtest/gtest.h>

#include "base/code_page.h"

namespace lumora {
namespace {

TEST(ScriptStringTest, Utf8DecodingFollowsThePlayersRules) {
  struct Case {
    const char* bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\x80\x41", u"\u0080A"},                  // bytes below 0xC0 are copied as they are
      {"\xC3\x41z", u"\uFFFDz"},                 // bad continuation: U+FFFD, the sequence is skipped whole
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},     // a four-byte sequence gives its surrogate pair
      {"\xF4\x90\x80\x80!", u"\uFFFD!"},         // ... and U+FFFD above U+10FFFF
      {"\xF8\x88\x80\x80\x80!", u"\uFFFD!"},     // five-byte sequences give U+FFFD
      {"ab\xE2\x82", u"ab"},                     // a sequence cut off ends the text
      {"", u""},
  };
  for (const auto& c : cases) {
    // Version 6 takes the UTF-8 path for every case, so none of the results may be a code-page
    // string.
    ScriptStringRef s = ScriptString::make(c.bytes, 6);
    EXPECT_EQ(s->units(), c.units) << c.bytes;
    EXPECT_FALSE(s->isCodePage());
  }
}

TEST(ScriptStringTest, NarrowFormOfUnicodeStringsEncodesEachUnit) {
  // Each UTF-16 unit becomes its own UTF-8 sequence: U+00E9 takes two bytes, U+20AC takes three,
  // and the lone high surrogate 0xD83D takes three more.
  ScriptStringRef s = ScriptString::fromUnits(u"\u00E9\u20AC\xD83D", false);
  EXPECT_EQ(s->narrow(), "\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD");  // surrogates not paired
}

TEST(ScriptStringTest, CodePageStringsKeepTheirBytes) {
  ScriptStringRef s = ScriptString::make("caf\xE9", 5);
  EXPECT_TRUE(s->isCodePage());
  EXPECT_EQ(s->units(), u"caf\u00E9");
  EXPECT_EQ(s->narrow(), "caf\xE9");
}

TEST(ScriptStringTest, DoubleByteCodePagesJoinLeadAndTrail) {
  setSystemCodePage("CP932");
  EXPECT_TRUE(isLeadByte(0x82));
  EXPECT_FALSE(isLeadByte(0x41));
  // The literal is split so that B is not read as part of the hex escape. Under CP932 0x82 is a
  // lead byte, so 0x82 0xA0 joins into the single unit 0x82A0.
  ScriptStringRef s = ScriptString::make("A\x82\xA0" "B\x82", 5);
  EXPECT_EQ(s->units(), (std::u16string{u'A', char16_t(0x82A0), u'B'}));  // trailing lead byte dropped
  EXPECT_EQ(s->narrow(), "A\x82\xA0" "B");
  setSystemCodePage(kDefaultSystemCodePage);
  EXPECT_FALSE(isLeadByte(0x82));
}

TEST(ScriptStringTest, UnknownCodePageIsReportedAndHasNoLeadBytes) {
  setSystemCodePage("NO-SUCH-CODE-PAGE");
  EXPECT_FALSE(codePageInfoAvailable());
  EXPECT_FALSE(isLeadByte(0x82));
  setSystemCodePage(kDefaultSystemCodePage);
  EXPECT_TRUE(codePageInfoAvailable());
}

TEST(ScriptStringTest, CodePageConversionToAndFromUtf8) {
  EXPECT_EQ(codePageToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(utf8ToCodePage("caf\xC3\xA9"), "caf\xE9");
}

TEST(ScriptStringTest, AtomIsCachedAndShared) {
  ScriptStringRef a = ScriptString::make("name", 6);
  ScriptStringRef b = ScriptString::make("name", 5);
  EXPECT_EQ(a->atom(), b->atom());
  EXPECT_EQ(a->atom(), a->atom());
}

}  // namespace
}  // namespace lumora
