// The HTML reader. Tokens come from the XML tokenizer; an element stack
// keeps, for every open element, the character and paragraph formats that
// were current when it opened, so closing it restores them. The root entry
// (no name) is never popped. Every character appended carries the current
// formats; when a paragraph ends, its characters take the paragraph format
// of its line break, so a paragraph has one format.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_text.h"
#include "base/code_page.h"
#include "base/utf8.h"
#include "format/xml_tokenizer.h"
#include "text/html_text.h"
#include "text/text_field.h"
#include "text/text_format.h"

namespace lumora {

namespace {

// Elements without a style are kUnstyled, so closing them neither ends a paragraph nor changes
// paragraphEnd_.
enum Display : uint8_t { kBlock = 0, kInline = 1, kNone = 2, kUnstyled = 3 };

// Holds the formats as they were before the element opened; pop restores them.
struct HtmlElement {
  std::string name;  // as written; empty for the root
  CharFormat format;
  ParagraphFormat paragraph;
  uint8_t display = kBlock;
};


bool isWhite(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Digits with an optional sign; false for anything else. Saturates.
bool parseInteger(std::string_view s, bool& signedValue, int64_t& value) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // A leading sign marks the value as relative, as font sizes use it: "+5" gives signedValue true
  // and 5, and "-5" gives -5.
  signedValue = !s.empty() && (s[0] == '+' || s[0] == '-');
  const bool negative = !s.empty() && s[0] == '-';
  if (signedValue) s.remove_prefix(1);
  if (s.empty()) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // Saturates at 2^40 so that the later multiplication by 20 stays within int64.
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(1) << 40);
  }
  if (negative) value = -value;
  return true;
}

// "#" and hexadecimal digits; the low 24 bits count.
bool parseHexColor(std::string_view s, uint32_t& rgb) {
  if (s.size() < 2 || s[0] != '#') return false;
  uint32_t v = 0;
  for (char c : s.substr(1)) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  // Longer digit runs shift earlier digits out: "#1FF0000" keeps FF0000.
  rgb = v & 0xFFFFFF;
  return true;
}

class HtmlReader {
 public:
  // The root starts from the field's base format, without style bits, link or target.
  explicit HtmlReader(TextField& field) : field_(field), version_(field.version()) {
    HtmlElement root;
    root.format = field.baseFormat;
    root.format.style = 0;
    root.format.url.clear();
    root.format.target.clear();
    root.paragraph = field.paragraph;
    format_ = root.format;
    paragraph_ = root.paragraph;
    // paragraphEnd_ is the format given to breaks that close a paragraph.
    paragraphEnd_ = format_;
    stack_.push_back(std::move(root));
  }

  void read(const std::u16string& markup) {
    XmlTextRules rules;
    rules.version = version_;
    // Version 6 and later read the markup as UTF-8 and older versions through the code page;
    // unitsOf makes the same choice when decoding token text.
    const std::string narrow = version_ >= 6 ? encodeUtf8Units(markup) : encodeCodePageUnits(markup);
    XmlTokenizer tokens(narrow, version_ >= 6, rules);
    XmlToken token;
    while (tokens.next(token) == kXmlOk) {
      switch (token.kind) {
        case XmlTokenKind::Text:
        case XmlTokenKind::Cdata: text(unitsOf(token.text)); break;
        case XmlTokenKind::ElementTag: element(token); break;
        default: break;  // declarations are skipped
      }
    }
    // The last paragraph, which may have no closing break, is made uniform as well.
    if (field_.length() > 0) field_.unifyParagraph(field_.length() - 1);
  }

 private:
  std::u16string unitsOf(const std::string& narrow) const {
    return version_ >= 6 ? decodeUtf8Units(narrow) : decodeCodePage(narrow);
  }
  std::string utf8Of(const std::string& narrow) const { return version_ >= 6 ? narrow : encodeUtf8Units(unitsOf(narrow)); }

  HtmlElement& top() { return stack_.back(); }
  bool hidden() { return top().display == kNone; }
  // Before version 7, <br> always breaks; later, only multiline fields take it.
  bool multilineBreaks() const { return version_ < 7 || (field_.flags & kEditMultiline); }

  // ---- characters ----

  void append(const std::u16string& units, const CharFormat& format) {
    const int32_t start = field_.length();
    field_.append(units, format, paragraph_);
    for (int32_t i = start; i < field_.length(); ++i) {
      const char16_t c = field_.text()[size_t(i)];
      // Each break in the appended units makes its paragraph uniform, so a text token that
      // contains newlines also splits paragraphs.
      if (c == '\n' || c == '\r') field_.unifyParagraph(i);
    }
  }

  void text(std::u16string units) {
    if (hidden() || units.empty()) return;
    // Runs of white space collapse to one space within this token only; a leading space is kept
    // even when the field already ends in one.
    if (field_.condenseWhite) {
      std::u16string condensed;
      for (char16_t c : units) {
        if (!isWhite(c)) {
          condensed.push_back(c);
        } else if (condensed.empty() || condensed.back() != ' ') {
          condensed.push_back(' ');
        }
      }
      units = std::move(condensed);
    }
    append(units, format_);
  }

  void insertBreak(char16_t c, const CharFormat& format) {
    if (!hidden()) append(std::u16string(1, c), format);
  }

  bool endsInBreak() const {
    const std::u16string& t = field_.text();
    return !t.empty() && (t.back() == '\n' || t.back() == '\r');
  }

  // ---- the stack ----

  bool push(std::string name) {
    // Past the depth limit the element is not pushed and its handler returns early, so its own
    // closing tag may not match the top element.
    if (int32_t(stack_.size()) >= field_.limits.maxHtmlDepth) return false;
    HtmlElement e;
    e.name = std::move(name);
    e.format = format_;
    e.paragraph = paragraph_;
    stack_.push_back(std::move(e));
    return true;
  }

  void pop() {
    // The root entry stays, so a stray closing tag cannot empty the stack.
    if (stack_.size() <= 1) return;
    format_ = std::move(top().format);
    paragraph_ = std::move(top().paragraph);
    stack_.pop_back();
  }

  void popIf(std::string_view name) {
    if (stack_.size() > 1 && equalsIgnoringCase(top().name, name)) pop();
  }

  // The selector's TextFormat on the current formats; its display becomes
  // the top element's.
  bool applyStyle(std::string_view selector) {
    HtmlStyles* styles = field_.styles.get();
    const TextFormatRecord* style = styles ? styles->style(selector) : nullptr;
    if (!style) return false;
    applyTextFormat(*style, format_);
    applyTextFormat(*style, paragraph_);
    top().display = uint8_t(style->display);
    // paragraphEnd_ follows the style, so a break that closes the paragraph carries the style's
    // format.
    paragraphEnd_ = format_;
    return true;
  }

  void applyClass(const XmlToken& token) {
    // class="intro" looks up the selector ".intro".
    if (const std::string* c = attribute(token, "class")) applyStyle("." + *c);
  }

  static const std::string* attribute(const XmlToken& token, std::string_view name) {
    for (const auto& [n, v] : token.attributes)
      if (equalsIgnoringCase(n, name)) return &v;
    return nullptr;
  }

  // ---- elements ----

  void element(const XmlToken& token) {
    const std::string& name = token.text;
    const auto is = [&](std::string_view tag) { return equalsIgnoringCase(name, tag); };
    if (is("p")) {
      if (!push("p")) return;
      // A paragraph takes the "p" style, or "body" when there is none.
      if (!applyStyle("p")) applyStyle("body");
      applyClass(token);
      if (const std::string* a = attribute(token, "align")) {
        paragraph_.align = equalsIgnoringCase(*a, "right")    ? kAlignRight
                           : equalsIgnoringCase(*a, "center") ? kAlignCenter
                                                              : kAlignLeft;
      }
      paragraphOpen_ = true;
    } else if (is("/p")) {
      if (paragraphOpen_) {
        // Only a paragraph that is still open gets a break on </p>, so a second </p> adds nothing.
        insertBreak('\n', paragraphEnd_);
        paragraphOpen_ = false;
      }
      popIf("p");
    } else if (is("br")) {
      if (multilineBreaks()) insertBreak('\n', format_);
    } else if (is("sbr")) {
      insertBreak('\r', format_);
    } else if (is("a")) {
      if (!push("a")) return;
      applyStyle("a");
      if (attribute(token, "class")) {
        applyClass(token);
      } else {
        // Without a class attribute, the "A:link" selector applies on top of "a".
        applyStyle("A:link");
      }
      if (const std::string* href = attribute(token, "href")) format_.url = utf8Of(*href);
      if (const std::string* target = attribute(token, "target")) format_.target = utf8Of(*target);
    } else if (is("font")) {
      if (!push("font")) return;
      font(token);
    } else if (is("b") || is("i") || is("u")) {
      if (!push(std::string(1, asciiLower(name[0])))) return;
      // The style bits are 0x01 bold, 0x02 italic and 0x08 underline.
      format_.style |= is("b") ? 0x01 : is("i") ? 0x02 : 0x08;
    } else if (is("/b") || is("/i") || is("/u") || is("/a")) {
      popIf(std::string_view(name).substr(1));
    } else if (is("/font") || is("/span")) {
      // paragraphEnd_ takes the inner format before the pop, so a following </p> break carries it.
      paragraphEnd_ = format_;
      popIf(std::string_view(name).substr(1));
    } else if (is("li")) {
      // A list item starts on a new line unless the field is empty, already ends in a break, or is
      // hidden.
      if (field_.length() > 0 && !endsInBreak() && !hidden() && multilineBreaks()) insertBreak('\n', format_);
      if (!push("li")) return;
      applyStyle("li");
      applyClass(token);
      paragraph_.bullet = true;
    } else if (is("/li")) {
      // Only a list item on top of the stack closes, and its break uses paragraphEnd_.
      if (stack_.size() > 1 && equalsIgnoringCase(top().name, "li")) {
        if (multilineBreaks()) insertBreak('\n', paragraphEnd_);
        pop();
      }
    } else if (is("textformat")) {
      if (!push("textformat")) return;
      textFormat(token);
    } else if (is("/textformat")) {
      popIf("textformat");
    } else if (is("tab")) {
      insertBreak('\t', format_);
    } else if (is("img")) {
      if (version_ >= 7) image(token);
    } else if (is("span")) {
      if (!push("span")) return;
      applyClass(token);
    } else if (is("/span")) {
      popIf("span");
    } else {
      other(token);
    }
  }

  void font(const XmlToken& token) {
    if (const std::string* face = attribute(token, "face")) format_.font = utf8Of(*face);
    if (const std::string* color = attribute(token, "color")) {
      uint32_t rgb = 0;
      if (parseHexColor(*color, rgb)) format_.color = RgbaColor{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
    }
    if (const std::string* size = attribute(token, "size")) {
      bool relative = false;
      int64_t points = 0;
      if (parseInteger(*size, relative, points)) {
        // Sizes are points times 20: size="12" gives 240 twips and "+2" adds 40 to the current
        // size; the result is clamped to the text size range.
        const int64_t twips = relative ? format_.size + points * 20 : points * 20;
        format_.size = int32_t(std::clamp<int64_t>(twips, kMinTextSize, kMaxTextSize));
      }
    }
  }

  void textFormat(const XmlToken& token) {
    struct Margin {
      const char* name;
      int32_t ParagraphFormat::*member;
    };
    static constexpr Margin kMargins[] = {
        {"leftmargin", &ParagraphFormat::leftMargin}, {"rightmargin", &ParagraphFormat::rightMargin},
        {"indent", &ParagraphFormat::indent},         {"blockindent", &ParagraphFormat::blockIndent},
        {"leading", &ParagraphFormat::leading},
    };
    for (const Margin& m : kMargins) {
      const std::string* value = attribute(token, m.name);
      bool sign = false;
      int64_t v = 0;
      // Margins are also points times 20, so leftmargin="10" gives 200; a sign only sets the
      // direction.
      if (value && parseInteger(*value, sign, v)) paragraph_.*m.member = int32_t(std::clamp<int64_t>(v * 20, INT32_MIN, INT32_MAX));
    }
    if (const std::string* stops = attribute(token, "tabstops")) {
      paragraph_.tabStops.clear();
      bool any = false, negative = false;
      int64_t v = 0;
      // Running one past the end feeds a final comma that flushes the last number. At most 256
      // stops are kept, and characters other than digits or a leading '-' are skipped, so "10,
      // 2x0" gives 10 and 20.
      for (size_t i = 0; i <= stops->size() && paragraph_.tabStops.size() < 256; ++i) {
        const char c = i < stops->size() ? (*stops)[i] : ',';
        if (c == ',') {
          if (any) paragraph_.tabStops.push_back(int32_t(negative ? -v : v));
          any = negative = false;
          v = 0;
        } else if (c >= '0' && c <= '9') {
          any = true;
          v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
        } else if (c == '-' && !any) {
          negative = true;
        }
      }
    }
  }

  // The placeholder character carries the normalized tag text; the record
  // keeps what laying the image out needs.
  void image(const XmlToken& token) {
    const std::string* src = attribute(token, "src");
    if (!src) return;
    TextImage record;
    record.source = utf8Of(*src);
    // The tag is rebuilt in a fixed attribute order with escaped values, whatever order the markup
    // used.
    std::string tag = "<IMG SRC=\"" + escapeXmlText(*src) + "\"";
    struct Given {
      const char* name;
      const char* written;
    };
    static constexpr Given kGiven[] = {{"width", "WIDTH"}, {"height", "HEIGHT"}, {"alt", "ALT"}, {"id", "ID"}};
    for (const Given& g : kGiven) {
      if (const std::string* v = attribute(token, g.name)) tag += std::string(" ") + g.written + "=\"" + escapeXmlText(*v) + "\"";
    }
    const std::string* align = attribute(token, "align");
    // Only the exact lowercase value "right" aligns the image right.
    record.align = align && *align == "right" ? kAlignRight : kAlignLeft;
    tag += record.align == kAlignRight ? " ALIGN=\"right\"" : " ALIGN=\"left\"";
    if (const std::string* v = attribute(token, "vspace")) tag += " VSPACE=\"" + escapeXmlText(*v) + "\"";
    if (const std::string* v = attribute(token, "hspace")) tag += " HSPACE=\"" + escapeXmlText(*v) + "\"";
    tag += ">";
    // A missing or non-integer value gives the fallback, and values are clamped to 0 through 2^20;
    // hspace and vspace default to 8.
    const auto number = [&](const char* name, int32_t fallback) {
      const std::string* v = attribute(token, name);
      bool sign = false;
      int64_t n = 0;
      return v && parseInteger(*v, sign, n) ? int32_t(std::clamp<int64_t>(n, 0, 1 << 20)) : fallback;
    };
    record.width = number("width", 0);
    record.height = number("height", 0);
    record.hspace = number("hspace", 8);
    record.vspace = number("vspace", 8);
    if (const std::string* v = attribute(token, "alt")) record.hasAlt = true, record.alt = utf8Of(*v);
    if (const std::string* v = attribute(token, "id")) record.hasId = true, record.id = utf8Of(*v);
    record.external = endsWithIgnoringCase(record.source, ".jpg") || endsWithIgnoringCase(record.source, ".qmv");
    record.url = format_.url;
    record.target = format_.target;
    // position is the index the placeholder character will take.
    record.atStart = field_.length() == 0;
    record.position = field_.length();
    // The placeholder is appended inside a pushed element, so its tag and size 40 do not carry
    // over to the following text; if the push fails, neither the placeholder nor the record is
    // added.
    if (!push("img")) return;
    format_.imageTag = utf8Of(tag);
    format_.size = 40;
    insertBreak(' ', format_);
    pop();
    // Records beyond maxImages are dropped, but their placeholder character stays in the text.
    if (int32_t(field_.images.size()) < field_.limits.maxImages) field_.images.push_back(std::move(record));
  }

  // Elements outside the table: a closing tag that matches the top element
  // closes it; anything else opens an element of that name.
  void other(const XmlToken& token) {
    const std::string& name = token.text;
    if (name.size() > 1 && name[0] == '/' && stack_.size() > 1 &&
        equalsIgnoringCase(top().name, std::string_view(name).substr(1))) {
      const uint8_t display = top().display;
      // Inline elements pass their format to paragraphEnd_, block or hidden elements end an open
      // paragraph with a break, and unstyled ones do neither.
      if (display == kInline) {
        paragraphEnd_ = format_;
      } else if ((display == kBlock || display == kNone) && paragraphOpen_) {
        insertBreak('\n', paragraphEnd_);
        paragraphOpen_ = false;
      }
      pop();
      return;
    }
    if (!push(name)) return;
    // Only a styled element opens a paragraph.
    if (applyStyle(name)) {
      paragraphOpen_ = true;
    } else {
      top().display = kUnstyled;
    }
  }

  TextField& field_;
  const int version_;
  std::vector<HtmlElement> stack_;
  CharFormat format_;
  ParagraphFormat paragraph_;
  CharFormat paragraphEnd_;
  bool paragraphOpen_ = false;
};

}  // namespace

// Appends to the field's existing text, starting from its base format and paragraph format.
void readHtml(TextField& field, const std::u16string& markup) {
  HtmlReader reader(field);
  reader.read(markup);
}

}  // namespace lumora
