// HTML text of edit fields: markup read into characters and formats and
// written back, the version rules of the reader, style sheets applied while
// reading, and hostile markup.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/utf8.h"
#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "tests/text/text_fixture.h"
#include "text/text_field.h"
#include "text/text_format.h"

namespace lumora {
namespace {

// Field text is held as UTF-16 units; these convert to and from the UTF-8 literals the tests
// write.
std::u16string u16(const std::string& utf8) { return decodeUtf8Units(utf8); }
std::string u8(const std::u16string& units) { return encodeUtf8Units(units); }

// Fields of the html_v5, html_v6 and html_v7 movies: 2 multiline, 3 single-line.
class HtmlField {
 public:
  // Loads the movie of the given version and defines a field from character id, with the instance
  // taking the character's bounds. A missing character fails the test but still leaves a field
  // built on empty bounds.
  HtmlField(int version, uint16_t id) : movie_("html_v" + std::to_string(version)) {
    Character* c = movie_.character(id);
    EXPECT_NE(c, nullptr);
    instance_.character = c;
    instance_.bounds = c ? c->bounds : Rect{};
    field_ = std::make_unique<TextField>(instance_, nullptr);
    if (c) field_->define(*c);
  }
  TextField& operator*() { return *field_; }
  TextField* operator->() { return field_.get(); }
  // Reads markup through the HTML setter and returns what the writer makes of it, so each check
  // covers reading and writing together.
  std::string set(const std::string& markup) {
    field_->setText(u16(markup), true);
    return u8(field_->html());
  }

 private:
  test::TextFixtureMovie movie_;
  Instance instance_;
  std::unique_ptr<TextField> field_;
};

// A run of the default format as the writer opens it at a paragraph's start.
const std::string kFont = "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\">";

TEST(HtmlText, RoundTrips) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Worked sizes: the default is 12 points, so SIZE "+2" gives 14 and "-2" gives 10. The writer
  // puts TEXTFORMAT attributes in its own fixed order whatever the input order, and tab stops "10,
  // 20,x30" come back as 10,20,30. Justify is written as LEFT, the colour "red" is written
  // #000000, and an unknown entity has its ampersand escaped.
  const Case cases[] = {
      {"relative size adds points", "<P><FONT SIZE=\"+2\">big</FONT></P>",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"14\" COLOR=\"#000000\">big</FONT></P>"},
      {"a smaller size inside a paragraph nests", "<P>a<FONT SIZE=\"-2\">b</FONT>c</P>",
       "<P ALIGN=\"LEFT\">" + kFont + "a<FONT SIZE=\"10\">b</FONT>c</FONT></P>"},
      {"size is clamped to 127 points", "<FONT SIZE=\"200\">x</FONT>",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"127\" COLOR=\"#000000\">x</FONT></P>"},
      {"left margin in a text format element", "<TEXTFORMAT LEFTMARGIN=\"5\"><P>x</P></TEXTFORMAT>",
       "<TEXTFORMAT LEFTMARGIN=\"5\"><P ALIGN=\"LEFT\">" + kFont + "x</FONT></P></TEXTFORMAT>"},
      {"all text format attributes in order",
       "<TEXTFORMAT BLOCKINDENT=\"4\" LEADING=\"3\" INDENT=\"2\" RIGHTMARGIN=\"1\" TABSTOPS=\"10, 20,x30\">t</TEXTFORMAT>",
       "<TEXTFORMAT RIGHTMARGIN=\"1\" INDENT=\"2\" LEADING=\"3\" BLOCKINDENT=\"4\" TABSTOPS=\"10,20,30\"><P "
       "ALIGN=\"LEFT\">" + kFont + "t</FONT></P></TEXTFORMAT>"},
      {"runs that differ in boldness share the font tag", "<P>a<B>b</B></P>",
       "<P ALIGN=\"LEFT\">" + kFont + "a<B>b</B></FONT></P>"},
      {"crossed tags leave bold on", "<B>a<I>b</B>c</I>d",
       "<P ALIGN=\"LEFT\">" + kFont + "<B>a</B><B><I>bc</I></B><B>d</B></FONT></P>"},
      {"alignment", "<P ALIGN=\"center\">c</P><P ALIGN=\"Right\">r</P><P ALIGN=\"justify\">j</P>",
       "<P ALIGN=\"CENTER\">" + kFont + "c</FONT></P><P ALIGN=\"RIGHT\">" + kFont + "r</FONT></P><P ALIGN=\"LEFT\">" +
           kFont + "j</FONT></P>"},
      {"list items", "<LI>one</LI><LI>two</LI>",
       "<LI>" + kFont + "one</FONT></LI><LI>" + kFont + "two</FONT></LI>"},
      {"a list item after text starts a line", "a<LI>b</LI>",
       "<P ALIGN=\"LEFT\">" + kFont + "a</FONT></P><LI>" + kFont + "b</FONT></LI>"},
      {"links keep their target", "<A HREF=\"http://h/?a=1&amp;b=2\" TARGET=\"_blank\">go</A> and <A HREF=\"x\">y</A>",
       "<P ALIGN=\"LEFT\">" + kFont +
           "<A HREF=\"http://h/?a=1&amp;b=2\" TARGET=\"_blank\">go</A> and <A HREF=\"x\" TARGET=\"\">y</A></FONT></P>"},
      {"colour and face", "<FONT FACE=\"Courier New\" COLOR=\"#ff8000\">c</FONT><FONT COLOR=\"red\">d</FONT>",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Courier New\" SIZE=\"12\" COLOR=\"#FF8000\">c"
       "<FONT FACE=\"Times New Roman\" COLOR=\"#000000\">d</FONT></FONT></P>"},
      {"entities", "a &amp; &LT;b&gt; &quot;&apos; &unknown; &#65;&#x42;",
       "<P ALIGN=\"LEFT\">" + kFont + "a &amp; &lt;b&gt; &quot;&apos; &amp;unknown; AB</FONT></P>"},
      {"nbsp is written as the character", "a&nbsp;b", "<P ALIGN=\"LEFT\">" + kFont + "a\u00A0b</FONT></P>"},
      {"elements outside the table show their text", "<x>hi</x><y/>", "<P ALIGN=\"LEFT\">" + kFont + "hi</FONT></P>"},
      {"tabs and underline", "<U>a</U><TAB>b", "<P ALIGN=\"LEFT\">" + kFont + "<U>a</U>\tb</FONT></P>"},
      {"line breaks end paragraphs", "a<BR>b", "<P ALIGN=\"LEFT\">" + kFont + "a</FONT></P><P ALIGN=\"LEFT\">" + kFont +
                                                   "b</FONT></P>"},
      {"an image is its tag", "<IMG SRC=\"pic.jpg\" WIDTH=\"20\" ALIGN=\"right\" HSPACE=\"2\">t",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"2\" COLOR=\"#000000\"><IMG SRC=\"pic.jpg\" "
       "WIDTH=\"20\" ALIGN=\"right\" HSPACE=\"2\"><FONT SIZE=\"12\">t</FONT></FONT></P>"},
      {"empty", "", ""},
  };
  // Each case gets a fresh multiline field of version 7, so no format carries over from the case
  // before.
  for (const Case& c : cases) {
    HtmlField f(7, 2);
    const std::string written = f.set(c.in);
    EXPECT_EQ(written, c.out) << c.name;
    // What the writer gives reads back to itself (a last paragraph gains
    // the line break its </P> stands for).
    HtmlField again(7, 2);
    EXPECT_EQ(again.set(written), written) << c.name;
  }
}

TEST(HtmlText, FormatsOfTheCharacters) {
  HtmlField f(7, 2);
  f.set("<P ALIGN=\"right\">ab<FONT SIZE=\"+2\" COLOR=\"#00FF00\"><I>c</I></FONT></P><LI>d</LI>");
  // </P> and </LI> each end with a line break, which is why the text ends in a newline. Sizes are
  // in twips, 20 per point, so 12 points is 240 and 14 is 280.
  ASSERT_EQ(u8(f->text()), "abc\nd\n");
  EXPECT_EQ(f->formatAt(0).size, 240);
  EXPECT_EQ(f->formatAt(2).size, 280);
  EXPECT_EQ(f->formatAt(2).style, 2);
  EXPECT_EQ(f->formatAt(2).color, (RgbaColor{0, 255, 0, 255}));
  EXPECT_EQ(f->paragraphAt(0).align, kAlignRight);
  EXPECT_EQ(f->paragraphAt(3).align, kAlignRight);  // the paragraph's line break
  // Index 4 is d, read from LI, so its paragraph carries a bullet.
  EXPECT_TRUE(f->paragraphAt(4).bullet);
  EXPECT_FALSE(f->paragraphAt(0).bullet);
}

TEST(HtmlText, VersionRules) {
  struct Case {
    const char* name;
    int version;
    uint16_t field;
    const char* in;
    const char* text;
  };
  const Case cases[] = {
      {"br in a single-line field of version 7 inserts nothing", 7, 3, "a<BR>b", "ab"},
      {"br in a single-line field of version 6 breaks", 6, 3, "a<BR>b", "a\nb"},
      {"br in a multiline field of version 7 breaks", 7, 2, "a<BR>b", "a\nb"},
      {"white space between tags vanishes from version 6", 6, 2, "<B>a</B>  <I>b</I>", "ab"},
      {"white space between tags stays in version 5", 5, 2, "<B>a</B>  <I>b</I>", "a  b"},
      {"white space before text stays", 7, 2, "<B>a</B> b", "a b"},
      {"images only from version 7", 6, 2, "<IMG SRC=\"x\">a", "a"},
      {"an image without a source is ignored", 7, 2, "<IMG WIDTH=\"3\">a", "a"},
      {"sbr inserts a carriage return", 7, 2, "a<SBR>b", "a\rb"},
  };
  // Each case reads into a fresh field of its own version and field id, 2 multiline and 3
  // single-line, and checks only the plain text.
  for (const Case& c : cases) {
    HtmlField f(c.version, c.field);
    f.set(c.in);
    EXPECT_EQ(u8(f->text()), c.text) << c.name;
  }
}

TEST(HtmlText, VersionFiveWritesParagraphsOnly) {
  HtmlField f(5, 2);
  // Version 5 writes neither TEXTFORMAT nor LI: the margin is dropped and the list item comes back
  // as a plain paragraph.
  EXPECT_EQ(f.set("<TEXTFORMAT LEFTMARGIN=\"5\"><LI>a</LI></TEXTFORMAT>"), "<P ALIGN=\"LEFT\">" + kFont + "a</FONT></P>");
}

TEST(HtmlText, CondenseWhiteJoinsRuns) {
  HtmlField f(7, 2);
  f->condenseWhite = true;
  // The space, tab, CR and LF between a and b collapse into the single space of the result.
  f.set("a \t\r\n  b");
  EXPECT_EQ(u8(f->text()), "a b");
}

TEST(HtmlText, ImageRecords) {
  HtmlField f(7, 2);
  f.set("<IMG SRC=\"sym\" ID=\"i1\" VSPACE=\"0\">x<A HREF=\"u\"><IMG SRC=\"b.QMV\" ALIGN=\"RIGHT\"></A>");
  ASSERT_EQ(f->images.size(), 2u);
  const TextImage& a = f->images[0];
  EXPECT_TRUE(a.atStart);
  EXPECT_FALSE(a.external);
  EXPECT_EQ(a.id, "i1");
  EXPECT_EQ(a.vspace, 0);
  // hspace was not given in the markup and comes out as 8, while the explicit VSPACE of 0 stays 0.
  EXPECT_EQ(a.hspace, 8);
  const TextImage& b = f->images[1];
  EXPECT_FALSE(b.atStart);
  EXPECT_TRUE(b.external);
  // Position 2 is the character index of the second image, and its url comes from the enclosing A
  // element. formatAt(0) below is 40 twips, the 2-point size the round trip writes around an
  // image.
  EXPECT_EQ(b.position, 2);
  EXPECT_EQ(b.align, kAlignLeft);  // only "right" exactly aligns right
  EXPECT_EQ(b.url, "u");
  EXPECT_EQ(f->formatAt(0).size, 40);
}

TEST(HtmlText, SettingTheValueItHasReadsNothing) {
  HtmlField f(7, 2);
  const std::string html = f.set("<P>a<B>b</B></P>");
  // Setting the same markup again must keep the selection from 1 to 2 and leave the written HTML
  // unchanged.
  f->setSelection(1, 2);
  f->setText(u16(html), true);
  EXPECT_EQ(f->anchor(), 1);
  EXPECT_EQ(f->caret(), 2);
  EXPECT_EQ(u8(f->html()), html);
  // Plain text through the text setter is not markup.
  f->setText(u"<B>x</B>", false);
  EXPECT_EQ(u8(f->text()), "<B>x</B>");
}

// Style sheets: selectors with their TextFormats.
class TableStyles final : public HtmlStyles {
 public:
  // Exact, case-sensitive lookup of the selector string as the reader passes it, so "A:link"
  // matches only in that spelling; an unknown selector gives null.
  const TextFormatRecord* style(std::string_view selector) override {
    auto it = styles.find(std::string(selector));
    return it == styles.end() ? nullptr : &it->second;
  }
  std::map<std::string, TextFormatRecord> styles;
};

TEST(HtmlText, StyleSheetsApplyWhileReading) {
  auto table = std::make_unique<TableStyles>();
  TextFormatRecord p;
  // defined marks which fields of a record apply; hidden below sets no flags and acts only through
  // display.
  p.defined = kFormatSize | kFormatAlign;
  p.size = 14;
  p.align = kAlignCenter;
  table->styles["p"] = p;
  TextFormatRecord note;
  note.defined = kFormatColor | kFormatBold;
  note.color = 0xFF0000;
  note.bold = true;
  note.display = TextDisplay::Inline;
  table->styles[".note"] = note;
  TextFormatRecord hidden;
  hidden.display = TextDisplay::None;
  table->styles[".hidden"] = hidden;
  TextFormatRecord heading;
  heading.defined = kFormatSize;
  heading.size = 20;
  table->styles["h1"] = heading;
  TextFormatRecord hover;
  hover.defined = kFormatUnderline;
  hover.underline = true;
  table->styles["A:link"] = hover;

  HtmlField f(7, 2);
  f->styles = std::move(table);
  f.set("<h1>T</h1><p>a<span class=\"note\">b</span><span class=\"hidden\">gone</span></p><a href=\"u\">l</a>");
  // The h1 and p ends each add a line break, the hidden span's text is dropped, and the link text
  // l follows.
  ASSERT_EQ(u8(f->text()), "T\nab\nl");
  EXPECT_EQ(f->formatAt(0).size, 400);  // h1, a styled element outside the table
  // Index 2 is a inside p: 14 points is 280 twips, and its paragraph is centred. Index 3 is b in
  // the note span, which is red and bold (style 1).
  EXPECT_EQ(f->formatAt(2).size, 280);
  EXPECT_EQ(f->paragraphAt(2).align, kAlignCenter);
  EXPECT_EQ(f->formatAt(3).color, (RgbaColor{255, 0, 0, 255}));
  EXPECT_EQ(f->formatAt(3).style, 1);
  EXPECT_EQ(f->formatAt(5).style, 8);  // A:link without a class
  EXPECT_EQ(f->formatAt(5).url, "u");
  // While a sheet is set the text value is the source text.
  EXPECT_EQ(u8(f->textValue()), "<h1>T</h1><p>a<span class=\"note\">b</span><span class=\"hidden\">gone</span></p><a href=\"u\">l</a>");
}

TEST(HtmlText, HostileMarkupIsReadWithinLimits) {
  struct Case {
    const char* name;
    std::string in;
    std::string text;
  };
  // deep opens 100000 unknown elements before its text, deepFonts nests 2000 FONT elements that
  // each add one point and one character, and hugeFace is a 1 MiB face name.
  std::string deep, deepFonts;
  for (int i = 0; i < 100000; ++i) deep += "<x>";
  deep += "end";
  for (int i = 0; i < 2000; ++i) deepFonts += "<FONT SIZE=\"+1\">a";
  const std::string hugeFace(1 << 20, 'F');
  // A lone less-than ends the readable text, so only "a " remains. Unparsable numbers read without
  // harm, and entities the reader does not know stay as literal text.
  const Case cases[] = {
      {"unclosed tags", "<B><I><U>text", "text"},
      {"a tag cut at the end", "ab<FONT SIZE=\"2", "ab"},
      {"an unclosed comment", "a<!-- b", "a"},
      {"a lone less-than", "a < b", "a "},
      {"closing tags that match nothing", "</P></B></x></LI></TEXTFORMAT>a", "a"},
      {"deep nesting", deep, "end"},
      {"unknown entities", "&bogus;&#xZZ;&;&", "&bogus;&#xZZ;&;&"},
      {"huge numbers", "<FONT SIZE=\"99999999999999999999\">a</FONT><TEXTFORMAT INDENT=\"-99999999999\">b</TEXTFORMAT>",
       "ab"},
      {"a huge attribute value", "<FONT FACE=\"" + hugeFace + "\">a</FONT>", "a"},
  };
  for (const Case& c : cases) {
    HtmlField f(7, 2);
    f.set(c.in);
    EXPECT_EQ(u8(f->text()), c.text) << c.name;
  }
  // Nested fonts past the element limit keep the format of the deepest
  // element that could be opened.
  HtmlField f(7, 2);
  f.set(deepFonts);
  ASSERT_EQ(f->length(), 2000);
  // 2540 twips is 127 points, the same ceiling the round trip shows for SIZE 200.
  EXPECT_EQ(f->formatAt(1999).size, 2540);
  EXPECT_LE(f->formats.size(), size_t(f->limits.maxHtmlDepth) + 1);
  // The writer stays balanced with many open font tags.
  const std::string written = u8(f->html());
  size_t opened = 0, closed = 0;
  // Searching for "<FONT" never matches a closing tag, because "</FONT>" has a slash after the
  // less-than. at is moved past each match so the search finds the next one.
  for (size_t at = 0; (at = written.find("<FONT", at)) != std::string::npos; ++at) ++opened;
  for (size_t at = 0; (at = written.find("</FONT>", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, closed);
}

}  // namespace
}  // namespace lumora
