/*
 * Reads font tags in place from the movie buffer. The FontView constructor resolves the character,
 * fixes the tag's end and parses the header of either the old font tag (with its font-info tag) or
 * the newer font tag, keeping only offsets into the buffer. The glyph, code, advance and kerning
 * accessors later re-read bytes through StreamCursor at those offsets, so the movie buffer must
 * stay alive and unchanged while a view is used. Free helpers build name-table keys and scale
 * advances to twips.
 */
#include "text/font_character.h"

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"

namespace lumora {

namespace {

const Character* resolvedFont(const Character* c) {
  // At most 16 import hops are followed, so a cycle of proxies ends; a chain still on a proxy
  // after that fails the kind check below.
  for (int guard = 16; c && c->kind == CharacterKind::ImportProxy && guard > 0; --guard) c = c->importTarget;
  if (!c || c->kind != CharacterKind::Font || !c->movie || !c->movie->buffer) return nullptr;
  return c;
}

}  // namespace

FontView::FontView(const Character* font) {
  font_ = resolvedFont(font);
  if (!font_) return;
  data_ = font_->movie->buffer;
  // A dataEnd of 0 or less means the tag end is unknown, and the file length bounds all reads.
  end_ = font_->dataEnd > 0 ? font_->dataEnd : font_->movie->fileLength;
  if (font_->tagCode == T_FONT2) {
    readFont2();
  } else {
    readFont();
  }
}

// An old-style font: the offset table alone; its glyph count is the first
// offset halved, and the names, styles and codes come with its font info.
void FontView::readFont() {
  StreamCursor c(data_, end_, font_->data);
  table_ = font_->data;
  const uint16_t first = c.readU16();
  // The first offset points just past the table, so halving it gives the entry count: a first
  // offset of 20 means 10 glyphs; the next line keeps the table inside the tag.
  glyphCount_ = c.error ? 0 : first / 2;
  if (int64_t(table_) + 2 * int64_t(glyphCount_) > end_) glyphCount_ = int((end_ - table_) / 2);
  if (font_->fontInfoData > 0) readInfo();
}

void FontView::readInfo() {
  const Movie& movie = *font_->movie;
  StreamCursor c(data_, movie.fileLength, font_->fontInfoData);
  const uint8_t nameLength = c.readU8();
  // A name running past the file leaves the view with glyphs but no name, flags or code table.
  if (!c.has(nameLength)) return;
  name_ = std::string_view(reinterpret_cast<const char*>(data_ + c.position), nameLength);
  c.skip(nameLength);
  const uint8_t infoFlags = c.readU8();
  if (font_->fontInfoTag == T_FONT_INFO2 && movie.version >= 6) {
    language_ = c.readU8();
  } else {
    // In the old info flags, bit 0x40 marks Shift-JIS, which is read as Japanese.
    language_ = infoFlags & 0x40 ? kLanguageJapanese : kLanguageLatin;
  }
  if (language_ == kLanguageNone) language_ = kLanguageLatin;
  if (c.error) return;
  wideCodes_ = infoFlags & 0x01;
  // The info flags use other bit positions than FontFlag, so they are remapped: 0x02 bold, 0x04
  // italic, 0x20 Shift-JIS, 0x01 wide codes.
  flags_ = uint8_t((infoFlags & 0x02 ? kFontBold : 0) | (infoFlags & 0x04 ? kFontItalic : 0) |
                   (infoFlags & 0x20 ? kFontShiftJis : 0) | (wideCodes_ ? kFontWideCodes : 0));
  codes_ = c.position;
  // An old font's code table is bounded by the end of the file, not by its info tag.
  codesEnd_ = movie.fileLength;
}

void FontView::readFont2() {
  const Movie& movie = *font_->movie;
  StreamCursor c(data_, end_, font_->data);
  flags_ = c.readU8();
  language_ = c.readU8();
  if (movie.version < 6) language_ = flags_ & kFontShiftJis ? kLanguageJapanese : kLanguageLatin;
  if (language_ == kLanguageNone) language_ = kLanguageLatin;
  const uint8_t nameLength = c.readU8();
  if (c.has(nameLength)) name_ = std::string_view(reinterpret_cast<const char*>(data_ + c.position), nameLength);
  c.skip(nameLength);
  const uint16_t count = c.readU16();
  // A truncated header invalidates the whole view.
  if (c.error) {
    font_ = nullptr;
    return;
  }
  table_ = c.position;
  wideOffsets_ = flags_ & kFontWideOffsets;
  wideCodes_ = flags_ & kFontWideCodes;
  glyphCount_ = count;
  const int entry = wideOffsets_ ? 4 : 2;
  // The entry after the last glyph offset holds the code table's offset, relative to the table
  // start like the glyph offsets.
  StreamCursor t(data_, end_, table_ + count * entry);
  const uint32_t codeOffset = wideOffsets_ ? t.readU32() : t.readU16();
  if (t.error || int64_t(table_) + codeOffset > end_) return;
  codes_ = int32_t(table_ + codeOffset);
  codesEnd_ = end_;
  // The layout block follows the code table: ascent, descent and leading, then the advances that
  // layout_ points at.
  const int32_t codeBytes = count * (wideCodes_ ? 2 : 1);
  if (!(flags_ & kFontHasLayout)) return;
  StreamCursor l(data_, end_, codes_ + codeBytes);
  ascent_ = l.readU16();
  descent_ = l.readU16();
  leading_ = l.readS16();
  if (!l.error) layout_ = l.position;
}

int32_t FontView::glyphShape(int index) const {
  if (!font_ || index < 0 || index >= glyphCount_) return -1;
  StreamCursor c(data_, end_, table_ + index * (wideOffsets_ ? 4 : 2));
  const uint32_t offset = wideOffsets_ ? c.readU32() : c.readU16();
  // An offset at or past the tag end leaves the glyph with nothing to decode.
  if (c.error || int64_t(table_) + offset >= end_) return -1;
  return int32_t(table_ + offset);
}

int32_t FontView::glyphCode(int index) const {
  if (!font_ || codes_ < 0 || index < 0 || index >= glyphCount_) return -1;
  StreamCursor c(data_, codesEnd_, codes_ + index * (wideCodes_ ? 2 : 1));
  const int32_t code = wideCodes_ ? c.readU16() : c.readU8();
  return c.error ? -1 : code;
}

int FontView::glyphForCode(uint32_t code) const {
  if (!font_ || codes_ < 0) return -1;
  const int step = wideCodes_ ? 2 : 1;
  for (int i = 0; i < glyphCount_; ++i) {
    const int64_t at = int64_t(codes_) + int64_t(i) * step;
    if (at + step > codesEnd_) return -1;
    // Wide codes are little-endian: the bytes 0x41 0x00 read as 0x41.
    const uint32_t c = wideCodes_ ? uint32_t(data_[at] | data_[at + 1] << 8) : data_[at];
    if (c == code) return i;
  }
  return -1;
}

int32_t FontView::advance(int index) const {
  if (!hasLayout() || index < 0 || index >= glyphCount_) return 0;
  StreamCursor c(data_, end_, layout_ + index * 2);
  const int16_t a = c.readS16();
  return c.error ? 0 : a;
}

// The kerning records follow the advances and one encoded rectangle per
// glyph; the rectangles have varying sizes, so they are walked.
int32_t FontView::kerning(uint32_t left, uint32_t right) const {
  if (!hasLayout()) return 0;
  StreamCursor c(data_, end_, layout_ + glyphCount_ * 2);
  // Each readRect consumes one variable-size bounds record, which leaves the cursor on the kerning
  // count.
  for (int i = 0; i < glyphCount_ && !c.error; ++i) c.readRect();
  const uint16_t count = c.readU16();
  for (int i = 0; i < count && !c.error; ++i) {
    const uint32_t a = wideCodes_ ? c.readU16() : c.readU8();
    const uint32_t b = wideCodes_ ? c.readU16() : c.readU8();
    const int16_t adjust = c.readS16();
    // The first matching pair is returned, so a later duplicate of the same pair is never seen.
    if (!c.error && a == left && b == right) return adjust;
  }
  return 0;
}

std::string fontNameKey(std::string_view name, uint8_t styleBits) {
  // Only bold, italic and Shift-JIS are kept, and adding 32 makes a printable key byte: bold
  // italic (0x03) gives '#' (35).
  std::string key(1, char(32 + (styleBits & (kFontBold | kFontItalic | kFontShiftJis))));
  key += name;
  return key;
}

int32_t glyphWidth(const FontView& font, int index, int32_t size, int movieVersion) {
  // Advances are in 1024ths of an em: an advance of 512 at 240 twips gives 120.
  int32_t w = int32_t(int64_t(font.advance(index)) * size / kEmSquare);
  // Small-text widths round up to a multiple of 20 twips, one pixel: 121 becomes 140.
  if (font.smallText() && movieVersion >= 7 && w > 0) w = (w + 19) / 20 * 20;
  return w;
}

}  // namespace lumora
