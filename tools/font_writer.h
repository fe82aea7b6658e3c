#pragma once
// Font and text bodies for fixtures: glyph outlines read from a TrueType
// file with FreeType and scaled to the 1024-unit em square, written as
// T_FONT, T_FONT2 and T_FONT_INFO(2) bodies; static text records laid out
// with a font's advances; T_EDIT_TEXT bodies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/geometry_writer.h"
#include "tools/shape_writer.h"

namespace lumora::kit {

struct KitGlyph {
  uint32_t code = 0;
  std::vector<ShapeRecord> records;  // bare records, fill index 1
  int32_t advance = 0;               // em units
  Rect bounds;                       // em units, y down
};

struct KitFont {
  uint16_t id = 0;
  std::string name;
  uint8_t flags = 0;     // the T_FONT2 flag byte (layout, wide codes and offsets are decided when written)
  uint8_t language = 1;
  bool layout = false;
  bool wideCodes = false;
  bool wideOffsets = false;
  int32_t ascent = 0, descent = 0, leading = 0;  // em units
  std::vector<KitGlyph> glyphs;
  struct Kerning {
    uint32_t left = 0, right = 0;
    int16_t adjust = 0;
  };
  std::vector<Kerning> kerning;

  // The glyph of a code, or -1.
  int glyphOf(uint32_t code) const;
};

// Loads the outlines and metrics of `codes` from a TrueType or OpenType
// file. Codes the file has no glyph for get an empty outline. False with a
// reason when the file cannot be read.
bool loadFontGlyphs(const std::string& path, const std::vector<uint32_t>& codes, KitFont& font,
                    std::string& error);

bool writeFont(const KitFont& font, std::vector<uint8_t>& body, std::string& error);    // T_FONT
bool writeFont2(const KitFont& font, std::vector<uint8_t>& body, std::string& error);   // T_FONT2
// T_FONT_INFO / T_FONT_INFO2: `infoFlags` as the tag stores them.
std::vector<uint8_t> writeFontInfo(const KitFont& font, uint8_t infoFlags, bool info2);

struct TextGlyphEntry {
  uint32_t glyph = 0;
  int32_t advance = 0;
};

struct TextRecord {
  std::optional<uint16_t> fontId;
  std::optional<Rgba> color;
  std::optional<int16_t> x, y;
  uint16_t height = 0;  // written with the font id
  std::vector<TextGlyphEntry> glyphs;
};

// T_TEXT (`alpha` false) or T_TEXT2 body; glyph and advance widths are the
// smallest that hold every entry.
bool writeStaticText(uint16_t id, const Rect& bounds, const EncodedMatrix& matrix, bool alpha,
                     const std::vector<TextRecord>& records, std::vector<uint8_t>& body, std::string& error);

}  // namespace lumora::kit
