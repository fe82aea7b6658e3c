// Edit text layout on embedded outlines: wrapping and its break rules,
// alignment, margins and indents, tabs, scrolling and the extent queries.
#include <gtest/gtest.h>

#include <memory>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "tests/text/text_fixture.h"
#include "text/font_character.h"
#include "text/line_breaks.h"
#include "text/text_field.h"

namespace lumora {
namespace {

// make lays the text out at once, so lines() is current; width() and lineText() read whichever
// field make built last.
class Layout : public ::testing::Test {
 protected:
  test::TextFixtureMovie m{"layout"};
  Instance instance;
  std::unique_ptr<TextField> field;

  TextField& make(uint16_t id, const std::u16string& text) {
    Character* c = m.character(id);
    EXPECT_NE(c, nullptr);
    instance.character = c;
    instance.bounds = c->bounds;
    field = std::make_unique<TextField>(instance, nullptr);
    field->define(*c);
    field->setPlainText(text);
    field->layout();
    return *field;
  }
  // Sums widths in the default format, which every character of plain text carries.
  int32_t width(const std::u16string& s) {
    int32_t w = 0;
    for (char16_t ch : s) w += field->charWidth(field->newFormat, ch);
    return w;
  }
  std::u16string lineText(const TextLine& l) { return field->text().substr(size_t(l.start), size_t(l.count)); }
};

// Breaks are allowed after a space or hyphen and between ideographs, while '(' stays with what
// follows and '$' and '%' stay with their digits.
TEST(LineBreaks, RulesOfTheScripts) {
  struct Case {
    char32_t p, n;
    bool allowed;
  };
  const Case cases[] = {
      {'a', 'b', false},       {'a', ' ', true},        {' ', 'b', true},       {'-', 'b', true},
      {0x4E00, 0x4E8C, true},  {'(', 0x3042, false},   {0x3042, 0x3002, false}, {'$', '5', false},
      {'5', '%', false},       {'a', 0x4E00, true},     {0x4E00, ')', false},    {0x300C, 0x4E00, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canBreakBetween(c.p, c.n), c.allowed) << std::hex << uint32_t(c.p) << " " << uint32_t(c.n);
}

TEST_F(Layout, WordWrapBreaksAtTheLastOpportunityThatFits) {
  // Field 10 wraps at 3000 twips; each line that ends early keeps its trailing space inside its
  // count.
  TextField& f = make(10, u"Hello world of text wrapping in a box");
  const auto& lines = f.lines();
  ASSERT_GT(lines.size(), 1u);
  for (const TextLine& l : lines) {
    EXPECT_LE(l.width(), 3000) << std::string(lineText(l).begin(), lineText(l).end());
    // Lines end after a space (consumed with the break) or at the text's end.
    if (&l != &lines.back()) {
      EXPECT_EQ(f.text()[size_t(l.start + l.count - 1)], u' ');
    }
  }
  // A word longer than the line breaks at the last character that fits.
  TextField& g = make(10, u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const auto& broken = g.lines();
  ASSERT_GE(broken.size(), 2u);
  const TextLine& first = broken[0];
  EXPECT_LE(first.width(), 3000);
  // first.start is 0, so first.count indexes the first character moved to the next line; adding
  // its width would pass 3000.
  EXPECT_GT(first.width() + g.charWidth(g.newFormat, g.text()[size_t(first.count)]), 3000);
}

TEST_F(Layout, AlignmentMovesLinesWithinTheirRoom) {
  const std::u16string text = u"ABC";
  TextField& right = make(11, text);
  const int32_t w = width(text);
  // Right alignment leaves one twip spare at the right edge; centring splits the slack evenly, and
  // startX 40 is the box's left inset.
  EXPECT_EQ(right.lines()[0].shift, 3000 - w - 1);
  TextField& centre = make(12, text);
  EXPECT_EQ(centre.lines()[0].shift, (3000 - w) / 2);
  EXPECT_EQ(centre.lines()[0].startX, 40);
}

TEST_F(Layout, MarginsIndentAndLeading) {
  TextField& f = make(13, u"Indented first line\nSecond paragraph");
  const auto& lines = f.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].startX, 40 + 100 + 300);
  EXPECT_EQ(lines[1].startX, 40 + 100 + 300);  // the first line of its paragraph
  FontView font(m.character(1));
  // Font units are per 1024 and the size is 240 twips, so metrics scale by 240/1024; the extra 40
  // in the height is leading, and the first line's top is 0.
  const int32_t ascent = 240 * font.ascent() / 1024, descent = 240 * font.descent() / 1024;
  EXPECT_EQ(lines[0].height, ascent + descent + 40);
  EXPECT_EQ(lines[1].top, lines[0].height);
}

TEST_F(Layout, TabsAdvanceToMultiplesOfFourHalfHeights) {
  TextField& f = make(11, u"A\tB");
  const TextLine& l = f.lines()[0];
  FontView font(m.character(1));
  // Tab stops fall every 4 × half in the same coordinates as startX: were 4 × half 552 and afterA
  // 200, 'B' would start at 552.
  const int32_t half = (240 * font.ascent() / 1024 + 240 * font.descent() / 1024) / 2;
  const int32_t afterA = 40 + width(u"A");
  EXPECT_EQ(l.startX + l.xs[2], (afterA / (4 * half) + 1) * 4 * half);
}

TEST_F(Layout, ScrollMaxScrollAndBottomScroll) {
  // A 1000-twip area holds three lines of 240-point text (276 twips each).
  TextField& f = make(10, u"1\n2\n3\n4\n5\n6");
  EXPECT_EQ(f.lines().size(), 6u);
  EXPECT_EQ(f.maxScroll(), 3 + 1);
  EXPECT_EQ(f.bottomScroll(), 3);
  f.setScroll(100);
  EXPECT_EQ(f.scroll, 3);
  EXPECT_EQ(f.bottomScroll(), 6);
  f.setScroll(-4);
  EXPECT_EQ(f.scroll, 0);
  // Fewer lines than fit: scroll and maxscroll are the first line.
  TextField& g = make(10, u"one line");
  EXPECT_EQ(g.maxScroll(), 1);
  EXPECT_EQ(g.bottomScroll(), 1);
  // The caret kept in view scrolls to the last line.
  TextField& h = make(10, u"1\n2\n3\n4\n5\n6");
  h.setSelection(h.length(), h.length());
  h.scrollCaretIntoView();
  EXPECT_EQ(h.scroll, 3);
}

TEST_F(Layout, TextExtentsAndHorizontalScroll) {
  TextField& f = make(14, u"ABC");
  EXPECT_EQ(f.textWidth(), width(u"ABC"));
  EXPECT_EQ(f.textHeight(), f.lines()[0].height);
  EXPECT_EQ(f.maxHScroll(), 0);  // read only: no slack, the text fits
  TextField& wide = make(14, u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Only the overflow past the 3000-twip area can be scrolled, and setHScroll clamps to it.
  EXPECT_EQ(wide.maxHScroll(), wide.textWidth() - 3000);
  wide.setHScroll(1 << 20);
  EXPECT_EQ(wide.hscroll, wide.maxHScroll());
}

TEST_F(Layout, AutoSizeFitsTheBoxKeepingTheNamedEdge) {
  struct Case {
    AutoSize mode;
    int32_t xmin, xmax;
  };
  // probe exists so that width() has a field to measure with before the cases are built.
  TextField& probe = make(14, u"ABC");
  const int32_t w = width(u"ABC") + 80;
  // The box starts at 0..3080 and w adds the 40-twip inset on each side: Left keeps xmin, Right
  // keeps xmax and Center keeps the midpoint 1540.
  const Case cases[] = {
      {AutoSize::Left, 0, w},
      {AutoSize::Right, 3080 - w, 3080},
      {AutoSize::Center, 1540 - w / 2, 1540 + w / 2},
  };
  (void)probe;
  for (const Case& c : cases) {
    TextField& f = make(14, u"ABC");
    f.autoSize = c.mode;
    f.dirty = true;
    f.layout();
    EXPECT_EQ(instance.bounds.xmin, c.xmin) << int(c.mode);
    EXPECT_EQ(instance.bounds.xmax, c.xmax) << int(c.mode);
    EXPECT_EQ(instance.bounds.ymax, f.lines()[0].height + 80);
    // The lines follow the moved box.
    EXPECT_EQ(f.lines()[0].startX, instance.bounds.xmin + 40);
  }
}

}  // namespace
}  // namespace lumora
