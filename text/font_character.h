#pragma once
// A font character read in place from its movie's bytes: the glyph offset
// table, the code table (in the font's own tag, or in the font-info tag that
// completes an old-style font), the layout block and the kerning pairs.
//
// Invariants. Nothing is copied; every accessor re-reads the movie buffer
// through a stream cursor limited to the defining tag (or, for the code
// table of an old-style font, to the end of the movie), so offsets that
// point past the tag give no glyph instead of reading foreign bytes. A view
// of a character that is not a font is invalid and answers "none" to every
// question.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace lumora {

struct Character;
class Movie;

enum FontFlag : uint8_t {
  kFontBold = 0x01,
  kFontItalic = 0x02,
  kFontWideCodes = 0x04,
  kFontWideOffsets = 0x08,
  kFontAnsi = 0x10,
  kFontSmallText = 0x20,
  kFontShiftJis = 0x40,
  kFontHasLayout = 0x80,
};

enum FontLanguage : uint8_t {
  kLanguageNone = 0,
  kLanguageLatin = 1,
  kLanguageJapanese = 2,
  kLanguageKorean = 3,
  kLanguageSimplifiedChinese = 4,
  kLanguageTraditionalChinese = 5,
};

// The design square glyph outlines are drawn in.
constexpr int32_t kEmSquare = 1024;

class FontView {
 public:
  FontView() = default;
  // Follows import proxies; invalid for anything that is not a font.
  explicit FontView(const Character* font);

  bool valid() const { return font_ != nullptr; }
  const Character* character() const { return font_; }
  int glyphCount() const { return glyphCount_; }
  // Style bits as the name table keys them (bold, italic, bit 6 Japanese).
  uint8_t flags() const { return flags_; }
  bool bold() const { return flags_ & kFontBold; }
  bool italic() const { return flags_ & kFontItalic; }
  bool smallText() const { return flags_ & kFontSmallText; }
  bool hasLayout() const { return flags_ & kFontHasLayout && layout_ > 0; }
  uint8_t language() const { return language_; }
  std::string_view name() const { return name_; }

  // Where the records of a glyph's outline begin (for the shape decoder,
  // bounded by `shapeLimit()`), or -1 when the index or its offset is out
  // of range.
  int32_t glyphShape(int index) const;
  int32_t shapeLimit() const { return end_; }
  // The character code of a glyph, or -1 when the font has no code table.
  int32_t glyphCode(int index) const;
  // The glyph of a character code, or -1.
  int glyphForCode(uint32_t code) const;

  // Layout, in em units; zeros without layout.
  int32_t ascent() const { return ascent_; }
  int32_t descent() const { return descent_; }
  int32_t leading() const { return leading_; }
  int32_t advance(int index) const;
  // Adjustment between two character codes, 0 when no pair is recorded.
  int32_t kerning(uint32_t left, uint32_t right) const;

 private:
  void readFont();
  void readFont2();
  void readInfo();

  const Character* font_ = nullptr;
  const uint8_t* data_ = nullptr;
  int32_t end_ = 0;        // end of the defining tag
  int32_t table_ = 0;      // offset table
  int glyphCount_ = 0;
  bool wideOffsets_ = false;
  bool wideCodes_ = false;
  int32_t codes_ = -1;     // code table, -1 none
  int32_t codesEnd_ = 0;
  int32_t layout_ = -1;    // after ascent, descent, leading: the advances
  uint8_t flags_ = 0;
  uint8_t language_ = kLanguageNone;
  std::string_view name_;
  int32_t ascent_ = 0, descent_ = 0, leading_ = 0;
};

// The name-table key of a font: one character of style bits over a space,
// then the name.
std::string fontNameKey(std::string_view name, uint8_t styleBits);

// Width of glyph `index` at `size` twips, truncated toward zero; rounded up
// to whole pixels for small-text fonts in movies of version 7 or later.
int32_t glyphWidth(const FontView& font, int index, int32_t size, int movieVersion);

}  // namespace lumora
