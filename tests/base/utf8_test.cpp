/*
 * Tests the UTF-8 helpers, which decode into UTF-16 code units, encode each unit on its own and
 * put up with bad input rather than refuse it. Decoding turns a bad sequence into a single U+FFFD
 * and lets stray continuation bytes and overlong forms through. utf8CodePoints instead gives each
 * byte of a bad sequence as its own value. Only wellFormedUtf8Length rejects overlong, surrogate,
 * out-of-range and cut sequences.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

// The length comes from the lead byte alone. Continuation bytes 0x80..0xBF count as 1, and the
// leads beyond 0xF7 still give 5 or 6.
TEST(Utf8Test, SequenceLengthComesFromTheFirstByte) {
  EXPECT_EQ(utf8SequenceLength(0x41), 1u);
  EXPECT_EQ(utf8SequenceLength(0x80), 1u);
  EXPECT_EQ(utf8SequenceLength(0xBF), 1u);
  EXPECT_EQ(utf8SequenceLength(0xC0), 2u);
  EXPECT_EQ(utf8SequenceLength(0xE2), 3u);
  EXPECT_EQ(utf8SequenceLength(0xF0), 4u);
  EXPECT_EQ(utf8SequenceLength(0xF8), 5u);
  EXPECT_EQ(utf8SequenceLength(0xFF), 6u);
}

TEST(Utf8Test, DecodingFollowsThePlayersRules) {
  struct Case {
    const char* bytes;
    std::u16string units;
  };
  // The literal "\xE2\x82" "A!" is split in two so that A is not read as part of the hex escape.
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9t\xE2\x82\xAC", u"\u00E9t\u20AC"},
      {"\x80\xBF", u"\u0080\u00BF"},                 // a stray continuation byte stands for itself
      {"\xC0\x80x", std::u16string{0, u'x'}},      // overlong forms are not refused
      {"\xC3\x41z", u"\uFFFDz"},                     // bad continuation: U+FFFD for the whole sequence
      {"\xE2\x82" "A!", u"\uFFFD!"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},           // four bytes: the surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xF0\x80\x81\x81", u"A"},                    // overlong four bytes: the one unit
      {"\xF4\x90\x80\x80", u"\uFFFD"},               // above U+10FFFF
      {"\xF7\xBF\xBF\xBF", u"\uFFFD"},
      {"\xFC\x80\x80\x80\x80\x80z", u"\uFFFDz"},     // six bytes
      {"ab\xF0\x9F\x98", u"ab"},                     // cut off by the end: the text ends
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8Units(c.bytes), c.units) << c.bytes;
}

TEST(Utf8Test, SequenceUnits) {
  // Two units are enough, because one sequence yields at most a surrogate pair.
  char16_t units[2];
  ASSERT_EQ(utf8SequenceUnits(readUtf8Sequence("\xF0\x9F\x98\x80", 0), units), 2u);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  ASSERT_EQ(utf8SequenceUnits(readUtf8Sequence("\xC3", 0), units), 1u);  // cut: one bad character
  EXPECT_EQ(units[0], 0xFFFD);
  // Reading starts at offset 1, past the 'x', so the next three bytes give U+20AC.
  const Utf8Sequence s = readUtf8Sequence("x\xE2\x82\xAC", 1);
  EXPECT_TRUE(s.valid);
  EXPECT_FALSE(s.cut);
  EXPECT_EQ(s.length, 3u);
  EXPECT_EQ(s.code, 0x20ACu);
}

TEST(Utf8Test, EncodingWritesEachUnitByItself) {
  EXPECT_EQ(encodeUtf8Units(u"a\u00E9\u20AC"), "a\xC3\xA9\xE2\x82\xAC");
  // U+1F600 is the pair D83D DE00, and each surrogate gets its own three-byte form.
  EXPECT_EQ(encodeUtf8Units(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");  // surrogates not paired
  std::string out;
  // 0x7F, 0x80 and 0xFFFF are the last one-byte, the first two-byte and the last three-byte
  // values.
  appendUtf8Unit(out, 0x7F);
  appendUtf8Unit(out, 0x80);
  appendUtf8Unit(out, 0xFFFF);
  EXPECT_EQ(out, "\x7F\xC2\x80\xEF\xBF\xBF");
}

TEST(Utf8Test, UnitsComeBackUnchanged) {
  // A lone low surrogate, a lone high surrogate and a NUL unit all survive the round trip, because
  // encoding never pairs units.
  const std::u16string units = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'z', 0xFFFD, 0};
  EXPECT_EQ(decodeUtf8Units(encodeUtf8Units(units)), units);
  // A four-byte sequence comes back as the units of the pair.
  EXPECT_EQ(encodeUtf8Units(decodeUtf8Units("\xF0\x9F\x98\x80")), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(Utf8Test, CodePointsLetBadBytesStandForThemselves) {
  EXPECT_EQ(utf8CodePoints("a\xC3\xA9\xF0\x9F\x98\x80"), (std::vector<uint32_t>{'a', 0xE9, 0x1F600}));
  // After a bad lead byte, the next byte is read afresh, so 'A' is kept.
  EXPECT_EQ(utf8CodePoints("\xC3" "A"), (std::vector<uint32_t>{0xC3, 'A'}));
  EXPECT_EQ(utf8CodePoints("\xE2\x82"), (std::vector<uint32_t>{0xE2, 0x82}));
  EXPECT_EQ(utf8CodePoints("\xF8\x88\x80\x80\x80"), (std::vector<uint32_t>{0xF8, 0x88, 0x80, 0x80, 0x80}));
}

TEST(Utf8Test, WellFormedLengthRefusesOverlongSurrogateAndTooLarge) {
  EXPECT_EQ(wellFormedUtf8Length("\xC3\xA9"), 2u);
  EXPECT_EQ(wellFormedUtf8Length("\xE2\x82\xAC"), 3u);
  EXPECT_EQ(wellFormedUtf8Length("\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(wellFormedUtf8Length("\xC0\x80"), 0u);          // overlong
  EXPECT_EQ(wellFormedUtf8Length("\xE0\x80\x80"), 0u);      // overlong
  EXPECT_EQ(wellFormedUtf8Length("\xED\xA0\xBD"), 0u);      // surrogate
  EXPECT_EQ(wellFormedUtf8Length("\xF4\x90\x80\x80"), 0u);  // above U+10FFFF
  EXPECT_EQ(wellFormedUtf8Length("\xE2\x82"), 0u);          // cut
  EXPECT_EQ(wellFormedUtf8Length("A"), 0u);
  EXPECT_EQ(wellFormedUtf8Length(""), 0u);
}

}  // namespace
}  // namespace lumora
