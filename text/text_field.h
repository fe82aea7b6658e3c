#pragma once
// The state of one edit text field: its flags, box, text, formats, layout,
// scroll, selection, binding and input filters. Paragraphs are the runs of
// the text between line breaks (10 or 13); each character carries the index
// of its character format. Layout is derived and rebuilt when `dirty`.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "core/stage/instance.h"

namespace lumora {

struct Character;
class DeviceFace;
class DeviceFontService;
class FontView;
class Movie;
class TextFields;
struct TextFormatRecord;

enum EditTextFlag : uint32_t {
  kEditHasFont = 0x0001,
  kEditHasMaxLength = 0x0002,
  kEditHasTextColor = 0x0004,
  kEditReadOnly = 0x0008,
  kEditPassword = 0x0010,
  kEditMultiline = 0x0020,
  kEditWordWrap = 0x0040,
  kEditHasText = 0x0080,
  kEditUseOutlines = 0x0100,
  kEditHtml = 0x0200,
  kEditBorder = 0x0800,
  kEditNoSelect = 0x1000,
  kEditHasLayout = 0x2000,
  kEditAutoSize = 0x4000,
  kEditBackground = 0x80000,
};

enum class AutoSize : uint8_t { None, Left, Center, Right };
enum TextAlign : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignJustify = 3 };

struct CharFormat {
  std::string font;  // UTF-8
  int32_t size = 240;
  RgbaColor color{0, 0, 0, 255};
  uint8_t style = 0;  // 1 bold, 2 italic, 8 underline
  std::string url, target;
  std::string imageTag;  // the normalized IMG tag of an image's placeholder
  bool operator==(const CharFormat&) const = default;
};

struct ParagraphFormat {
  uint8_t align = kAlignLeft;
  int32_t leftMargin = 0, rightMargin = 0, indent = 0, leading = 0, blockIndent = 0;
  std::vector<int32_t> tabStops;
  bool bullet = false;
  bool operator==(const ParagraphFormat&) const = default;
};

// An inline image of HTML text: where its placeholder stands and what the
// IMG element asked for.
struct TextImage {
  int32_t position = 0;
  std::string source;
  bool external = false;  // a file to load rather than an exported symbol
  int32_t width = 0, height = 0;
  bool hasAlt = false, hasId = false;
  std::string alt, id;
  uint8_t align = kAlignLeft;  // left or right
  int32_t hspace = 8, vspace = 8;
  std::string url, target;
  bool atStart = false;
};

// The style sheet a field reads its HTML with: the TextFormat of a
// selector, or null.
class HtmlStyles {
 public:
  virtual ~HtmlStyles() = default;
  virtual const TextFormatRecord* style(std::string_view selector) = 0;
};

struct TextLine {
  int32_t start = 0, count = 0;  // characters of the text
  int32_t top = 0;               // from the first line's top
  int32_t ascent = 0, descent = 0, leading = 0, height = 0;
  int32_t startX = 0;            // field twips, before alignment
  int32_t shift = 0;             // alignment offset
  bool firstOfParagraph = false;  // where a bulleted paragraph shows its bullet
  std::vector<int32_t> xs;       // count + 1 boundaries from startX
  int32_t width() const { return xs.empty() ? 0 : xs.back(); }
  int32_t xAt(int32_t i) const { return startX + shift + xs[size_t(i)]; }
};

// Resolved fonts of a format: an embedded font or a device face.
struct FormatFont {
  const Character* embedded = nullptr;
  DeviceFace* device = nullptr;
};

// Scroll values as last reported to onScroller.
struct ScrollSnapshot {
  int32_t scroll = 0, maxScroll = 0, hscroll = 0, maxHScroll = 0;
  bool operator==(const ScrollSnapshot&) const = default;
};

struct TextFieldLimits {
  // Characters a field holds at most; longer text is cut (enormous
  // strings and maxChars values cannot exhaust memory).
  int32_t maxLength = 1 << 20;
  // Elements open at once while HTML is read; deeper elements are read as
  // if they could not be made (their text keeps the formats that exist).
  int32_t maxHtmlDepth = 256;
  // Images one reading keeps.
  int32_t maxImages = 256;
};

class TextField final : public InstanceExtension {
 public:
  TextField(Instance& instance, DeviceFontService* fonts);
  ~TextField() override;
  TextFields* owner = nullptr;  // told when the field goes
  // Where cut and copy put text and paste takes it from.
  std::u16string* clipboard = nullptr;
  // The insert/overwrite state of the player's fields (TextFields'), which
  // the Insert key toggles; typing inserts without one.
  bool* overwrite = nullptr;

  // Reads the T_EDIT_TEXT body (a body-less character gives an empty
  // read-only field).
  void define(const Character& character);

  Instance& instance() { return instance_; }
  int version() const { return version_; }
  Movie* movie() const { return movie_; }

  // ---- content ----
  const std::u16string& text() const { return text_; }
  // Plain text with every line break as "\r".
  std::u16string plainText() const;
  // Replaces everything, as plain text (CR turned into LF), filters off.
  void setPlainText(const std::u16string& text);
  // The text setters: HTML when `asHtml` and the field is an HTML field, or
  // whenever it has a style sheet; plain text otherwise.
  void setText(const std::u16string& text, bool asHtml);
  // The field's text value: its HTML for HTML fields (the style sheet's
  // source text while it has one), its plain text otherwise.
  std::u16string textValue();
  bool readsHtml() const { return (flags & kEditHtml) || styles != nullptr; }
  // The range as HTML (html_writer.cpp).
  std::u16string html(int32_t from, int32_t to);
  std::u16string html() { return html(0, length()); }
  // Reads the text as HTML whatever it was before (style sheet changes).
  void readAsHtml(const std::u16string& text);
  // Appends text with the given formats, filters off (the HTML reader).
  void append(const std::u16string& text, const CharFormat& format, const ParagraphFormat& paragraph);
  // Gives the paragraph around character i the format of character i's
  // paragraph index (a paragraph has one format).
  void unifyParagraph(int32_t i);
  // The insertion routine (typing, pasting, replaceSel): the selection is
  // replaced; `filter` applies restrict, maxChars and overwrite.
  bool insert(const std::u16string& text, bool filter);
  void deleteRange(int32_t from, int32_t to);
  int32_t length() const { return int32_t(text_.size()); }

  // ---- formats over ranges ----
  // The format of a paragraph: that of its characters, or of new text for
  // an empty field; `i` may be the length (the last paragraph).
  const ParagraphFormat& paragraphAt(int32_t i) const;
  const CharFormat& formatAt(int32_t i) const;
  // Properties the range agrees on (both ends clamped).
  TextFormatRecord rangeFormat(int32_t begin, int32_t end) const;
  // The record's defined properties applied to the characters of the range
  // and to the paragraphs they stand in.
  void applyFormat(const TextFormatRecord& record, int32_t begin, int32_t end);

  // ---- keys ----
  // A field showing a style sheet's markup is not the user's to edit.
  bool editable() const { return !(flags & kEditReadOnly) && !styles; }
  bool selectable() const { return !(flags & kEditNoSelect); }
  // A key event; returns whether the field did anything.
  bool key(int32_t code, bool special, bool shift, bool control);

  // ---- selection and scrolling ----
  void setSelection(int32_t anchor, int32_t caret);
  int32_t anchor() const { return anchor_; }
  int32_t caret() const { return caret_; }
  int32_t selectionBegin() const { return std::min(anchor_, caret_); }
  int32_t selectionEnd() const { return std::max(anchor_, caret_); }
  void scrollCaretIntoView();
  // Selects the word around the caret (double click).
  void selectWord();

  // ---- layout (text_layout.cpp) ----
  void layout();
  const std::vector<TextLine>& lines() { layout(); return lines_; }
  Rect textArea() const;
  int32_t textWidth();
  int32_t textHeight();
  int32_t maxScroll();      // 1-based
  int32_t bottomScroll();   // 1-based
  int32_t maxHScroll();
  int32_t lineOf(int32_t index);
  int32_t positionAt(Point fieldTwips);
  // The character drawn at the point, or -1.
  int32_t characterAt(Point fieldTwips);
  void setScroll(int32_t line);   // 0-based, clamped
  void setHScroll(int32_t twips); // clamped
  int32_t visibleLines(int32_t from);
  int32_t hStep() const;

  // Fonts of a format and the measures taken with them.
  FormatFont fontOf(const CharFormat& f);
  int32_t charWidth(const CharFormat& f, uint32_t c);
  int32_t ascentOf(const CharFormat& f);
  int32_t descentOf(const CharFormat& f);

  // ---- state ----
  uint32_t flags = kEditReadOnly;
  std::vector<uint16_t> formatOf;      // per character, into formats
  std::vector<CharFormat> formats;
  std::vector<uint16_t> paragraphOf;   // per character, into paragraphs
  std::vector<ParagraphFormat> paragraphs;
  ParagraphFormat paragraph;           // for new text in an empty field
  std::vector<TextImage> images;
  std::unique_ptr<HtmlStyles> styles;  // the style sheet, while one is set
  std::u16string sourceText;           // what was set while it is
  CharFormat newFormat;
  CharFormat baseFormat;  // font, size and colour of the definition: HTML starts here
  const Character* fontCharacter = nullptr;  // the definition's font
  int32_t scroll = 0;
  int32_t hscroll = 0;
  std::string variable;
  int32_t maxChars = 0;
  uint32_t borderColor = 0x000000;
  uint32_t backgroundColor = 0xFFFFFF;
  AutoSize autoSize = AutoSize::None;
  bool hasRestrict = false;
  std::u16string restrict;
  bool condenseWhite = false;
  bool mouseWheelEnabled = true;
  bool dirty = true;
  std::u16string shownVariableText;  // what the bound variable last gave
  bool variableShown = false;
  ScrollSnapshot reported;
  bool reportedOnce = false;
  TextFieldLimits limits;

 private:
  uint16_t formatIndex(const CharFormat& f);
  uint16_t paragraphIndex(const ParagraphFormat& p);
  void clearContent();
  bool allowedByRestrict(uint32_t c, const std::vector<bool>& set) const;
  std::vector<bool> restrictSet() const;
  std::u16string filtered(const std::u16string& text);
  void fitAutoSize();
  void layoutLines();
  void moveCaret(int32_t to, bool extend);
  int32_t wordLeft(int32_t from);
  int32_t wordRight(int32_t from);
  uint32_t shownChar(int32_t i) const;

  Instance& instance_;
  DeviceFontService* fonts_;
  Movie* movie_ = nullptr;
  int version_ = 7;
  std::u16string text_;
  std::vector<TextLine> lines_;
  int32_t anchor_ = 0, caret_ = 0;

  friend class TextFieldLayout;
};

// The field of an edit text instance, or null.
TextField* textFieldOf(Instance* instance);

}  // namespace lumora
