// The HTML writer: a range of a field, paragraph by paragraph. Within a
// paragraph the open FONT tags form a stack; a run whose font, size and
// colour an enclosing tag already shows closes the tags above it instead of
// opening another one. Style and link tags are closed at every change of
// format and opened again inside the font tags.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "base/utf8.h"
#include "text/html_text.h"
#include "text/text_field.h"

namespace lumora {

namespace {

// The most FONT tags open at once within one paragraph; once reached, font() writes no new tag and
// the run stays inside whatever font is open.
constexpr size_t kMaxOpenFonts = 256;

// Both '\n' and '\r' end a paragraph, so either one closes every open tag.
bool isBreak(char16_t c) { return c == '\n' || c == '\r'; }

// An open FONT tag, holding the face, size and colour that every run under it shows; faces compare
// without regard to ASCII case.
struct FontTag {
  std::string font;
  int32_t size;
  RgbaColor color;
  bool shows(const CharFormat& f) const {
    return equalsIgnoringCase(font, f.font) && size == f.size && color == f.color;
  }
};

// One writer per call: out_ collects the markup, and modern_ (version 6 and later) enables
// TEXTFORMAT and LI.
class HtmlWriter {
 public:
  HtmlWriter(TextField& field) : field_(field), modern_(field.version() >= 6) {}

  // A paragraph opens lazily at the first character after a break, so a range ending in a break
  // leaves no empty paragraph. Example: from -5 and to 100 on length 10 become 0..10; to below
  // from becomes from and gives empty output.
  std::u16string write(int32_t from, int32_t to) {
    const std::u16string& text = field_.text();
    from = std::clamp(from, 0, field_.length());
    to = std::clamp(to, from, field_.length());
    bool paragraphStart = true;
    for (int32_t i = from; i < to; ++i) {
      const char16_t c = text[size_t(i)];
      if (paragraphStart) openParagraph(field_.paragraphAt(i));
      paragraphStart = false;
      // The break itself is never written; closing the run and the fonts before </P> keeps the
      // tags nested.
      if (isBreak(c)) {
        closeRun();
        closeFonts(0);
        closeParagraph();
        paragraphStart = true;
        continue;
      }
      const CharFormat& f = field_.formatAt(i);
      // A new run opens only when the whole character format differs.
      if (!run_ || !(f == *run_)) openRun(f);
      // An image's placeholder is its tag; the character itself is not text.
      if (!f.imageTag.empty()) continue;
      character(c);
    }
    closeRun();
    closeFonts(0);
    if (paragraphOpen_) closeParagraph();
    // The TEXTFORMAT of the last modern paragraph is still open here.
    if (textFormatOpen_) put("</TEXTFORMAT>");
    return out_;
  }

 private:
  // Widens each byte to one UTF-16 unit, so it suits only ASCII tag text.
  void put(std::string_view ascii) { out_.append(ascii.begin(), ascii.end()); }
  // Attribute values pass through character() so their quotes and brackets are escaped.
  void putText(const std::string& utf8) {
    for (char16_t c : decodeUtf8Units(utf8)) character(c);
  }
  void attribute(const char* name, const std::string& value) {
    put(" ");
    put(name);
    put("=\"");
    putText(value);
    put("\"");
  }
  void attribute(const char* name, int32_t value) { attribute(name, std::to_string(value)); }

  void character(char16_t c) {
    switch (c) {
      case '&': put("&amp;"); break;
      case '"': put("&quot;"); break;
      case '\'': put("&apos;"); break;
      case '<': put("&lt;"); break;
      case '>': put("&gt;"); break;
      default: out_.push_back(c); break;
    }
  }

  // The previous TEXTFORMAT is closed first so that each paragraph carries only its own. Values
  // are divided by 20: a stored 200 is written as 10.
  void openParagraph(const ParagraphFormat& p) {
    if (modern_) {
      if (textFormatOpen_) put("</TEXTFORMAT>");
      textFormatOpen_ = false;
      if (!p.tabStops.empty() || p.leftMargin || p.rightMargin || p.indent || p.leading || p.blockIndent) {
        put("<TEXTFORMAT");
        if (p.leftMargin) attribute("LEFTMARGIN", p.leftMargin / 20);
        if (p.rightMargin) attribute("RIGHTMARGIN", p.rightMargin / 20);
        if (p.indent) attribute("INDENT", p.indent / 20);
        if (p.leading) attribute("LEADING", p.leading / 20);
        if (p.blockIndent) attribute("BLOCKINDENT", p.blockIndent / 20);
        if (!p.tabStops.empty()) {
          std::string stops;
          // Tab stops are joined by commas and not divided: {40, 80} gives TABSTOPS="40,80".
          for (size_t k = 0; k < p.tabStops.size(); ++k) stops += (k ? "," : "") + std::to_string(p.tabStops[k]);
          attribute("TABSTOPS", stops);
        }
        put(">");
        textFormatOpen_ = true;
      }
    }
    bullet_ = modern_ && p.bullet;
    if (bullet_) {
      put("<LI>");
    } else {
      // Alignments above 3 take the last entry and write ALIGN="".
      static const char* const kAligns[] = {"LEFT", "RIGHT", "CENTER", ""};
      put("<P");
      attribute("ALIGN", kAligns[std::min<int>(p.align, 3)]);
      put(">");
    }
    paragraphOpen_ = true;
    // With previous_ reset, the paragraph's first run counts as changed in face, size and colour
    // and gets a full FONT tag.
    previous_.reset();
  }

  void closeParagraph() {
    put(bullet_ ? "</LI>" : "</P>");
    paragraphOpen_ = false;
    run_.reset();
    previous_.reset();
  }

  // Closes in the reverse of openRun's order (A, B, I, U); style bit 1 is bold, 2 italic, 8
  // underline.
  void closeRun() {
    if (!run_) return;
    if (run_->style & 8) put("</U>");
    if (run_->style & 2) put("</I>");
    if (run_->style & 1) put("</B>");
    if (!run_->url.empty()) put("</A>");
    run_.reset();
  }

  void closeFonts(size_t keep) {
    while (fonts_.size() > keep) {
      put("</FONT>");
      fonts_.pop_back();
    }
  }

  // The image tag goes in raw after any FONT tag and before the link and style tags.
  void openRun(const CharFormat& f) {
    closeRun();
    font(f);
    if (!f.imageTag.empty()) putRaw(f.imageTag);
    if (!f.url.empty()) {
      put("<A");
      attribute("HREF", f.url);
      attribute("TARGET", f.target);
      put(">");
    }
    if (f.style & 1) put("<B>");
    if (f.style & 2) put("<I>");
    if (f.style & 8) put("<U>");
    run_ = f;
  }

  void putRaw(const std::string& utf8) {
    const std::u16string units = decodeUtf8Units(utf8);
    out_.append(units);
  }

  // Compares with the paragraph's previous run, not the top of the stack. Example: with a stack of
  // Arial 240 black and Arial 240 red, an Arial 240 black run closes the red tag and opens none.
  void font(const CharFormat& f) {
    const bool faceChanged = !previous_ || !equalsIgnoringCase(previous_->font, f.font);
    const bool sizeChanged = !previous_ || previous_->size != f.size;
    const bool colorChanged = !previous_ || !(previous_->color == f.color);
    previous_ = f;
    if (!faceChanged && !sizeChanged && !colorChanged) return;
    for (size_t k = fonts_.size(); k-- > 0;) {
      if (fonts_[k].shows(f)) {
        closeFonts(k + 1);
        return;
      }
    }
    // Past the limit of open tags the run keeps the font already open.
    if (fonts_.size() >= kMaxOpenFonts) return;
    put("<FONT");
    if (faceChanged) attribute("FACE", f.font);
    if (sizeChanged) attribute("SIZE", f.size / 20);
    if (colorChanged) {
      static const char kHex[] = "0123456789ABCDEF";
      // Alpha is dropped, and the six hex digits are written high nibble first: red 255, green 0,
      // blue 16 give "#FF0010".
      const uint32_t rgb = uint32_t(f.color.red) << 16 | uint32_t(f.color.green) << 8 | f.color.blue;
      std::string hex = "#";
      for (int shift = 20; shift >= 0; shift -= 4) hex += kHex[(rgb >> shift) & 15];
      attribute("COLOR", hex);
    }
    put(">");
    // The tag records the full format even when only the changed attributes were written, because
    // the outer tags supply the rest.
    fonts_.push_back(FontTag{f.font, f.size, f.color});
  }

  TextField& field_;
  const bool modern_;
  std::u16string out_;
  bool paragraphOpen_ = false;
  bool textFormatOpen_ = false;
  bool bullet_ = false;
  std::optional<CharFormat> run_;       // the open run
  std::optional<CharFormat> previous_;  // the previous run of the paragraph
  std::vector<FontTag> fonts_;
};

}  // namespace

std::u16string writeHtml(TextField& field, int32_t from, int32_t to) {
  HtmlWriter writer(field);
  return writer.write(from, to);
}

}  // namespace lumora
