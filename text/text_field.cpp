/*
 * Keeps an edit text field's content as UTF-16 text with two parallel index arrays, formatOf and
 * paragraphOf, pointing into tables of distinct character and paragraph formats. define reads the
 * field definition from the movie, setting the default formats and any initial text; setText reads
 * plain text or markup, and textValue gives it back. Edits go through insert and deleteRange,
 * which keep the text and both arrays the same length and each paragraph under one paragraph
 * format. key maps typing and editing keys onto these, using the laid-out lines for vertical
 * moves, while fontOf and the metric methods measure with embedded or device fonts.
 */
#include "text/text_field.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "base/utf8.h"
#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "format/stream_cursor.h"
#include "text/device_fonts.h"
#include "text/font_character.h"
#include "text/html_text.h"
#include "text/line_breaks.h"
#include "text/text_fields.h"
#include "text/text_format.h"

namespace lumora {

namespace {

// Both '\n' and '\r' end a paragraph.
bool isBreak(char16_t c) { return c == '\n' || c == '\r'; }

// An ASCII letter in the other case, used by the filters as a second try.
uint32_t otherCase(uint32_t c) { return asciiLower(c) != c ? asciiLower(c) : asciiUpper(c); }

// The index of an entry in a table of distinct formats, added when new;
// a full table answers with its first entry.
template <typename T>
uint16_t tableIndex(std::vector<T>& table, const T& entry) {
  // A linear search; at 0xFFFF entries the table stops growing and new formats map to the first
  // one, so every index fits in uint16_t.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == entry) return uint16_t(i);
  if (table.size() >= 0xFFFF) return 0;
  table.push_back(entry);
  return uint16_t(table.size() - 1);
}

}  // namespace

// Null when the instance is null or its extension is not a TextField.
TextField* textFieldOf(Instance* instance) {
  return instance ? dynamic_cast<TextField*>(instance->extension.get()) : nullptr;
}

// version_ comes from the movie; without a character or a movie it keeps its default.
TextField::TextField(Instance& instance, DeviceFontService* fonts) : instance_(instance), fonts_(fonts) {
  if (instance.character) {
    movie_ = instance.character->movie;
    if (movie_) version_ = movie_->version;
  }
}

TextField::~TextField() {
  // The owner is told to forget this field, so it does not keep a pointer to it after destruction.
  if (owner) owner->forget(*this);
}

void TextField::define(const Character& c) {
  // Each definition starts from a single format table entry and the Times New Roman default.
  formats.assign(1, CharFormat{});
  newFormat = CharFormat{};
  newFormat.font = "Times New Roman";
  // Without a buffer or a positive data offset the field is read-only, with the default formats
  // and no text.
  if (!c.movie || !c.movie->buffer || c.data <= 0) {
    flags = kEditReadOnly;
    formats[0] = newFormat;
    baseFormat = newFormat;
    return;
  }
  const Movie& m = *c.movie;
  StreamCursor s(m.buffer, m.fileLength, c.data);
  // The optional parts are read in a fixed order and only when their flag is set, so this order
  // must follow the definition's layout.
  flags = s.readU16();
  // A border always brings a background.
  if (flags & kEditBorder) flags |= kEditBackground;
  if (flags & kEditHasFont) {
    fontCharacter = m.dictionary.find(s.readU16());
    newFormat.size = s.readU16();
    FontView font(fontCharacter);
    if (font.valid()) {
      newFormat.font = std::string(font.name());
      if (font.bold()) newFormat.style |= 1;
      if (font.italic()) newFormat.style |= 2;
    } else {
      // A font id that is not a valid font is dropped, but the size read before it still applies
      // and the name stays Times New Roman.
      fontCharacter = nullptr;
    }
  }
  if (flags & kEditHasTextColor) {
    Rgba color = s.readColor(true);
    // Text colour is always opaque, whatever alpha was stored.
    newFormat.color = RgbaColor{color.red, color.green, color.blue, 255};
  }
  if (flags & kEditHasMaxLength) maxChars = s.readU16();
  if (flags & kEditHasLayout) {
    paragraph.align = s.readU8();
    // Alignments above justify, and every alignment of an HTML field, become left.
    if (paragraph.align > kAlignJustify || (flags & kEditHtml)) paragraph.align = kAlignLeft;
    paragraph.leftMargin = s.readU16();
    paragraph.rightMargin = s.readU16();
    paragraph.indent = s.readU16();
    paragraph.leading = s.readS16();
  }
  if (flags & kEditAutoSize) autoSize = AutoSize::Left;
  const char* name = s.readString();
  variable = name ? name : "";
  formats[0] = newFormat;
  // baseFormat takes only font, size and colour; the bold and italic bits from the font stay in
  // newFormat alone.
  baseFormat = CharFormat{};
  baseFormat.font = newFormat.font;
  baseFormat.size = newFormat.size;
  baseFormat.color = newFormat.color;
  if (flags & kEditHasText) {
    const char* initial = s.readString();
    if (initial) {
      // Version 6 and later store UTF-8; older movies bytes of the code page.
      std::string bytes(initial);
      // Before version 6 each byte becomes one UTF-16 unit.
      std::u16string units = version_ >= 6 ? decodeUtf8Units(bytes) : std::u16string(bytes.begin(), bytes.end());
      // asHtml true: an HTML field reads the initial text as markup, other fields as plain text.
      setText(units, true);
    }
  }
}

// ---- content ----

std::u16string TextField::plainText() const {
  // Stored '\n' is given out as '\r', and setPlainText maps '\r' back to '\n'.
  std::u16string out = text_;
  for (char16_t& c : out)
    if (c == '\n') c = '\r';
  return out;
}

void TextField::setPlainText(const std::u16string& value) {
  std::u16string t = value;
  for (char16_t& c : t)
    if (c == '\r') c = '\n';
  // The selection survives, clamped to the new length.
  const int32_t oldAnchor = anchor_, oldCaret = caret_;
  clearContent();
  // Unfiltered: the restrict set and maxChars do not apply, only limits.maxLength.
  insert(t, false);
  setSelection(std::min(oldAnchor, length()), std::min(oldCaret, length()));
  dirty = true;
}

void TextField::clearContent() {
  text_.clear();
  formatOf.clear();
  paragraphOf.clear();
  images.clear();
  anchor_ = caret_ = 0;
  dirty = true;
}

void TextField::setText(const std::u16string& value, bool asHtml) {
  // Text is read as plain unless it is markup for an HTML field or styles are set.
  if (!(asHtml && (flags & kEditHtml)) && !styles) {
    setPlainText(value);
    return;
  }
  // Setting the text value it already has reads nothing again.
  if (asHtml && value == textValue()) return;
  readAsHtml(value);
}

void TextField::readAsHtml(const std::u16string& value) {
  // With styles, the given text is kept verbatim and textValue returns it.
  if (styles) sourceText = value;
  const int32_t oldAnchor = anchor_, oldCaret = caret_;
  clearContent();
  readHtml(*this, value);
  setSelection(std::min(oldAnchor, length()), std::min(oldCaret, length()));
}

std::u16string TextField::html(int32_t from, int32_t to) { return writeHtml(*this, from, to); }

std::u16string TextField::textValue() {
  if (styles) return sourceText;
  if (flags & kEditHtml) return html();
  return plainText();
}

void TextField::append(const std::u16string& t, const CharFormat& format, const ParagraphFormat& p) {
  // Clipped to the room under limits.maxLength. Example: max 10, length 8, five characters: two
  // are appended. With no room the format tables gain nothing either.
  const size_t room = size_t(std::max(0, limits.maxLength - length()));
  const size_t n = std::min(t.size(), room);
  if (n == 0) return;
  const uint16_t f = formatIndex(format), pi = paragraphIndex(p);
  text_.append(t, 0, n);
  formatOf.insert(formatOf.end(), n, f);
  paragraphOf.insert(paragraphOf.end(), n, pi);
  dirty = true;
}

// Indices are clamped, so position length() gets the last paragraph; an empty field, or an index
// outside the table, falls back to paragraph.
const ParagraphFormat& TextField::paragraphAt(int32_t i) const {
  if (paragraphOf.empty()) return paragraph;
  const size_t k = size_t(std::clamp(i, 0, int32_t(paragraphOf.size()) - 1));
  return paragraphOf[k] < paragraphs.size() ? paragraphs[paragraphOf[k]] : paragraph;
}

// Unlike paragraphAt, this does not clamp: out of range gives newFormat.
const CharFormat& TextField::formatAt(int32_t i) const {
  return i >= 0 && i < int32_t(formatOf.size()) && formatOf[size_t(i)] < formats.size() ? formats[formatOf[size_t(i)]]
                                                                                       : newFormat;
}

// Finds the paragraph around i, from just after the previous break through its own closing break,
// and gives all of it i's paragraph index. Example: "ab\ncd" with i=1 sets characters 0 to 2.
void TextField::unifyParagraph(int32_t i) {
  if (i < 0 || i >= length()) return;
  int32_t start = i, end = i;
  while (start > 0 && !isBreak(text_[size_t(start - 1)])) --start;
  while (end < length() && !isBreak(text_[size_t(end)])) ++end;
  end = std::min(end + 1, length());
  std::fill(paragraphOf.begin() + start, paragraphOf.begin() + end, paragraphOf[size_t(i)]);
}

TextFormatRecord TextField::rangeFormat(int32_t begin, int32_t end) const {
  begin = std::clamp(begin, 0, length());
  end = std::clamp(end, 0, length());
  TextFormatMerge merge;
  for (int32_t i = begin; i < end; ++i) {
    // A format is added only where the index changes, so the merge sees each run once; an empty
    // range adds nothing.
    if (i == begin || formatOf[size_t(i)] != formatOf[size_t(i - 1)]) merge.addCharacter(formatAt(i));
    if (i == begin || paragraphOf[size_t(i)] != paragraphOf[size_t(i - 1)]) merge.addParagraph(paragraphAt(i));
  }
  return merge.result();
}

void TextField::applyFormat(const TextFormatRecord& record, int32_t begin, int32_t end) {
  begin = std::clamp(begin, 0, length());
  end = std::clamp(end, 0, length());
  // Character bits change each character in the range separately.
  if (record.defined & kFormatCharacterBits) {
    for (int32_t i = begin; i < end; ++i) {
      CharFormat f = formatAt(i);
      applyTextFormat(record, f);
      formatOf[size_t(i)] = formatIndex(f);
    }
  }
  if (record.defined & kFormatParagraphBits) {
    for (int32_t i = begin; i < end; ++i) {
      if (i > begin && !isBreak(text_[size_t(i - 1)])) continue;  // once per paragraph
      ParagraphFormat p = paragraphAt(i);
      applyTextFormat(record, p);
      paragraphOf[size_t(i)] = paragraphIndex(p);
      // unifyParagraph spreads the new format over the whole paragraph, including characters
      // outside begin..end.
      unifyParagraph(i);
    }
  }
  dirty = true;
}

uint16_t TextField::formatIndex(const CharFormat& f) {
  return tableIndex(formats, f);
}

uint16_t TextField::paragraphIndex(const ParagraphFormat& p) {
  return tableIndex(paragraphs, p);
}

// A set over all 65536 codes: "^" toggles between adding and removing,
// "-" makes a range from the previous character to the next, "\" takes
// the next character literally.
std::vector<bool> TextField::restrictSet() const {
  // A leading '^' starts with every code allowed, so what follows removes: "^a-z" allows
  // everything except lowercase letters.
  const bool startAll = !restrict.empty() && restrict[0] == '^';
  std::vector<bool> set(65536, startAll);
  bool adding = !startAll;
  int32_t previous = -1;
  for (size_t i = startAll ? 1 : 0; i < restrict.size(); ++i) {
    char16_t c = restrict[i];
    // An escaped character falls through to the single-character case, even '^' or '-'.
    if (c == '\\' && i + 1 < restrict.size()) {
      c = restrict[++i];
    } else if (c == '^') {
      adding = !adding;
      previous = -1;
      continue;
    } else if (c == '-' && previous >= 0 && i + 1 < restrict.size()) {
      char16_t last = restrict[++i];
      if (last == '\\' && i + 1 < restrict.size()) last = restrict[++i];
      for (int32_t k = previous; k <= int32_t(last); ++k) set[size_t(k)] = adding;
      previous = -1;
      continue;
    }
    set[c] = adding;
    previous = c;
  }
  return set;
}

bool TextField::allowedByRestrict(uint32_t c, const std::vector<bool>& set) const {
  // Codes beyond 0xFFFF are never allowed.
  return c < set.size() && set[c];
}

// Drops what the filters reject: characters outside the restrict set (tried
// in the other case first) and, with outlines, characters the font cannot
// draw. Line breaks always pass.
std::u16string TextField::filtered(const std::u16string& in) {
  std::vector<bool> set;
  // The set is rebuilt on every call.
  if (hasRestrict) set = restrictSet();
  FontView font((flags & kEditUseOutlines) ? fontCharacter : nullptr);
  std::u16string out;
  for (char16_t ch : in) {
    uint32_t c = ch;
    if (isBreak(ch)) {
      out.push_back(ch);
      continue;
    }
    // The font check comes first, and the swapped character is what gets inserted: with a font
    // holding only capitals, 'a' goes in as 'A'.
    if (font.valid() && font.glyphForCode(c) < 0) {
      c = otherCase(c);
      if (font.glyphForCode(c) < 0) continue;
    }
    if (hasRestrict && !allowedByRestrict(c, set)) {
      c = otherCase(c);
      if (!allowedByRestrict(c, set)) continue;
    }
    out.push_back(char16_t(c));
  }
  return out;
}

// filter is true for typed and pasted text. Unfiltered text with outlines before version 6 still
// loses characters the font cannot draw.
bool TextField::insert(const std::u16string& raw, bool filter) {
  std::u16string t = raw;
  if (filter) {
    t = filtered(raw);
  } else if ((flags & kEditUseOutlines) && version_ < 6) {
    FontView font(fontCharacter);
    std::u16string kept;
    for (char16_t c : t)
      if (isBreak(c) || !font.valid() || font.glyphForCode(c) >= 0) kept.push_back(c);
    t = kept;
  }
  // The selection is replaced; afterwards the caret sits at its start.
  deleteRange(selectionBegin(), selectionEnd());
  int32_t at = caret_;
  // Overwrite replaces the characters after the caret up to the end of its
  // paragraph; maxChars counts the paragraph's new length then.
  int32_t replaced = 0;
  if (filter && overwrite && *overwrite) {
    while (replaced < int32_t(t.size()) && at + replaced < length() && !isBreak(text_[size_t(at + replaced)]) &&
           !isBreak(t[size_t(replaced)])) {
      ++replaced;
    }
  }
  // Example: max 100, length 98, one character to be replaced: room for 3.
  const int32_t room = std::max(0, limits.maxLength - (length() - replaced));
  int32_t keep = int32_t(std::min<size_t>(t.size(), size_t(room)));
  // maxChars limits only filtered input.
  if (filter && maxChars > 0) keep = std::min(keep, std::max(0, maxChars - (length() - replaced)));
  t.resize(size_t(keep));
  replaced = std::min(replaced, keep);
  // False when nothing was inserted or replaced, although a selection may already have been
  // deleted.
  if (t.empty() && replaced == 0) return false;
  // Unfiltered text continues the format of the character before the caret; typed text and text at
  // the start take newFormat.
  const uint16_t format = formatIndex(at > 0 && size_t(at) <= formatOf.size() && !formatOf.empty()
                                          ? (filter ? newFormat : formats[formatOf[size_t(at - 1)]])
                                          : newFormat);
  // New characters join the paragraph they are typed into.
  const uint16_t inParagraph = paragraphOf.empty() ? paragraphIndex(paragraph)
                               : at < length()     ? paragraphOf[size_t(at)]
                                                   : paragraphOf.back();
  // The text and both index arrays are spliced alike, which keeps their lengths equal.
  text_.replace(size_t(at), size_t(replaced), t);
  formatOf.erase(formatOf.begin() + at, formatOf.begin() + at + replaced);
  formatOf.insert(formatOf.begin() + at, t.size(), format);
  paragraphOf.erase(paragraphOf.begin() + at, paragraphOf.begin() + at + replaced);
  paragraphOf.insert(paragraphOf.begin() + at, t.size(), inParagraph);
  caret_ = anchor_ = at + int32_t(t.size());
  dirty = true;
  return true;
}

void TextField::deleteRange(int32_t from, int32_t to) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  if (from == to) return;
  text_.erase(size_t(from), size_t(to - from));
  formatOf.erase(formatOf.begin() + from, formatOf.begin() + to);
  paragraphOf.erase(paragraphOf.begin() + from, paragraphOf.begin() + to);
  // Two paragraphs joined by the deletion take the first one's format.
  if (from > 0) unifyParagraph(from - 1);
  // Indices past the range move left by its length, and those inside it go to from. Example:
  // deleting 2..5 takes caret 7 to 4 and caret 3 to 2.
  auto fix = [&](int32_t& i) { i = i >= to ? i - (to - from) : std::min(i, from); };
  fix(anchor_);
  fix(caret_);
  dirty = true;
}

// ---- selection and keys ----

void TextField::setSelection(int32_t anchor, int32_t caret) {
  anchor_ = std::clamp(anchor, 0, length());
  caret_ = std::clamp(caret, 0, length());
}

void TextField::moveCaret(int32_t to, bool extend) {
  caret_ = std::clamp(to, 0, length());
  if (!extend) anchor_ = caret_;
}

uint32_t TextField::shownChar(int32_t i) const {
  // 0 outside the text, so the ends are tested against a zero neighbour.
  return i >= 0 && i < length() ? text_[size_t(i)] : 0;
}

// First skips boundaries, then stops after the previous boundary, at the start of a word.
int32_t TextField::wordLeft(int32_t i) {
  while (i > 0 && isWordBoundary(shownChar(i - 1), shownChar(i))) --i;
  while (i > 0 && !isWordBoundary(shownChar(i - 1), shownChar(i))) --i;
  return i;
}

int32_t TextField::wordRight(int32_t i) {
  const int32_t n = length();
  while (i < n && isWordBoundary(shownChar(i), shownChar(i + 1))) ++i;
  while (i < n && !isWordBoundary(shownChar(i), shownChar(i + 1))) ++i;
  // The boundary character is taken too, unless it is a space or a hyphen.
  if (i < n && shownChar(i) != ' ' && shownChar(i) != '-') ++i;
  return i;
}

// The word ends at the first word boundary at or after the caret (taking
// that character unless it is a space or a hyphen) and starts after the last
// boundary before it.
void TextField::selectWord() {
  const int32_t n = length();
  int32_t end = caret_;
  while (end < n && !isWordBoundary(shownChar(end), shownChar(end + 1))) ++end;
  // A line break is not taken into the word either.
  if (end < n && shownChar(end) != ' ' && shownChar(end) != '-' && !isBreak(text_[size_t(end)])) ++end;
  int32_t start = caret_;
  while (start > 0 && !isWordBoundary(shownChar(start - 1), shownChar(start))) --start;
  setSelection(start, end);
}

// A non-special code is a typed character and must lie within 1..0xFFFF; special codes name keys.
bool TextField::key(int32_t code, bool special, bool shift, bool control) {
  const bool canEdit = editable();
  const bool hasSelection = anchor_ != caret_;
  if (!special) {
    if (!canEdit || code <= 0 || code > 0xFFFF) return false;
    insert(std::u16string(1, char16_t(code)), true);
    scrollCaretIntoView();
    return true;
  }
  // Layout first, so lines_ matches the current text for the line moves below.
  layout();
  switch (code) {
    case 1:  // left
      // Without shift, an existing selection collapses to its edge.
      if (!shift && hasSelection) {
        moveCaret(selectionBegin(), false);
      } else {
        moveCaret(control ? wordLeft(caret_) : caret_ - 1, shift);
      }
      break;
    case 2:  // right
      if (!shift && hasSelection) {
        moveCaret(selectionEnd(), false);
      } else {
        moveCaret(control ? wordRight(caret_) : caret_ + 1, shift);
      }
      break;
    case 3:    // home
    case 4: {  // end
      if (control) {
        moveCaret(code == 3 ? 0 : length(), shift);
        break;
      }
      const TextLine& l = lines_[size_t(lineOf(caret_))];
      int32_t end = l.start + l.count;
      // End stops before the line's closing break, so the caret stays on that line.
      if (end > l.start && isBreak(text_[size_t(end - 1)])) --end;
      moveCaret(code == 3 ? l.start : end, shift);
      break;
    }
    case 14:    // up
    case 15:    // down
    case 16:    // page up
    case 17: {  // page down
      const int32_t line = lineOf(caret_);
      // A page is the number of lines visible at the current scroll, at least one.
      const int32_t step = code <= 15 ? 1 : std::max(1, visibleLines(scroll));
      const int32_t target = std::clamp(line + (code == 14 || code == 16 ? -step : step), 0,
                                        int32_t(lines_.size()) - 1);
      const TextLine& from = lines_[size_t(line)];
      const TextLine& to = lines_[size_t(target)];
      const int32_t x = from.xAt(caret_ - from.start);
      const Rect area = textArea();
      // Aims at the caret's x and one unit below the target line's top, both offset by the scroll,
      // so positionAt lands on that line.
      moveCaret(positionAt(Point{x - hscroll, area.ymin + to.top - lines_[size_t(scroll)].top + 1}), shift);
      break;
    }
    case 5:  // insert
      // Returns without scrolling the caret into view, and toggles only when overwrite storage
      // exists.
      if (overwrite) *overwrite = !*overwrite;
      return true;
    case 6:  // delete
      if (!canEdit) return false;
      if (hasSelection) {
        deleteRange(selectionBegin(), selectionEnd());
      } else {
        deleteRange(caret_, caret_ + 1);
      }
      break;
    case 7:  // clear
      if (!canEdit) return false;
      deleteRange(selectionBegin(), selectionEnd());
      break;
    case 8:  // backspace
      if (!canEdit) return false;
      if (hasSelection) {
        deleteRange(selectionBegin(), selectionEnd());
      } else if (caret_ > 0) {
        deleteRange(caret_ - 1, caret_);
      }
      break;
    case 9:   // cut
    case 10: {  // copy
      // Password fields never copy, and cut also requires an editable field.
      if ((flags & kEditPassword) || !clipboard || (code == 9 && !canEdit)) return false;
      clipboard->clear();
      for (int32_t i = selectionBegin(); i < selectionEnd(); ++i) {
        if (isBreak(text_[size_t(i)])) {
          // Breaks go to the clipboard as "\r\n".
          clipboard->append(u"\r\n");
        } else {
          clipboard->push_back(text_[size_t(i)]);
        }
      }
      if (code == 9) deleteRange(selectionBegin(), selectionEnd());
      break;
    }
    case 11: {  // paste
      if (!canEdit || !clipboard) return false;
      std::u16string pasted;
      for (char16_t c : *clipboard)
        if ((flags & kEditMultiline) || !isBreak(c)) pasted.push_back(c);
      insert(pasted, true);
      break;
    }
    case 12:  // select all
      if (!selectable()) return false;
      setSelection(0, length());
      hscroll = 0;
      return true;
    case 13:  // enter
      if (!canEdit || !(flags & kEditMultiline)) return false;
      insert(u"\n", true);
      break;
    case 32:
      if (!canEdit) return false;
      insert(u" ", true);
      break;
    default:
      return false;
  }
  scrollCaretIntoView();
  return true;
}

// ---- fonts ----

FormatFont TextField::fontOf(const CharFormat& f) {
  FormatFont out;
  if (flags & kEditUseOutlines) {
    if (!movie_) return out;
    // The definition's font, else the movie's font of that name and style.
    if (fontCharacter && FontView(fontCharacter).name() == f.font) {
      out.embedded = fontCharacter;
      return out;
    }
    const std::string key = fontNameKey(f.font, uint8_t(f.style & 3));
    for (const MovieFontName& n : movie_->fontNames) {
      if (n.key == key) {
        out.embedded = n.font;
        return out;
      }
    }
    out.embedded = fontCharacter;
    return out;
  }
  if (!fonts_) return out;
  const uint8_t language = fontCharacter ? FontView(fontCharacter).language() : uint8_t(kLanguageLatin);
  const std::string family = deviceFontName(*fonts_, f.font, language, version_);
  out.device = fonts_->face(family, f.style & 1, f.style & 2);
  return out;
}

int32_t TextField::charWidth(const CharFormat& f, uint32_t c) {
  FormatFont font = fontOf(f);
  if (font.embedded) {
    FontView v(font.embedded);
    const int glyph = v.glyphForCode(c);
    return glyph < 0 ? 0 : glyphWidth(v, glyph, f.size, version_);
  }
  if (font.device) {
    // Design units are scaled by size/unitsPerEm in 64 bits: an advance of 1229 at size 240 with
    // 2048 units per em gives 144.
    return int32_t(int64_t(font.device->advance(font.device->glyphFor(c))) * f.size / font.device->unitsPerEm());
  }
  return 0;
}

int32_t TextField::ascentOf(const CharFormat& f) {
  FormatFont font = fontOf(f);
  // Embedded font metrics are relative to kEmSquare, device font metrics to the face's own units
  // per em.
  if (font.embedded) return int32_t(int64_t(f.size) * FontView(font.embedded).ascent() / kEmSquare);
  if (font.device) return int32_t(int64_t(f.size) * font.device->ascent() / font.device->unitsPerEm());
  return 0;
}

int32_t TextField::descentOf(const CharFormat& f) {
  FormatFont font = fontOf(f);
  if (font.embedded) return int32_t(int64_t(f.size) * FontView(font.embedded).descent() / kEmSquare);
  if (font.device) return int32_t(int64_t(f.size) * font.device->descent() / font.device->unitsPerEm());
  return 0;
}

}  // namespace lumora
