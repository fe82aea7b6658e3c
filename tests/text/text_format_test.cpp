// TextFormat records over a field's ranges: what a range agrees on, what
// applying a record changes, paragraph formats in layout, the CSS of style
// sheets, and measuring text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "tests/text/text_fixture.h"
#include "text/css_parser.h"
#include "text/text_field.h"
#include "text/text_format.h"
#include "text/text_measure.h"

namespace lumora {
namespace {

// Each test builds its field from character 10 of the layout movie; make replaces the previous
// field and reuses the instance, so a reference from an earlier make must not be used after the
// next call.
class Formats : public ::testing::Test {
 protected:
  test::TextFixtureMovie m{"layout"};
  Instance instance;
  std::unique_ptr<TextField> field;

  // Field 10 of the layout movie: embedded outlines, multiline, word wrap.
  TextField& make(const std::u16string& text) {
    Character* c = m.character(10);
    EXPECT_NE(c, nullptr);
    instance.character = c;
    instance.bounds = c->bounds;
    field = std::make_unique<TextField>(instance, nullptr);
    field->define(*c);
    // The text is set after define, so every character takes the field's default format, which the
    // tests below read as 12 points and left alignment.
    field->setPlainText(text);
    return *field;
  }
};

// Defines only the size, in points; every other property stays undefined, so applying this record
// leaves them as they were.
TextFormatRecord sized(int32_t points) {
  TextFormatRecord r;
  r.defined = kFormatSize;
  r.size = points;
  return r;
}

TEST_F(Formats, RangeKeepsWhatItsCharactersAgreeOn) {
  TextField& f = make(u"ab\ncd");
  // In "ab\ncd" this sets 'b' alone to 14 points; the other characters keep 12.
  f.applyFormat(sized(14), 1, 2);
  TextFormatRecord align;
  align.defined = kFormatAlign | kFormatLeftMargin;
  align.align = kAlignRight;
  align.leftMargin = 7;
  // Alignment and margin belong to paragraphs, so a range inside "cd" right-aligns that whole
  // second paragraph, as the case 3..5 shows.
  f.applyFormat(align, 3, 4);
  TextFormatRecord left;
  left.defined = kFormatLeftMargin;
  left.leftMargin = 7;
  // Both paragraphs now agree on a margin of 7 while their alignments still differ.
  f.applyFormat(left, 0, 1);

  struct Case {
    int32_t begin, end;
    uint32_t defined;  // of size, align and leftMargin
  };
  const Case cases[] = {
      {0, 1, kFormatSize | kFormatAlign | kFormatLeftMargin},
      {0, 2, kFormatAlign | kFormatLeftMargin},   // sizes 12 and 14
      {0, 5, kFormatLeftMargin},                  // same margin, two alignments
      {3, 5, kFormatSize | kFormatAlign | kFormatLeftMargin},
      {4, 4, 0},                                  // an empty range defines nothing
      {-5, 1, kFormatSize | kFormatAlign | kFormatLeftMargin},  // clamped
  };
  // Only these three bits are compared, so properties the tests never set cannot change a case's
  // mask.
  const uint32_t watched = kFormatSize | kFormatAlign | kFormatLeftMargin;
  for (const Case& c : cases) {
    EXPECT_EQ(f.rangeFormat(c.begin, c.end).defined & watched, c.defined) << c.begin << ".." << c.end;
  }
  const TextFormatRecord all = f.rangeFormat(0, 5);
  EXPECT_EQ(all.leftMargin, 7);
  EXPECT_EQ(f.rangeFormat(1, 2).size, 14);
  // A value met again after a conflict stays undefined.
  EXPECT_FALSE(f.rangeFormat(0, 3).has(kFormatSize));
}

TEST_F(Formats, ApplyingChangesOnlyDefinedProperties) {
  TextField& f = make(u"abc");
  TextFormatRecord bold;
  bold.defined = kFormatBold | kFormatUrl | kFormatColor;
  bold.bold = true;
  bold.url = "http://x/";
  bold.color = 0x123456;
  // Bold, URL and color cover "ab" and the size record covers "bc", so 'b' carries both while 'c'
  // has no bold and no URL.
  f.applyFormat(bold, 0, 2);
  f.applyFormat(sized(200), 1, 3);
  EXPECT_EQ(f.formatAt(0).style & 1, 1);
  // Records hold points and formatAt reports twips: 12 points reads 240, and 200 points is first
  // clamped to 127, which gives 2540.
  EXPECT_EQ(f.formatAt(0).size, 240);
  EXPECT_EQ(f.formatAt(1).size, 2540);  // 200 points clamps to 127
  EXPECT_EQ(f.formatAt(1).url, "http://x/");
  EXPECT_EQ(f.formatAt(2).style, 0);
  // The 0x123456 color splits into its red, green and blue bytes with alpha 255.
  EXPECT_EQ(f.formatAt(1).color, (RgbaColor{0x12, 0x34, 0x56, 255}));
  TextFormatRecord plain;
  plain.defined = kFormatBold;
  // Defining bold without setting the field leaves the record's default, which clears the bold bit
  // over all three characters.
  f.applyFormat(plain, 0, 3);
  EXPECT_EQ(f.formatAt(0).style & 1, 0);
}

TEST_F(Formats, ParagraphFormatsLayOutTheirOwnLines) {
  TextField& f = make(u"one\ntwo\nthree");
  TextFormatRecord right;
  right.defined = kFormatAlign | kFormatIndent;
  right.align = kAlignRight;
  right.indent = 10;
  // Index 5 falls in "two"; that paragraph becomes right-aligned with a 10-point indent, the
  // 200-twip startX difference checked below.
  f.applyFormat(right, 5, 6);  // inside "two"
  const auto& lines = f.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].shift, 0);
  EXPECT_GT(lines[1].shift, 0);
  EXPECT_EQ(lines[1].startX, lines[0].startX + 200);
  EXPECT_EQ(lines[2].shift, 0);
  // A line break typed at the end of a paragraph starts one in its format.
  f.setSelection(7, 7);
  // Index 7 is the break after "two"; after the insert, index 9 is the break ending the new "x"
  // paragraph and index 11 lies in "three".
  f.insert(u"\nx", false);
  ASSERT_EQ(f.text(), u"one\ntwo\nx\nthree");
  EXPECT_EQ(f.paragraphAt(9).align, kAlignRight);
  EXPECT_EQ(f.paragraphAt(11).align, kAlignLeft);
  // Deleting the break between two paragraphs joins them in the first one's format.
  f.deleteRange(3, 4);
  EXPECT_EQ(f.paragraphAt(4).align, kAlignLeft);
  EXPECT_EQ(f.rangeFormat(0, 6).defined & kFormatAlign, uint32_t(kFormatAlign));
}

TEST_F(Formats, NewTextFormatDefinesEverythingButDisplay) {
  TextField& f = make(u"");
  const TextFormatRecord r = textFormatOf(f.newFormat, f.paragraph);
  EXPECT_EQ(r.defined, uint32_t(kFormatAll));
  EXPECT_EQ(r.size, 12);
  EXPECT_EQ(r.font, "Liberation Sans");
}

TEST_F(Formats, MeasuringUsesTheMoviesFont) {
  TextFormatRecord r = sized(12);
  r.defined |= kFormatFont;
  r.font = "Liberation Sans";
  // A wrap width of 0 keeps the text on one line, and empty text measures 0 wide.
  EXPECT_EQ(measureText(&m.movie, nullptr, r, u"", 0).width, 0);
  const TextExtent e = measureText(&m.movie, nullptr, r, u"ABC", 0);
  TextField& f = make(u"");
  int32_t width = 0;
  for (char16_t c : std::u16string(u"ABC")) width += f.charWidth(f.newFormat, c);
  // The movie's font gives the same character widths and ascent as the field's own 12-point
  // default format.
  EXPECT_EQ(e.width, width);
  EXPECT_EQ(e.ascent, f.ascentOf(f.newFormat));
  EXPECT_GT(e.height, 0);
  // A wrap width breaks the words onto lines of their own.
  const TextExtent wrapped = measureText(&m.movie, nullptr, r, u"ABC ABC ABC", 30);
  EXPECT_EQ(wrapped.height, 3 * e.height);
}

TEST(Css, Parsing) {
  struct Case {
    const char* name;
    const char* css;
    bool ok;
    const char* dump;  // selector{name=value;...} in order
  };
  const Case cases[] = {
      {"two selectors share a rule", "p, .note { font-size: 14px; color:#FF0000 }", true,
       "p{fontSize=14px;color=#FF0000;}.note{fontSize=14px;color=#FF0000;}"},
      {"comments and camel case", "/* c */ a:hover{text-decoration :underline;margin-left: 3}/* end", true,
       "a:hover{textDecoration=underline;marginLeft=3;}"},
      {"a later rule replaces a selector", "p{a:1}p{b:2}", true, "p{b=2;}"},
      {"a value ends at a line break", "p{a:1\nb:2}", true, "p{a=1;b=2;}"},
      {"empty text", "  ", true, ""},
      {"missing colon", "p{font-size 12}", false, ""},
      {"missing value", "p{a:;}", false, ""},
      {"value runs to the end", "p{a:1", false, ""},
      {"text ends in the selectors", "p, q", false, ""},
      {"seventeen selectors", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q{x:1}", false, ""},
      {"sixteen selectors", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p{x:1}", true,
       "a{x=1;}b{x=1;}c{x=1;}d{x=1;}e{x=1;}f{x=1;}g{x=1;}h{x=1;}i{x=1;}j{x=1;}k{x=1;}l{x=1;}m{x=1;}n{x=1;}o{x=1;}"
       "p{x=1;}"},
  };
  // Each case parses into a fresh map; after a failure the partly filled styles are not checked.
  for (const Case& c : cases) {
    CssStyles styles;
    EXPECT_EQ(parseCss(c.css, styles), c.ok) << c.name;
    if (!c.ok) continue;
    std::string dump;
    // The dump follows the container's iteration order, which the expected strings show is the
    // order selectors appear: "p" before ".note".
    for (const auto& [selector, declarations] : styles) {
      dump += selector + "{";
      for (const auto& [n, v] : declarations) dump += n + "=" + v + ";";
      dump += "}";
    }
    EXPECT_EQ(dump, c.dump) << c.name;
  }
}

TEST(Css, StylesBecomeTextFormats) {
  const CssDeclarations style = {{"fontSize", "14px"},     {"textAlign", "CENTER"},   {"textDecoration", "none"},
                                 {"marginLeft", "-4"},     {"fontFamily", "Verdana, sans-serif"},
                                 {"display", "inline"},    {"fontWeight", "bold"},    {"fontStyle", "normal"},
                                 {"color", "#00ff00"},     {"textIndent", "x"},       {"unknown", "1"}};
  // Unknown names are ignored, "CENTER" matches regardless of case, a negative margin becomes 0,
  // an unreadable indent defines the indent as 0, and fontStyle "normal" sets no bit.
  const TextFormatRecord r = cssToTextFormat(style);
  EXPECT_EQ(r.defined, uint32_t(kFormatSize | kFormatAlign | kFormatUnderline | kFormatLeftMargin | kFormatFont |
                                 kFormatBold | kFormatColor | kFormatIndent));
  EXPECT_EQ(r.size, 14);
  EXPECT_EQ(r.align, kAlignCenter);
  EXPECT_FALSE(r.underline);
  EXPECT_EQ(r.leftMargin, 0);
  // Spaces after commas are dropped and a generic family takes its underscore name.
  EXPECT_EQ(r.font, "Verdana,_sans");
  EXPECT_EQ(r.display, TextDisplay::Inline);
  EXPECT_TRUE(r.bold);
  EXPECT_EQ(r.color, 0x00FF00u);
  EXPECT_EQ(r.indent, 0);
  // A size that is not above 0 and a colour of another form define nothing.
  const TextFormatRecord none = cssToTextFormat({{"fontSize", "0"}, {"color", "#FFF"}, {"fontWeight", "heavy"}});
  EXPECT_EQ(none.defined, 0u);
}

TEST(Css, FontFamiliesAndColors) {
  EXPECT_EQ(cssFontFamily("SERIF,mono , Arial,sans-serif"), "_serif,_typewriter,Arial,_sans");
  struct Color {
    const char* text;
    bool ok;
    uint32_t rgb;
  };
  // Only '#' and exactly six hex digits, in either case, are accepted; rgb is compared only for
  // accepted texts.
  const Color colors[] = {{"#FF8000", true, 0xFF8000}, {"#ff8000", true, 0xFF8000}, {"#FF800", false, 0},
                          {"FF8000", false, 0},        {"#FF80000", false, 0},      {"#GG8000", false, 0}};
  for (const Color& c : colors) {
    uint32_t rgb = 0;
    EXPECT_EQ(cssColor(c.text, rgb), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(rgb, c.rgb) << c.text;
    }
  }
}

}  // namespace
}  // namespace lumora
