/*
 * Reads glyph outlines and metrics from a font file through FreeType and turns them into shape
 * records and into font, font-info and static-text tag bodies. The face is set to 1024 pixels per
 * em, so dividing FreeType's 26.6 fixed-point values by 64 gives em units. OutlineWalk receives
 * the outline through four callbacks and emits relative moves, lines and curves with y flipped to
 * point down. loadFontGlyphs fills a KitFont whose glyph list runs parallel to the requested
 * codes. writeFont and writeFont2 serialize each glyph's records with writeGlyphRecords and place
 * offset tables in front, and writeFont2 also appends code and layout tables.
 */
#include "tools/font_writer.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace lumora::kit {

namespace {

// FreeType's outline walk, turned into bare shape records in em units with
// y pointing down. Points are rounded once, and every delta is taken from
// the rounded previous point, so the outline closes exactly.
struct OutlineWalk {
  // Must point at the glyph's record vector before the outline is decomposed.
  std::vector<ShapeRecord>* records = nullptr;
  // The last rounded point. Every delta is measured from it, and cubicToCb uses it as the cubic's
  // start.
  Point at;
  bool first = true;

  static Point toEm(const FT_Vector* v) {
    // Divides 26.6 values by 64 and rounds, then negates y. For example, y = 640 (10.0) becomes
    // -10.
    return Point{int32_t(std::lround(v->x / 64.0)), int32_t(-std::lround(v->y / 64.0))};
  }
  void moveTo(Point p) {
    ShapeRecord r;
    r.moveTo = p;
    // Only the glyph's first move carries fill style 1. Later contours reuse that fill.
    if (first) r.fill1 = 1;
    first = false;
    records->push_back(r);
    at = p;
  }
  void lineTo(Point p) {
    // A segment that rounds to zero length, such as a closing line back onto the start point, adds
    // no record.
    if (p.x == at.x && p.y == at.y) return;
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::Straight;
    r.dx = p.x - at.x;
    r.dy = p.y - at.y;
    records->push_back(r);
    at = p;
  }
  void curveTo(Point c, Point p) {
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::Curve;
    r.dx = c.x - at.x;
    r.dy = c.y - at.y;
    // The control delta is taken from the current point, and the anchor delta from the control, so
    // the two deltas sum to the whole move.
    r.ax = p.x - c.x;
    r.ay = p.y - c.y;
    records->push_back(r);
    at = p;
  }
};

int moveToCb(const FT_Vector* to, void* user) {
  static_cast<OutlineWalk*>(user)->moveTo(OutlineWalk::toEm(to));
  // Returning 0 lets FreeType continue the walk; a non-zero value would stop it.
  return 0;
}
int lineToCb(const FT_Vector* to, void* user) {
  static_cast<OutlineWalk*>(user)->lineTo(OutlineWalk::toEm(to));
  return 0;
}
int conicToCb(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<OutlineWalk*>(user)->curveTo(OutlineWalk::toEm(control), OutlineWalk::toEm(to));
  return 0;
}
// Cubic segments (OpenType outlines) become two quadratic halves through
// the midpoint, close enough for fixture text.
int cubicToCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* walk = static_cast<OutlineWalk*>(user);
  const Point p0 = walk->at;
  const Point a = OutlineWalk::toEm(c1), b = OutlineWalk::toEm(c2), p3 = OutlineWalk::toEm(to);
  // The cubic's point at t = 0.5, with halves controlled at (p0+3a)/4 and (3b+p3)/4. For x values
  // 0, 8, 16 and 24 this gives mid 12 and controls 6 and 18. Integer division truncates.
  const Point mid{(p0.x + 3 * a.x + 3 * b.x + p3.x) / 8, (p0.y + 3 * a.y + 3 * b.y + p3.y) / 8};
  walk->curveTo(Point{(p0.x + 3 * a.x) / 4, (p0.y + 3 * a.y) / 4}, mid);
  walk->curveTo(Point{(3 * b.x + p3.x) / 4, (3 * b.y + p3.y) / 4}, p3);
  return 0;
}


}  // namespace

int KitFont::glyphOf(uint32_t code) const {
  // Linear search. With duplicate codes, the first index is returned.
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].code == code) return int(i);
  return -1;
}

bool loadFontGlyphs(const std::string& path, const std::vector<uint32_t>& codes, KitFont& font,
                    std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) {
    error = "FreeType did not start";
    return false;
  }
  FT_Face face = nullptr;
  // Loads face 0 of the file. The pixel size of 1024 makes outline units match the 1024-unit em
  // square.
  if (FT_New_Face(library, path.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, 1024)) {
    // The face can exist even when setting the size failed, so it is released before the library.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    error = "cannot read font file " + path;
    return false;
  }
  font.ascent = int32_t(std::lround(face->size->metrics.ascender / 64.0));
  // FreeType's descender is negative, so it is negated to a positive depth.
  font.descent = int32_t(std::lround(-face->size->metrics.descender / 64.0));
  // The line gap left after ascent and descent, clamped at 0. For example, height 1200, ascent 900
  // and descent 250 give a leading of 50.
  font.leading = std::max<int32_t>(0, int32_t(std::lround(face->size->metrics.height / 64.0)) - font.ascent - font.descent);
  // Shift and delta are zero, so the callbacks receive unscaled coordinates.
  FT_Outline_Funcs funcs{moveToCb, lineToCb, conicToCb, cubicToCb, 0, 0};
  // Runs parallel to codes and is reused for kerning. Index 0 stands for a code the face lacks.
  std::vector<FT_UInt> indexes;
  for (uint32_t code : codes) {
    KitGlyph g;
    g.code = code;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    indexes.push_back(index);
    // A missing glyph, a failed load or a bitmap-only glyph still adds a KitGlyph with no records,
    // advance 0 and default bounds. This keeps glyphs aligned with codes.
    if (index && !FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlineWalk walk;
      walk.records = &g.records;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
      // linearHoriAdvance is a 16.16 fixed-point value, so it is divided by 65536.
      g.advance = int32_t(std::lround(face->glyph->linearHoriAdvance / 65536.0));
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      // The box is truncated by integer division rather than rounded. The y limits swap and change
      // sign for y-down bounds: yMax becomes the top, -yMax.
      g.bounds = Rect{int32_t(box.xMin / 64), int32_t(box.xMax / 64), int32_t(-box.yMax / 64), int32_t(-box.yMin / 64)};
    }
    font.glyphs.push_back(std::move(g));
  }
  if (FT_HAS_KERNING(face)) {
    for (size_t i = 0; i < codes.size(); ++i) {
      for (size_t j = 0; j < codes.size(); ++j) {
        FT_Vector k;
        // Tries every ordered pair of requested codes, a code paired with itself included, so n
        // codes can yield up to n² entries. Pairs with an error or a zero horizontal kern are
        // skipped.
        if (FT_Get_Kerning(face, indexes[i], indexes[j], FT_KERNING_UNFITTED, &k) || k.x == 0) continue;
        font.kerning.push_back({codes[i], codes[j], int16_t(std::lround(k.x / 64.0))});
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}

namespace {

// Stops at the first glyph that writeGlyphRecords rejects, leaving its reason in `error`.
bool glyphBodies(const KitFont& font, std::vector<std::vector<uint8_t>>& bodies, std::string& error) {
  for (const KitGlyph& g : font.glyphs) {
    std::vector<uint8_t> b;
    if (!writeGlyphRecords(g.records, b, error)) return false;
    bodies.push_back(std::move(b));
  }
  return true;
}

void writeCode(BitWriter& w, uint32_t code, bool wide) {
  if (wide) {
    w.u16(uint16_t(code));
  } else {
    w.u8(uint8_t(code));
  }
}

// Codes are wide when the font asks for it or when any code exceeds one byte.
bool needsWideCodes(const KitFont& font) {
  if (font.wideCodes) return true;
  for (const KitGlyph& g : font.glyphs)
    if (g.code > 0xFF) return true;
  return false;
}

}  // namespace

bool writeFont(const KitFont& font, std::vector<uint8_t>& body, std::string& error) {
  std::vector<std::vector<uint8_t>> bodies;
  if (!glyphBodies(font, bodies, error)) return false;
  BitWriter w;
  w.u16(font.id);
  // Each of the n u16 offsets counts from the start of the offset table, so the first equals the
  // table size. Bodies of 10, 12 and 8 bytes give offsets 6, 16 and 28.
  size_t offset = bodies.size() * 2;
  for (const auto& b : bodies) {
    if (offset > 0xFFFF) {
      error = "font too large for 16-bit offsets";
      return false;
    }
    w.u16(uint16_t(offset));
    offset += b.size();
  }
  for (const auto& b : bodies) w.bytes(b);
  body = w.take();
  return true;
}

bool writeFont2(const KitFont& font, std::vector<uint8_t>& body, std::string& error) {
  std::vector<std::vector<uint8_t>> bodies;
  if (!glyphBodies(font, bodies, error)) return false;
  const bool wideCodes = needsWideCodes(font);
  const size_t count = bodies.size();
  size_t shapes = 0;
  for (const auto& b : bodies) shapes += b.size();
  // The table has count+1 entries, the last marking the end of the shapes. It is widened to u32
  // when the narrow table plus all shapes would pass 0xFFFF.
  const bool wideOffsets = font.wideOffsets || (count + 1) * 2 + shapes > 0xFFFF;
  const size_t entry = wideOffsets ? 4 : 2;
  if (count > 0xFFFF || font.name.size() > 255) {
    error = "too many glyphs or too long a name";
    return false;
  }
  // Only the caller's bits 0x01, 0x02, 0x10, 0x20 and 0x40 are kept. Bits 0x80, 0x08 and 0x04 are
  // derived here, so they always match what is written.
  uint8_t flags = font.flags & (0x01 | 0x02 | 0x10 | 0x20 | 0x40);
  if (font.layout) flags |= 0x80;
  if (wideOffsets) flags |= 0x08;
  if (wideCodes) flags |= 0x04;
  BitWriter w;
  w.u16(font.id);
  w.u8(flags);
  w.u8(font.language);
  w.u8(uint8_t(font.name.size()));
  w.bytes(reinterpret_cast<const uint8_t*>(font.name.data()), font.name.size());
  w.u16(uint16_t(count));
  // Offsets count from the table's start. With two narrow glyphs of 10 and 12 bytes, the entries
  // are 6, 16 and 28, and the final entry lands where the code table begins.
  size_t offset = (count + 1) * entry;
  for (size_t i = 0; i <= count; ++i) {
    if (wideOffsets) {
      w.u32(uint32_t(offset));
    } else {
      w.u16(uint16_t(offset));
    }
    if (i < count) offset += bodies[i].size();
  }
  for (const auto& b : bodies) w.bytes(b);
  // One code per glyph, in glyph order, matching the shape order.
  for (const KitGlyph& g : font.glyphs) writeCode(w, g.code, wideCodes);
  if (font.layout) {
    w.u16(uint16_t(font.ascent));
    w.u16(uint16_t(font.descent));
    // Advances and leading may be negative and go through int16 for two's-complement storage.
    w.u16(uint16_t(int16_t(font.leading)));
    for (const KitGlyph& g : font.glyphs) w.u16(uint16_t(int16_t(g.advance)));
    for (const KitGlyph& g : font.glyphs) writeRect(w, g.bounds);
    w.u16(uint16_t(font.kerning.size()));
    for (const KitFont::Kerning& k : font.kerning) {
      writeCode(w, k.left, wideCodes);
      writeCode(w, k.right, wideCodes);
      w.u16(uint16_t(k.adjust));
    }
  }
  body = w.take();
  return true;
}

std::vector<uint8_t> writeFontInfo(const KitFont& font, uint8_t infoFlags, bool info2) {
  // Bit 0x01 is forced on whenever the codes need two bytes, so the flag and the code width agree.
  const bool wide = (infoFlags & 0x01) || needsWideCodes(font);
  if (wide) infoFlags |= 0x01;
  BitWriter w;
  w.u16(font.id);
  // The name is cut to 255 bytes to fit its one-byte length.
  w.u8(uint8_t(std::min<size_t>(font.name.size(), 255)));
  w.bytes(reinterpret_cast<const uint8_t*>(font.name.data()), std::min<size_t>(font.name.size(), 255));
  w.u8(infoFlags);
  if (info2) w.u8(font.language);
  for (const KitGlyph& g : font.glyphs) writeCode(w, g.code, wide);
  return w.take();
}

bool writeStaticText(uint16_t id, const Rect& bounds, const EncodedMatrix& matrix, bool alpha,
                     const std::vector<TextRecord>& records, std::vector<uint8_t>& body, std::string& error) {
  // A single glyph width and a single advance width serve every record in the tag. With no
  // entries, both are 0.
  int glyphBits = 0, advanceBits = 0;
  for (const TextRecord& r : records) {
    if (r.glyphs.size() > 255) {
      error = "more than 255 glyphs in one text record";
      return false;
    }
    for (const TextGlyphEntry& g : r.glyphs) {
      glyphBits = std::max(glyphBits, unsignedBitWidth(g.glyph));
      advanceBits = std::max(advanceBits, signedBitWidth(g.advance));
    }
  }
  BitWriter w;
  w.u16(id);
  writeRect(w, bounds);
  writeMatrix(w, matrix);
  w.u8(uint8_t(glyphBits));
  w.u8(uint8_t(advanceBits));
  for (const TextRecord& r : records) {
    // Bit 0x80 marks a style record, and the low bits say which optional fields follow. The font
    // id and height are written as a pair.
    uint8_t flags = 0x80 | (r.fontId ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.y ? 0x02 : 0) | (r.x ? 0x01 : 0);
    w.u8(flags);
    if (r.fontId) w.u16(*r.fontId);
    if (r.color) writeColor(w, *r.color, alpha);
    if (r.x) w.u16(uint16_t(*r.x));
    if (r.y) w.u16(uint16_t(*r.y));
    if (r.fontId) w.u16(r.height);
    w.u8(uint8_t(r.glyphs.size()));
    for (const TextGlyphEntry& g : r.glyphs) {
      w.writeUnsigned(g.glyph, glyphBits);
      w.writeSigned(g.advance, advanceBits);
    }
    // Each record's bit-packed entries are padded to a byte so that the next flag byte is
    // byte-aligned.
    w.align();
  }
  // The list ends with a zero byte; every style record sets 0x80, so none begins with 0.
  w.u8(0);
  body = w.take();
  return true;
}

}  // namespace lumora::kit
