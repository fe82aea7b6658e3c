// The insertion routine and editing keys of a field: restrict syntax,
// maxChars, overwrite, fonts without a glyph, and the keys of the table.
#include <gtest/gtest.h>

#include <memory>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "tests/text/text_fixture.h"
#include "text/text_field.h"

namespace lumora {
namespace {

class Input : public ::testing::Test {
 protected:
  test::TextFixtureMovie m{"layout"};
  Instance instance;
  std::unique_ptr<TextField> field;
  bool overwrite = false;  // the fields' owner keeps it in a player

  TextField& make(uint16_t id = 10) {
    Character* c = m.character(id);
    instance.character = c;
    instance.bounds = c->bounds;
    field = std::make_unique<TextField>(instance, nullptr);
    field->overwrite = &overwrite;
    field->define(*c);
    field->flags &= ~kEditUseOutlines;  // no glyph filter unless asked
    return *field;
  }
};

TEST_F(Input, RestrictSyntax) {
  struct Case {
    const char16_t* restrict;
    const char16_t* typed;
    const char16_t* kept;
  };
  const Case cases[] = {
      {u"A-Z", u"abc", u"ABC"},
      {u"A-Z ", u"ab c1", u"AB C"},
      {u"^0-9", u"a1b2", u"ab"},
      {u"0-9^5", u"12567", u"1267"},
      {u"\\-\\^", u"a-^b", u"-^"},
      {u"", u"abc\n", u"\n"},
      {u"a-c", u"ABCD", u"abc"},
  };
  for (const Case& c : cases) {
    TextField& f = make();
    f.hasRestrict = true;
    f.restrict = c.restrict;
    f.insert(c.typed, true);
    EXPECT_EQ(f.text(), std::u16string(c.kept)) << std::string(c.restrict, c.restrict + std::char_traits<char16_t>::length(c.restrict));
  }
  // Scripts insert without the filters.
  TextField& f = make();
  f.hasRestrict = true;
  f.restrict = u"A-Z";
  f.insert(u"abc", false);
  EXPECT_EQ(f.text(), u"abc");
}

TEST_F(Input, MaxCharsLimitsTypingAndPastingOnly) {
  TextField& f = make();
  f.maxChars = 5;
  f.insert(u"abcd", true);
  f.insert(u"xyz", true);
  EXPECT_EQ(f.text(), u"abcdx");
  f.insert(u"more", false);
  EXPECT_EQ(f.text(), u"abcdxmore");
  // An enormous limit is no more than the field's own ceiling.
  TextField& g = make();
  g.maxChars = 0x7FFFFFFF;
  g.limits.maxLength = 8;
  g.insert(u"0123456789", true);
  EXPECT_EQ(g.length(), 8);
}

TEST_F(Input, OverwriteReplacesWithinTheParagraph) {
  TextField& f = make();
  f.insert(u"abcd\nef", false);
  f.setSelection(1, 1);
  overwrite = true;
  f.insert(u"XY", true);
  EXPECT_EQ(f.text(), u"aXYd\nef");
  f.setSelection(3, 3);
  f.insert(u"123", true);
  EXPECT_EQ(f.text(), u"aXY123\nef");
}

TEST_F(Input, OutlineFieldsDropCharactersTheFontLacks) {
  TextField& f = make();
  f.flags |= kEditUseOutlines;
  f.insert(u"Ab!?", true);
  EXPECT_EQ(f.text(), u"Ab");
}

TEST_F(Input, EditingKeys) {
  TextField& f = make();
  f.flags &= ~kEditReadOnly;
  for (char16_t c : std::u16string(u"hello world")) f.key(c, false, false, false);
  EXPECT_EQ(f.caret(), 11);
  f.key(8, true, false, false);  // backspace
  EXPECT_EQ(f.text(), u"hello worl");
  f.key(1, true, false, true);  // control+left: to the word's start
  EXPECT_EQ(f.caret(), 6);
  f.key(2, true, true, false);  // shift+right extends
  EXPECT_EQ(f.selectionBegin(), 6);
  EXPECT_EQ(f.selectionEnd(), 7);
  f.key(6, true, false, false);  // delete removes the selection
  EXPECT_EQ(f.text(), u"hello orl");
  f.key(3, true, false, false);  // home
  EXPECT_EQ(f.caret(), 0);
  f.key(13, true, false, false);  // enter in a multiline field
  EXPECT_EQ(f.text(), u"\nhello orl");
  f.key(12, true, false, false);  // select all
  EXPECT_EQ(f.selectionEnd() - f.selectionBegin(), f.length());
  // A read-only field takes no editing.
  TextField& r = make(14);
  EXPECT_FALSE(r.key('a', false, false, false));
  EXPECT_FALSE(r.key(8, true, false, false));
}

TEST_F(Input, CutCopyAndPaste) {
  std::u16string clipboard;
  TextField& f = make();
  f.flags &= ~(kEditReadOnly | kEditMultiline);
  f.clipboard = &clipboard;
  // Pasting a CR LF pair into a single-line field drops both characters.
  clipboard = u"ab\r\ncd";
  f.key(11, true, false, false);
  EXPECT_EQ(f.text(), u"abcd");
  // With maxChars 5 and four characters present only the first of three goes in.
  f.maxChars = 5;
  clipboard = u"xyz";
  f.key(11, true, false, false);
  EXPECT_EQ(f.text(), u"abcdx");
  f.setSelection(0, 2);
  f.key(9, true, false, false);
  EXPECT_EQ(clipboard, u"ab");
  EXPECT_EQ(f.text(), u"cdx");
  // Password fields give nothing to the clipboard.
  f.flags |= kEditPassword;
  f.setSelection(0, 3);
  EXPECT_FALSE(f.key(10, true, false, false));
  EXPECT_EQ(clipboard, u"ab");
}

}  // namespace
}  // namespace lumora
