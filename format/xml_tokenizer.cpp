/*
 * Splits XML-like text into tokens for a caller that calls next() repeatedly: text runs, the XML
 * declaration, DOCTYPE, CDATA and element tags with attributes, with comments dropped. Tag names,
 * attribute names and values, and text pass through decodeXmlEntities, whose output bytes depend
 * on the rules' version and useCodepage. An unclosed declaration, DOCTYPE, CDATA section or
 * comment returns its own status, with the position left at its '<'.
 */
#include "format/xml_tokenizer.h"

#include "base/ascii_text.h"
#include "base/code_page.h"
#include "base/utf8.h"

namespace lumora {
namespace {

struct XmlEntity {
  char character;
  const char* name;
};

// Player-wide, in this order; the last one is the byte 0xA0.
constexpr XmlEntity kEntities[] = {
    {'&', "amp"}, {'"', "quot"}, {'\'', "apos"}, {'<', "lt"}, {'>', "gt"}, {char(0xA0), "nbsp"},
};

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A character code as bytes of the running text: code-page text takes one
// byte up to 255 and two (high first) above; Unicode text takes the code
// point in UTF-8, or the code-page bytes converted when System.useCodepage
// is set.
void appendCharacterCode(std::string& out, uint32_t code, XmlTextRules rules) {
  // Only 16 bits are kept, so &#x1F600; becomes 0xF600. Example &#233;: before version 6 it gives
  // the single byte E9; from version 6 without useCodepage it gives the UTF-8 bytes C3 A9.
  code &= 0xFFFF;
  std::string bytes;
  if (code > 255) bytes += char(code >> 8);
  bytes += char(code & 0xFF);
  if (rules.version < 6 || code < 0x80) {
    out += bytes;
  } else if (rules.useCodepage) {
    out += codePageToUtf8(bytes);
  } else {
    appendUtf8Unit(out, char16_t(code));
  }
}

// "#" and decimal digits, or "#x" and hexadecimal digits; false otherwise.
bool characterCode(std::string_view name, uint32_t& code) {
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  code = 0;
  for (char c : digits) {
    const int d = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return false;
    // Once the value passes 0x10FFFF, further digits are ignored instead of overflowing, and the
    // name still counts as a character code. Example: "#x41" gives 65.
    code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + uint32_t(d);
  }
  return true;
}

}  // namespace

std::string decodeXmlEntities(std::string_view text, XmlTextRules rules) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    const size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) {
      // With no ';' left, the final append copies the rest from the '&' unchanged.
      i = amp;
      break;
    }
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    uint32_t code = 0;
    bool known = false;
    if (characterCode(name, code)) {
      appendCharacterCode(out, code, rules);
      known = true;
    } else {
      for (const XmlEntity& e : kEntities) {
        // Names match ignoring case, so &AMP; also works.
        if (!equalsIgnoringCase(name, e.name)) continue;
        appendCharacterCode(out, uint8_t(e.character), rules);
        known = true;
        break;
      }
    }
    // An unknown name is kept as written, '&' and ';' included.
    if (!known) out.append(text.substr(amp, semi - amp + 1));
    i = semi + 1;
  }
  out.append(text.substr(i));
  return out;
}

std::string escapeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char* name = nullptr;
    for (const XmlEntity& e : kEntities) {
      // 0xA0 is never escaped, so bytes of UTF-8 text pass through unchanged; only & " ' < >
      // become entities.
      if (e.character == c && uint8_t(c) != 0xA0) name = e.name;
    }
    if (!name) {
      out += c;
      continue;
    }
    out += '&';
    out += name;
    out += ';';
  }
  return out;
}

bool XmlTokenizer::at(std::string_view prefix) const {
  // Case-insensitive, so "<!doctype" matches too.
  return startsWithIgnoringCase(std::string_view(text_).substr(pos_), prefix);
}

void XmlTokenizer::skipWhite() {
  while (pos_ < text_.size() && isWhite(text_[pos_])) ++pos_;
}

int XmlTokenizer::next(XmlToken& token) {
  token = XmlToken();
  for (;;) {
    // 1. The end.
    if (pos_ >= text_.size()) return kXmlEnd;
    // 2. White space before markup or the end is dropped; white space
    //    before content stays with it.
    if (ignoreWhite_) {
      // White space followed by '<' or the end is skipped. At the end, version 6 and later return
      // kXmlEnd, while earlier versions fall into step 3 and return one empty Text token, then
      // kXmlEnd on the next call.
      size_t p = pos_;
      while (p < text_.size() && isWhite(text_[p])) ++p;
      if (p >= text_.size() || text_[p] == '<') {
        pos_ = p;
        if (p >= text_.size() && rules_.version >= 6) return kXmlEnd;
      }
    }
    // 3. Text up to the next "<".
    if (pos_ >= text_.size() || text_[pos_] != '<') {
      size_t end = text_.find('<', pos_);
      if (end == std::string::npos) end = text_.size();
      token.kind = XmlTokenKind::Text;
      token.text = decodeXmlEntities(std::string_view(text_).substr(pos_, end - pos_), rules_);
      pos_ = end;
      return kXmlOk;
    }
    // 4. The XML declaration, "?>" included.
    if (at("<?xml")) {
      const size_t end = text_.find("?>", pos_);
      if (end == std::string::npos) return kXmlDeclarationOpen;
      token.kind = XmlTokenKind::XmlDeclaration;
      token.text = text_.substr(pos_, end + 2 - pos_);
      pos_ = end + 2;
      return kXmlOk;
    }
    // 5. DOCTYPE up to the ">" that balances the brackets inside it.
    if (at("<!DOCTYPE")) {
      int depth = 0;
      size_t p = pos_;
      for (; p < text_.size(); ++p) {
        // Each '<' adds a level and each '>' closes one, so "<!DOCTYPE a [<!ENTITY b>]>" ends at
        // its last '>'.
        if (text_[p] == '<') ++depth;
        if (text_[p] == '>' && --depth == 0) break;
      }
      if (p >= text_.size()) return kXmlDoctypeOpen;
      token.kind = XmlTokenKind::Doctype;
      token.text = text_.substr(pos_, p + 1 - pos_);
      pos_ = p + 1;
      return kXmlOk;
    }
    // 6. CDATA, taken literally.
    if (at("<![CDATA[")) {
      // 9 is the length of "<![CDATA[".
      const size_t start = pos_ + 9;
      const size_t end = text_.find("]]>", start);
      if (end == std::string::npos) return kXmlCdataOpen;
      token.kind = XmlTokenKind::Cdata;
      token.text = text_.substr(start, end - start);
      pos_ = end + 3;
      return kXmlOk;
    }
    // 7. Comments are skipped.
    if (at("<!--")) {
      const size_t end = text_.find("-->", pos_ + 4);
      if (end == std::string::npos) return kXmlCommentOpen;
      pos_ = end + 3;
      continue;
    }
    // 8-10. A tag.
    return readTag(token);
  }
}

int XmlTokenizer::readTag(XmlToken& token) {
  size_t p = pos_ + 1;
  const size_t start = p;
  while (p < text_.size() && !isWhite(text_[p]) && text_[p] != '>' &&
         !(text_[p] == '/' && p + 1 < text_.size() && text_[p + 1] == '>')) {
    ++p;
  }
  // The name runs up to white space, '>' or "/>"; an empty name, or text that ends inside the
  // name, is malformed.
  if (p == start || p >= text_.size()) return kXmlMalformedElement;
  token.kind = XmlTokenKind::ElementTag;
  // Entities in the tag name are decoded as well.
  token.text = decodeXmlEntities(std::string_view(text_).substr(start, p - start), rules_);
  pos_ = p;
  return readAttributes(token);
}

int XmlTokenizer::readAttributes(XmlToken& token) {
  // Pairs collect in source order and are copied reversed, so token.attributes lists the last
  // attribute first; pairs read before a fault are kept.
  std::vector<std::pair<std::string, std::string>> reversed;
  int status = kXmlOk;
  for (;;) {
    skipWhite();
    if (pos_ >= text_.size()) {
      status = kXmlMalformedElement;
      break;
    }
    if (text_[pos_] == '>') {
      ++pos_;
      break;
    }
    if (text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
      // "/>" marks the element as empty.
      token.empty = true;
      pos_ += 2;
      break;
    }
    const size_t nameStart = pos_;
    while (pos_ < text_.size() && !isWhite(text_[pos_]) && text_[pos_] != '=' && text_[pos_] != '>') ++pos_;
    if (pos_ == nameStart) {
      status = kXmlMalformedElement;
      break;
    }
    const std::string_view name = std::string_view(text_).substr(nameStart, pos_ - nameStart);
    skipWhite();
    if (pos_ >= text_.size() || text_[pos_] != '=') {
      status = kXmlMalformedElement;
      break;
    }
    ++pos_;
    skipWhite();
    // A value needs a single or double quote, and only the same quote closes it.
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
      status = kXmlMalformedElement;
      break;
    }
    const char quote = text_[pos_++];
    const size_t valueStart = pos_;
    for (; pos_ < text_.size() && text_[pos_] != quote; ++pos_) {
      // A '<' inside a value is malformed.
      if (text_[pos_] == '<') {
        status = kXmlMalformedElement;
        break;
      }
      // Before version 7, a line break inside a value returns kXmlAttributeOpen.
      if ((text_[pos_] == '\r' || text_[pos_] == '\n') && rules_.version < 7) {
        status = kXmlAttributeOpen;
        break;
      }
    }
    if (status != kXmlOk) break;
    if (pos_ >= text_.size()) {
      status = kXmlAttributeOpen;
      break;
    }
    reversed.emplace_back(decodeXmlEntities(name, rules_),
                          decodeXmlEntities(std::string_view(text_).substr(valueStart, pos_ - valueStart), rules_));
    ++pos_;
  }
  token.attributes.assign(reversed.rbegin(), reversed.rend());
  return status;
}

}  // namespace lumora
