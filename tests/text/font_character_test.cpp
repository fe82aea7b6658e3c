// Font characters of every form read from an assembled movie: glyph
// counts, offsets, code tables from the font or its info tag, layout,
// name-table keys and fonts whose offsets leave their tag.
#include <gtest/gtest.h>

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "tests/text/text_fixture.h"
#include "text/font_character.h"

namespace lumora {
namespace {

class Fonts : public ::testing::Test {
 protected:
  test::TextFixtureMovie m{"fonts"};
  FontView font(uint16_t id) { return FontView(m.character(id)); }
};

TEST_F(Fonts, EveryFormGivesItsGlyphsCodesAndStyle) {
  struct Case {
    uint16_t id;
    int glyphs;
    const char* name;
    uint32_t firstCode, lastCode;
    bool bold, italic, layout;
    uint8_t language;
  };
  const Case cases[] = {
      {1, 3, "Info Sans", 'A', 'C', true, false, false, kLanguageLatin},
      {2, 3, "Info Two", 'x', 'z', false, true, false, kLanguageKorean},
      {3, 2, "Narrow", 'A', 'B', false, false, true, kLanguageLatin},
      {4, 2, "Wide", 'A', 0x411, true, false, true, kLanguageLatin},
      {5, 2, "Small", 'i', 'l', false, false, true, kLanguageLatin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontView f = font(c.id);
    ASSERT_TRUE(f.valid());
    EXPECT_EQ(f.glyphCount(), c.glyphs);
    EXPECT_EQ(f.name(), c.name);
    EXPECT_EQ(f.glyphCode(0), int32_t(c.firstCode));
    EXPECT_EQ(f.glyphCode(c.glyphs - 1), int32_t(c.lastCode));
    EXPECT_EQ(f.glyphForCode(c.lastCode), c.glyphs - 1);
    EXPECT_EQ(f.glyphForCode('?'), -1);
    EXPECT_EQ(f.bold(), c.bold);
    EXPECT_EQ(f.italic(), c.italic);
    EXPECT_EQ(f.hasLayout(), c.layout);
    EXPECT_EQ(f.language(), c.language);
    for (int g = 0; g < c.glyphs; ++g) EXPECT_GT(f.glyphShape(g), 0) << g;
    EXPECT_EQ(f.glyphShape(c.glyphs), -1);
  }
}

TEST_F(Fonts, LayoutGivesMetricsAndWidthsInTwips) {
  FontView f = font(3);
  // Liberation Sans: ascent 0.905 em, descent 0.212 em, "A" 0.667 em.
  EXPECT_EQ(f.ascent(), 927);
  EXPECT_EQ(f.descent(), 217);
  EXPECT_EQ(f.advance(0), 683);
  EXPECT_EQ(glyphWidth(f, 0, 240, 7), 683 * 240 / 1024);
  // Small text rounds widths up to whole pixels from version 7 only.
  FontView small = font(5);
  const int32_t raw = small.advance(0) * 240 / 1024;
  EXPECT_EQ(glyphWidth(small, 0, 240, 6), raw);
  EXPECT_EQ(glyphWidth(small, 0, 240, 7), (raw + 19) / 20 * 20);
}

TEST_F(Fonts, TheNameTableKeepsTheFirstFontUnderEachKey) {
  auto find = [&](const std::string& key) -> Character* {
    for (const MovieFontName& n : m.movie.fontNames)
      if (n.key == key) return n.font;
    return nullptr;
  };
  EXPECT_EQ(find(fontNameKey("Narrow", 0)), m.character(3));
  EXPECT_EQ(find(fontNameKey("Wide", kFontBold)), m.character(4));
  EXPECT_EQ(find(fontNameKey("Info Sans", kFontBold)), m.character(1));
  EXPECT_EQ(find(fontNameKey("Info Two", kFontItalic)), m.character(2));
  EXPECT_EQ(find(fontNameKey("Nothing", 0)), nullptr);
}

TEST_F(Fonts, OffsetsPastTheTagGiveNoGlyph) {
  FontView bad = font(7);
  ASSERT_TRUE(bad.valid());
  EXPECT_EQ(bad.glyphCount(), 2);
  EXPECT_GT(bad.glyphShape(0), 0);
  EXPECT_EQ(bad.glyphShape(1), -1);
  EXPECT_EQ(bad.glyphCode(0), 'B');
  EXPECT_EQ(bad.glyphCode(1), -1);
  // A first offset claiming more glyphs than the tag holds is cut to the tag.
  FontView old = font(8);
  EXPECT_EQ(old.glyphCount(), 2);
  EXPECT_EQ(old.glyphCode(0), -1);
  EXPECT_FALSE(FontView(m.character(9)).valid());
}

}  // namespace
}  // namespace lumora
