// Static text records read from an assembled movie: pens, colors, heights,
// advances, records without a font or color, and glyphs the font lacks.
#include <gtest/gtest.h>

#include <vector>

#include "core/movie/character.h"
#include "tests/text/text_fixture.h"
#include "text/font_character.h"
#include "text/static_text.h"

namespace lumora {
namespace {

TEST(StaticText, GlyphsArePlacedByTheRecordsAndTheirAdvances) {
  test::TextFixtureMovie m("static_text");
  Character* text = m.character(3);
  ASSERT_NE(text, nullptr);
  std::vector<PlacedGlyph> glyphs;
  EXPECT_TRUE(forEachStaticGlyph(*text, [&](const PlacedGlyph& g) { glyphs.push_back(g); }));
  ASSERT_EQ(glyphs.size(), 5u + 5u + 4u + 2u + 3u);
  FontView sans(m.character(1));
  ASSERT_TRUE(sans.hasLayout());
  // "Hello" at (200, 600), 480 twips high, each pen moved by advance x 480 / 1024.
  int32_t x = 200;
  const char* hello = "Hello";
  for (int i = 0; i < 5; ++i) {
    const int glyph = sans.glyphForCode(uint8_t(hello[i]));
    EXPECT_EQ(glyphs[i].glyph, glyph);
    EXPECT_EQ(glyphs[i].x, x) << i;
    EXPECT_EQ(glyphs[i].y, 600);
    EXPECT_EQ(glyphs[i].height, 480);
    x += sans.advance(glyph) * 480 / 1024;
  }
  // The next record keeps the font, height and pen and changes the color.
  EXPECT_EQ(glyphs[5].x, x);
  EXPECT_EQ(glyphs[5].font, m.character(1));
  EXPECT_EQ(glyphs[5].color, (RgbaColor{0xC0, 0x20, 0x20, 255}));
  // A record naming an undefined font places glyphs without one.
  EXPECT_EQ(glyphs[14].font, nullptr);
  EXPECT_EQ(glyphs[15].x, 500);
  // Without a color the previous record's color stays.
  EXPECT_EQ(glyphs[14].color, glyphs[13].color);
  EXPECT_EQ(glyphs[17].glyph, 200);
  EXPECT_EQ(glyphs[18].x, 200 + 4 * 300);
}

}  // namespace
}  // namespace lumora
