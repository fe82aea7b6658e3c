/*
 * Reads static text bodies from the movie buffer: a matrix, a glyph bit width and an advance bit
 * width, then text records. Each record may set font, colour, x, y and height before its run of
 * glyph entries. forEachStaticGlyph decodes this and carries that state from one record into the
 * next, and buildStaticText hands each glyph to a GlyphPainter under the text matrix combined with
 * the device matrix.
 */
#include "text/static_text.h"

#include "core/movie/character.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "text/font_character.h"
#include "text/glyph_drawing.h"

namespace lumora {

namespace {

// Record flags.
constexpr uint8_t kRecordHasFont = 0x08;
constexpr uint8_t kRecordHasColor = 0x04;
constexpr uint8_t kRecordHasY = 0x02;
constexpr uint8_t kRecordHasX = 0x01;

// Only static text with a movie buffer can be read; anything else gets false, or a default Matrix
// from staticTextMatrix.
bool usable(const Character& text) {
  return (text.kind == CharacterKind::StaticText) && text.movie && text.movie->buffer;
}

StreamCursor bodyCursor(const Character& text) {
  const Movie& m = *text.movie;
  return StreamCursor(m.buffer, m.fileLength, text.data);
}

}  // namespace

Matrix staticTextMatrix(const Character& text) {
  if (!usable(text)) return Matrix{};
  StreamCursor c = bodyCursor(text);
  return c.readMatrix();
}

bool forEachStaticGlyph(const Character& text, const std::function<void(const PlacedGlyph&)>& visit) {
  if (!usable(text)) return false;
  StreamCursor c = bodyCursor(text);
  c.readMatrix();
  const int glyphBits = c.readU8();
  const int advanceBits = c.readU8();
  // readUBits and readSBits cannot return more than 32 bits, so wider fields reject the body
  // before any glyph is visited.
  if (glyphBits > 32 || advanceBits > 32) return false;
  // T_TEXT2 records store their colours with alpha.
  const bool alpha = text.tagCode == T_TEXT2;
  PlacedGlyph g;
  while (!c.error) {
    const uint8_t flags = c.readU8();
    // A zero flags byte ends the records.
    if (flags == 0 || c.error) break;
    if (flags & kRecordHasFont) {
      Character* font = text.movie->dictionary.find(c.readU16());
      // A font id that is missing or not a valid font leaves g.font null; its glyphs are still
      // visited.
      g.font = font && FontView(font).valid() ? font : nullptr;
    }
    if (flags & kRecordHasColor) {
      Rgba color = c.readColor(alpha);
      g.color = RgbaColor{color.red, color.green, color.blue, color.alpha};
    }
    if (flags & kRecordHasX) g.x = c.readS16();
    if (flags & kRecordHasY) g.y = c.readS16();
    if (flags & kRecordHasFont) g.height = c.readU16();
    const int count = c.readU8();
    // Glyph entries start on a byte boundary, and the next record starts on one too.
    c.align();
    for (int i = 0; i < count && !c.error; ++i) {
      g.glyph = int(c.readUBits(glyphBits));
      const int32_t advance = c.readSBits(advanceBits);
      if (c.error) break;
      visit(g);
      // Only x moves, by the entry's advance, after the glyph is visited.
      g.x += advance;
    }
    c.align();
  }
  return !c.error;
}

bool buildStaticText(const Character& text, ShapeBuilder& builder, const ShapeBuildParams& params,
                     InstanceGeometry& out) {
  if (!usable(text)) return false;
  const Matrix textDevice = concatenate(staticTextMatrix(text), params.device);
  GlyphPainter painter(builder, params, out);
  return forEachStaticGlyph(text, [&](const PlacedGlyph& g) {
    // A glyph without a font draws nothing, and the build does not fail because of it.
    if (!g.font) return;
    painter.drawGlyph(FontView(g.font), g.glyph, g.x, g.y, g.height, g.color, textDevice);
  }) && !painter.failed();
}

}  // namespace lumora
