// Font, static text and edit text statements.
#include "base/utf8.h"
#include "format/tag_codes.h"
#include "tools/font_writer.h"
#include "tools/qasm_builder.h"

namespace lumora::kit {

namespace {

// Reads a required KEY=XMIN,XMAX,YMIN,YMAX option as four twip values in that order. A missing
// option or a list with any other number of values fails the statement.
Rect rectOption(QasmArgs& args, const char* key) {
  std::optional<QasmToken> t = args.option(key);
  if (!t) args.fail(std::string("needs ") + key + "=XMIN,XMAX,YMIN,YMAX");
  std::vector<std::string> p = splitList(t->value);
  if (p.size() != 4) args.fail(std::string(key) + " needs four values");
  return Rect{parseTwips(p[0], args.line()), parseTwips(p[1], args.line()), parseTwips(p[2], args.line()),
              parseTwips(p[3], args.line())};
}

// A present value is range-checked against [min, max]. An absent one yields the fallback, which is
// not checked.
int32_t intOption(QasmArgs& args, const char* key, int64_t min, int64_t max, int32_t fallback) {
  std::optional<QasmToken> t = args.option(key);
  return t ? int32_t(parseInteger(*t, args.line(), min, max)) : fallback;
}

// Edit text flag words and their bits.
struct FlagWord {
  // The flag word as written in the statement.
  const char* word;
  // The bit it sets in the 16-bit edit text flags. Bits 0x0001, 0x0002, 0x0004, 0x0080 and 0x2000
  // are absent from this table because editText sets them from whether the matching option is
  // present.
  uint16_t bit;
};
constexpr FlagWord kEditTextFlags[] = {
    {"readonly", 0x0008}, {"password", 0x0010}, {"multiline", 0x0020}, {"wordwrap", 0x0040},
    {"outlines", 0x0100}, {"html", 0x0200},     {"border", 0x0800},    {"noselect", 0x1000},
    {"autosize", 0x4000},
};

}  // namespace

// font ID file=PATH chars="..." / font2 ID "Name" file=PATH chars="..." [flags]
std::vector<uint8_t> QasmBuilder::font(QasmArgs& args, const QasmStatement& s) {
  // One routine serves both font and font2. Only font2 takes a name, the style flag words and the
  // layout and wide options, and only font2 is written with the font2 writer.
  const bool font2 = args.name() == "font2";
  KitFont f;
  f.id = u16(args, "font id");
  if (font2) f.name = args.next("font name").value;
  std::optional<QasmToken> file = args.option("file");
  std::optional<QasmToken> chars = args.option("chars");
  if (!file || !chars) args.fail("a font needs file=PATH and chars=\"...\"");
  if (font2) {
    // Flag bits of the font2 header byte: bold 0x01, italic 0x02, ansi 0x10, smalltext 0x20,
    // shiftjis 0x40.
    if (args.flag("bold")) f.flags |= 0x01;
    if (args.flag("italic")) f.flags |= 0x02;
    if (args.flag("ansi")) f.flags |= 0x10;
    if (args.flag("smalltext")) f.flags |= 0x20;
    if (args.flag("shiftjis")) f.flags |= 0x40;
    f.layout = args.flag("layout");
    f.wideCodes = args.flag("widecodes");
    f.wideOffsets = args.flag("wideoffsets");
    // Language defaults to 1 when language= is absent.
    f.language = uint8_t(intOption(args, "language", 0, 255, 1));
  }
  std::string error;
  // The chars text is decoded from UTF-8 into code points, and glyphs are loaded for each code
  // point.
  if (!loadFontGlyphs(resolvePath(file->value), utf8CodePoints(chars->value), f, error)) args.fail(error);
  // Only the glyphs asked for are kept; a missing one stays as an empty outline.
  std::vector<uint8_t> body;
  if (!(font2 ? writeFont2(f, body, error) : writeFont(f, body, error))) args.fail(error);
  // The font is kept by id, replacing any earlier font with that id. Later font_info and text
  // statements look up its glyphs and advances here.
  fonts_[f.id] = std::move(f);
  return body;
}

// font_info ID "Name" [bold] [italic] [widecodes] [japanese]; font_info2 adds language=N.
std::vector<uint8_t> QasmBuilder::fontInfo(QasmArgs& args, const QasmStatement& s) {
  const bool info2 = args.name() == "font_info2";
  const uint16_t id = u16(args, "font id");
  auto it = fonts_.find(id);
  if (it == fonts_.end()) args.fail("font_info needs a font defined above with the same id");
  // The stored font is copied, so the name and language set by this statement never change the
  // font kept in fonts_.
  KitFont f = it->second;
  f.name = args.next("font name").value;
  // This flag byte has a layout different from font2's: widecodes 0x01, bold 0x02, italic 0x04,
  // shiftjis 0x20, japanese 0x40.
  uint8_t flags = 0;
  if (args.flag("widecodes")) flags |= 0x01;
  if (args.flag("bold")) flags |= 0x02;
  if (args.flag("italic")) flags |= 0x04;
  if (args.flag("shiftjis")) flags |= 0x20;
  if (args.flag("japanese")) flags |= 0x40;
  f.language = uint8_t(intOption(args, "language", 0, 255, 1));
  return writeFontInfo(f, flags, info2);
}

// text ID bounds=... [matrix] { record [font=ID height=N] [color=C] [x=N] [y=N] ["chars"] [glyphs=I:ADV,...] }
std::vector<uint8_t> QasmBuilder::staticText(QasmArgs& args, const QasmStatement& s) {
  // text2 differs only in reading record colors with alpha.
  const bool alpha = args.name() == "text2";
  const uint16_t id = u16(args, "text id");
  const Rect bounds = rectOption(args, "bounds");
  const EncodedMatrix matrix = matrixOptions(args).value_or(EncodedMatrix{});
  std::vector<TextRecord> records;
  // Font and height carry over from one record to the next, so a record without font= lays out its
  // characters with the last font given. Before any font= they are null and 0.
  const KitFont* font = nullptr;
  int32_t height = 0;
  if (s.hasBlock) {
    for (const QasmStatement& rs : source_.statements(s.blockBegin, s.blockEnd)) {
      QasmArgs r(rs);
      if (r.name() != "record") r.fail("expected \"record\" in a text block");
      TextRecord record;
      if (std::optional<QasmToken> f = r.option("font")) {
        record.fontId = uint16_t(parseInteger(*f, r.line(), 0, 0xFFFF));
        // A font= without height= uses 240.
        record.height = uint16_t(intOption(r, "height", 0, 0xFFFF, 240));
        auto it = fonts_.find(*record.fontId);
        // An unknown font id is still written into the record, but it leaves no font for laying
        // out characters.
        font = it == fonts_.end() ? nullptr : &it->second;
        height = record.height;
      }
      if (std::optional<QasmToken> c = r.option("color")) record.color = color(c->value, r.line(), alpha);
      if (std::optional<QasmToken> x = r.option("x")) record.x = int16_t(parseInteger(*x, r.line(), -32768, 32767));
      if (std::optional<QasmToken> y = r.option("y")) record.y = int16_t(parseInteger(*y, r.line(), -32768, 32767));
      // Explicit INDEX:ADVANCE entries are added first; glyphs from the quoted characters are
      // appended after them.
      if (std::optional<QasmToken> g = r.option("glyphs")) {
        for (const std::string& entry : splitList(g->value)) {
          std::vector<std::string> p = splitList(entry, ':');
          if (p.size() != 2) r.fail("a glyph entry is INDEX:ADVANCE");
          record.glyphs.push_back({uint32_t(parseInteger(QasmToken{"", p[0], false}, r.line(), 0, 0xFFFFFF)),
                                   int32_t(parseInteger(QasmToken{"", p[1], false}, r.line(), -0x7FFFFF, 0x7FFFFF))});
        }
      }
      if (r.hasNext()) {
        if (!font) r.fail("text needs a font defined above to lay out characters");
        for (uint32_t code : utf8CodePoints(r.next("text").value)) {
          const int glyph = font->glyphOf(code);
          if (glyph < 0) r.fail("the font has no glyph for a character of the text");
          // The glyph's advance is scaled by height / 1024, computed in 64 bits and truncated. An
          // advance of 512 at height 240 gives 512 * 240 / 1024 = 120.
          record.glyphs.push_back({uint32_t(glyph), int32_t(int64_t(font->glyphs[glyph].advance) * height / 1024)});
        }
      }
      r.finish();
      records.push_back(std::move(record));
    }
  }
  std::vector<uint8_t> body;
  std::string error;
  if (!writeStaticText(id, bounds, matrix, alpha, records, body, error)) args.fail(error);
  return body;
}

// edit_text ID bounds=... [font=ID height=N] [color=C] [maxlength=N] [align=...
// leftmargin= rightmargin= indent= leading=] [variable=NAME] [text="..."] [flag words]
std::vector<uint8_t> QasmBuilder::editText(QasmArgs& args, const QasmStatement&) {
  const uint16_t id = u16(args, "edit text id");
  const Rect bounds = rectOption(args, "bounds");
  uint16_t flags = 0;
  for (const FlagWord& f : kEditTextFlags)
    if (args.flag(f.word)) flags |= f.bit;
  std::optional<QasmToken> font = args.option("font");
  std::optional<QasmToken> textColor = args.option("color");
  std::optional<QasmToken> maxLength = args.option("maxlength");
  std::optional<QasmToken> align = args.option("align");
  std::optional<QasmToken> left = args.option("leftmargin");
  std::optional<QasmToken> right = args.option("rightmargin");
  std::optional<QasmToken> indent = args.option("indent");
  std::optional<QasmToken> leading = args.option("leading");
  std::optional<QasmToken> variable = args.option("variable");
  std::optional<QasmToken> text = args.option("text");
  // Any one of the five layout options turns on the whole layout block. Its absent fields are then
  // written as 0, and align as left.
  const bool layout = align || left || right || indent || leading;
  // Each presence bit marks one optional field that is written below, in the same order as the
  // bits are tested.
  if (font) flags |= 0x0001;
  if (maxLength) flags |= 0x0002;
  if (textColor) flags |= 0x0004;
  if (text) flags |= 0x0080;
  if (layout) flags |= 0x2000;
  BitWriter w;
  w.u16(id);
  writeRect(w, bounds);
  w.u16(flags);
  if (font) {
    w.u16(uint16_t(parseInteger(*font, args.line(), 0, 0xFFFF)));
    // The height is read only when a font is given, and defaults to 240.
    w.u16(uint16_t(intOption(args, "height", 0, 0xFFFF, 240)));
  }
  // Edit text colors are always written with alpha.
  if (textColor) writeColor(w, color(textColor->value, args.line(), true), true);
  if (maxLength) w.u16(uint16_t(parseInteger(*maxLength, args.line(), 0, 0xFFFF)));
  if (layout) {
    uint8_t a = 0;
    if (align) {
      static const char* const kAligns[] = {"left", "right", "center", "justify"};
      // 0xFF marks "no match", since the valid codes are left 0, right 1, center 2 and justify 3.
      a = 0xFF;
      for (uint8_t i = 0; i < 4; ++i)
        if (align->value == kAligns[i]) a = i;
      if (a == 0xFF) args.fail("align is left, right, center or justify");
    }
    w.u8(a);
    w.u16(uint16_t(left ? parseInteger(*left, args.line(), 0, 0xFFFF) : 0));
    w.u16(uint16_t(right ? parseInteger(*right, args.line(), 0, 0xFFFF) : 0));
    w.u16(uint16_t(indent ? parseInteger(*indent, args.line(), 0, 0xFFFF) : 0));
    // Leading is the one signed field; -20 is stored as the 16-bit pattern 0xFFEC.
    w.u16(uint16_t(int16_t(leading ? parseInteger(*leading, args.line(), -32768, 32767) : 0)));
  }
  // The variable name is always written, as an empty string when absent. The initial text follows
  // only when flag 0x0080 is set.
  w.string(variable ? variable->value : "");
  if (text) w.string(text->value);
  return w.take();
}

}  // namespace lumora::kit
