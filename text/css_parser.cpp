/*
 * Reads a small CSS subset into an ordered list of selectors, each with its declarations, and
 * turns one declaration list into a text format record. CssReader walks the text with a single
 * position, alternating selector lists and brace blocks. It stores property names in camel case,
 * which is the form cssToTextFormat matches. Selectors and property names keep the order they were
 * first seen. A repeated selector has its whole block replaced, not merged.
 */
#include "text/css_parser.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace lumora {

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }


class CssReader {
 public:
  // s_ is a view, so the text must outlive the reader; parseCss keeps both within one call.
  CssReader(std::string_view text, CssLimits limits) : s_(text), limits_(limits) {}

  // Returns true only when input ends between rules. A malformed rule returns false, but rules
  // already stored stay in out.
  bool read(CssStyles& out) {
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return true;
      std::vector<std::string> selectors;
      if (!readSelectors(selectors)) return false;
      CssDeclarations declarations;
      if (!readDeclarations(declarations)) return false;
      for (const std::string& selector : selectors) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == selector; });
        if (it == out.end()) {
          out.emplace_back(selector, declarations);
        } else {
          // For example, "p {color:#000} p {font-size:9}" leaves p with fontSize alone.
          it->second = declarations;
        }
      }
    }
  }

 private:
  // White space and comments; an unclosed comment runs to the end.
  void skipSpace() {
    for (;;) {
      while (pos_ < s_.size() && isWhite(s_[pos_])) ++pos_;
      // At the end of input, substr returns an empty view, so this test also ends the loop there.
      if (s_.substr(pos_, 2) != "/*") return;
      const size_t end = s_.find("*/", pos_ + 2);
      pos_ = end == std::string_view::npos ? s_.size() : end + 2;
    }
  }

  // A selector ends at white space, '{' or ',', so "a, b" and "a b" both yield the two selectors a
  // and b. Input that ends before '{' fails.
  bool readSelectors(std::vector<std::string>& selectors) {
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return false;
      const char c = s_[pos_];
      if (c == '{') {
        ++pos_;
        return true;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      const size_t start = pos_;
      while (pos_ < s_.size() && !isWhite(s_[pos_]) && s_[pos_] != '{' && s_[pos_] != ',') ++pos_;
      // Going past maxSelectorsPerRule fails the whole parse instead of dropping the extra
      // selectors.
      if (selectors.size() >= limits_.maxSelectorsPerRule) return false;
      selectors.emplace_back(s_.substr(start, pos_ - start));
    }
  }

  // Drops each '-' and uppercases the character after it. For example, "margin-left" becomes
  // "marginLeft", "-x" becomes "X", and a trailing '-' vanishes.
  static std::string camelCase(std::string_view name) {
    std::string out;
    bool upper = false;
    for (char c : name) {
      if (c == '-') {
        upper = true;
        continue;
      }
      out += upper ? asciiUpper(c) : c;
      upper = false;
    }
    return out;
  }

  bool readDeclarations(CssDeclarations& out) {
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (s_[pos_] == ';') {
        ++pos_;
        continue;
      }
      const size_t nameStart = pos_;
      while (pos_ < s_.size() && !isWhite(s_[pos_]) && s_[pos_] != ':') ++pos_;
      const std::string name = camelCase(s_.substr(nameStart, pos_ - nameStart));
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
      // Only spaces and tabs may come between the name and the colon. Anything else, including a
      // line break, fails.
      if (pos_ >= s_.size() || s_[pos_] != ':') return false;
      ++pos_;
      while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
      const size_t valueStart = pos_;
      while (pos_ < s_.size() && s_[pos_] != '}' && s_[pos_] != ';' && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
      // A value must end at '}', ';' or a line break, so a value cannot continue onto the next
      // line. Reaching end of input fails.
      if (pos_ >= s_.size()) return false;
      std::string_view value = s_.substr(valueStart, pos_ - valueStart);
      while (!value.empty() && isWhite(value.back())) value.remove_suffix(1);
      if (value.empty()) return false;
      // Only ';' is consumed here. A '}' or a line break is left for the next pass, which either
      // closes the block or skips it as white space.
      if (s_[pos_] == ';') ++pos_;
      // A repeated property takes the later value but keeps its first position.
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == name; });
      if (it == out.end()) {
        out.emplace_back(name, std::string(value));
      } else {
        it->second = std::string(value);
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  CssLimits limits_;
};

// parseInt of the leading integer; false when there is none.
bool leadingInteger(std::string_view s, int32_t& out) {
  // Allows leading white space and one sign. For example, "12px" gives 12, while "px" or a lone
  // "+" gives false.
  size_t i = 0;
  while (i < s.size() && isWhite(s[i])) ++i;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  int64_t v = 0;
  // Clamping at INT32_MAX on every step keeps v from overflowing, so a long run of digits gives
  // 2147483647, or -2147483647 with a minus sign.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
  out = int32_t(negative ? -v : v);
  return true;
}

}  // namespace

bool parseCss(std::string_view text, CssStyles& out, CssLimits limits) {
  CssReader reader(text, limits);
  return reader.read(out);
}

// Splits at commas, trims each name, maps the three generic names in any case, and rejoins with
// bare commas. For example, "Arial, Sans-Serif" gives "Arial,_sans".
std::string cssFontFamily(std::string_view list) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    std::string_view name = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!name.empty() && isWhite(name.front())) name.remove_prefix(1);
    while (!name.empty() && isWhite(name.back())) name.remove_suffix(1);
    if (start > 0) out += ',';
    if (equalsIgnoringCase(name, "sans-serif")) {
      out += "_sans";
    } else if (equalsIgnoringCase(name, "serif")) {
      out += "_serif";
    } else if (equalsIgnoringCase(name, "mono")) {
      out += "_typewriter";
    } else {
      out += name;
    }
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// Accepts only '#' followed by six hex digits in either case, so "#FF8000" gives 0xFF8000. On
// failure rgb is left unchanged.
bool cssColor(std::string_view text, uint32_t& rgb) {
  if (text.size() != 7 || text[0] != '#') return false;
  uint32_t v = 0;
  for (char c : text.substr(1)) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  rgb = v;
  return true;
}

// Members the mapping does not name are ignored; a number that does not
// parse gives 0, as an integer conversion of NaN would.
TextFormatRecord cssToTextFormat(const CssDeclarations& style) {
  TextFormatRecord r;
  auto integer = [](const std::string& v) {
    int32_t n = 0;
    return leadingInteger(v, n) ? n : 0;
  };
  for (const auto& [name, value] : style) {
    if (name == "textAlign") {
      // These values match in any case. Any other value leaves align undefined.
      if (equalsIgnoringCase(value, "left")) r.align = kAlignLeft, r.defined |= kFormatAlign;
      if (equalsIgnoringCase(value, "right")) r.align = kAlignRight, r.defined |= kFormatAlign;
      if (equalsIgnoringCase(value, "center")) r.align = kAlignCenter, r.defined |= kFormatAlign;
    } else if (name == "fontSize") {
      int32_t n = 0;
      // A size of zero or below, or no leading integer, leaves size undefined.
      if (leadingInteger(value, n) && n > 0) r.size = n, r.defined |= kFormatSize;
    } else if (name == "textDecoration") {
      // Unlike textAlign, these comparisons are case-sensitive, so "Underline" is ignored.
      if (value == "none") r.underline = false, r.defined |= kFormatUnderline;
      if (value == "underline") r.underline = true, r.defined |= kFormatUnderline;
    } else if (name == "marginLeft") {
      // Margins and indent are always marked defined. For example, "-4px" becomes 0 through the
      // max, and "auto" becomes 0 through integer.
      r.leftMargin = std::max(0, integer(value)), r.defined |= kFormatLeftMargin;
    } else if (name == "marginRight") {
      r.rightMargin = std::max(0, integer(value)), r.defined |= kFormatRightMargin;
    } else if (name == "textIndent") {
      r.indent = std::max(0, integer(value)), r.defined |= kFormatIndent;
    } else if (name == "fontFamily") {
      r.font = cssFontFamily(value), r.defined |= kFormatFont;
    } else if (name == "display") {
      // Sets no defined bit. Any value other than inline or none gives Block.
      r.display = value == "inline" ? TextDisplay::Inline : value == "none" ? TextDisplay::None : TextDisplay::Block;
    } else if (name == "fontWeight") {
      if (value == "bold") r.bold = true, r.defined |= kFormatBold;
      if (value == "normal") r.bold = false, r.defined |= kFormatBold;
    } else if (name == "fontStyle") {
      if (value == "italic") r.italic = true, r.defined |= kFormatItalic;
    } else if (name == "color") {
      uint32_t rgb = 0;
      if (cssColor(value, rgb)) r.color = rgb, r.defined |= kFormatColor;
    }
  }
  return r;
}

}  // namespace lumora
