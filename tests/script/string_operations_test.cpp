/*
 * Checks the version-dependent string helpers and the decoding of external text. Version 6 counts
 * and indexes UTF-8 characters and version 5 works on bytes; at version 5, the final flag makes
 * the system code page's double-byte pairs count as one character. decodeExternalText reads
 * byte-order marks, and at version 5 it yields code-page strings. Tests that switch to CP932
 * restore the default page afterwards, because the page is global.
 */
#include "script/vm/string_operations.h"

#include <gtest/gtest.h>

#include "base/code_page.h"
#include "script/lib/external_text.h"

namespace lumora {
namespace {

using namespace std::string_view_literals;

TEST(StringOperationsTest, LengthByVersion) {
  EXPECT_EQ(scriptLength("h\xC3\xA9llo", 6, false), 5u);
  EXPECT_EQ(scriptLength("h\xC3\xA9llo", 5, false), 6u);
  EXPECT_EQ(scriptLength("\xE2\x82\xAC!", 6, false), 2u);
  EXPECT_EQ(scriptLength("ab\xF0", 6, false), 3u);  // a lead byte at the end counts once
  EXPECT_EQ(scriptLength("", 6, false), 0u);
  setSystemCodePage("CP932");
  // Under CP932, 0x82 0xA0 is one character when the flag is set, so a, the pair and b count 3.
  // Without the flag the four bytes count 4.
  EXPECT_EQ(scriptLength("a\x82\xA0" "b", 5, true), 3u);
  EXPECT_EQ(scriptLength("a\x82\xA0" "b", 5, false), 4u);
  // A trailing lead byte with no trail byte still counts as one character here, although
  // ScriptString's units drop it.
  EXPECT_EQ(scriptLength("a\x82", 5, true), 2u);
  setSystemCodePage(kDefaultSystemCodePage);
}

TEST(StringOperationsTest, SubstringClampsAndCountsCharacters) {
  struct Case {
    int32_t index, count;
    const char* expected;
  };
  const Case cases[] = {
      {0, 2, "h\xC3\xA9"}, {1, 1, "\xC3\xA9"}, {-5, 1, "h"},      {3, -1, "lo"},
      {3, 100, "lo"},      {9, 2, ""},         {2, 0, ""},
  };
  // Indexes count characters, so in h, é, l, l, o index 3 is the second l. A negative index reads
  // as 0, a negative count runs to the end, and an index past the end gives empty text.
  for (const auto& c : cases)
    EXPECT_EQ(scriptSubstring("h\xC3\xA9llo", c.index, c.count, 6, false), c.expected) << c.index << "," << c.count;
  EXPECT_EQ(scriptSubstring("h\xC3\xA9llo", 1, 2, 5, false), "\xC3\xA9");
  EXPECT_EQ(scriptSubstring("ab\xE2\x82", 2, 1, 6, false), "\xE2\x82");  // cut sequence stays within the text
}

TEST(StringOperationsTest, CharacterCodes) {
  EXPECT_EQ(charToCode("A", 6, false), 65u);
  EXPECT_EQ(charToCode("\xC3\xA9", 6, false), 0xE9u);
  EXPECT_EQ(charToCode("\xE2\x82\xAC", 6, false), 0x20ACu);
  EXPECT_EQ(charToCode("\xF0\x9F\x98\x80", 6, false), 0xD83Du);  // the first unit of the pair
  EXPECT_EQ(charToCode("\xC3" "A", 6, false), 0xFFFDu);
  EXPECT_EQ(charToCode("\xC3", 6, false), 0xFFFDu);
  EXPECT_EQ(charToCode("\xE9", 5, false), 0xE9u);
  EXPECT_EQ(charToCode("", 6, false), 0u);

  EXPECT_EQ(codeToChar(0x20AC, 6, false), "\xE2\x82\xAC");
  EXPECT_EQ(codeToChar(0x120AC, 6, false), "\xE2\x82\xAC");  // low 16 bits
  EXPECT_EQ(codeToChar(0xE9, 6, false), "\xC3\xA9");
  EXPECT_EQ(codeToChar(0x1E9, 5, false), "\xE9");
  EXPECT_EQ(codeToChar(0x82A0, 5, true), "\x82\xA0");
  EXPECT_EQ(codeToChar(0, 6, false), "");
}

TEST(ExternalTextTest, ByteOrderMarksAndVersions) {
  // The sv literals keep the bytes after each 0x00, which a plain char pointer would cut off. FE
  // FF makes the units read big-endian and FF FE little-endian.
  EXPECT_EQ(decodeExternalText("\xFE\xFF\x00\x41\x20\xAC"sv, 6, false)->units(), u"A\u20AC");
  EXPECT_EQ(decodeExternalText("\xFF\xFE\x41\x00\xAC\x20"sv, 6, false)->units(), u"A\u20AC");
  EXPECT_EQ(decodeExternalText("\xEF\xBB\xBF\xC3\xA9", 6, false)->units(), u"\u00E9");
  EXPECT_EQ(decodeExternalText("\xC3\xA9", 6, false)->units(), u"\u00E9");
  // useCodepage: the bytes are Windows-1252 text.
  EXPECT_EQ(decodeExternalText("\xE9\x80", 6, true)->units(), u"\u00E9\u20AC");
  // A version-5 movie keeps code-page strings, also for marked text.
  ScriptStringRef old = decodeExternalText("\xE9", 5, false);
  EXPECT_TRUE(old->isCodePage());
  EXPECT_EQ(old->narrow(), "\xE9");
  EXPECT_EQ(decodeExternalText("\xEF\xBB\xBF\xC3\xA9", 5, false)->narrow(), "\xE9");
}

}  // namespace
}  // namespace lumora
