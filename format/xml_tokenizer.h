#pragma once
// The XML tokenizer: one call of next() reads one token of narrow text
// (element tag, text, XML declaration, DOCTYPE, CDATA) or reports the end
// or an error. Comments yield no token. Names, attribute values and text
// outside markup are entity-decoded; CDATA is not.
//
// This reader is deliberately forgiving where documents of the web are
// sloppy (unknown entities stay as they are, attribute order is kept in
// reverse) and strict only where the status codes say so.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

enum class XmlTokenKind : uint8_t { ElementTag = 1, Text = 2, XmlDeclaration = 3, Doctype = 4, Cdata = 5 };

// Codes of next(): 0 a token, -1 the end, the rest errors (they double as
// the document status codes).
enum XmlStatus : int {
  kXmlOk = 0,
  kXmlEnd = -1,
  kXmlCdataOpen = -2,
  kXmlDeclarationOpen = -3,
  kXmlDoctypeOpen = -4,
  kXmlCommentOpen = -5,
  kXmlMalformedElement = -6,
  kXmlOutOfMemory = -7,
  kXmlAttributeOpen = -8,
  kXmlUnclosedElement = -9,
  kXmlUnmatchedEndTag = -10,
};

struct XmlToken {
  XmlTokenKind kind = XmlTokenKind::Text;
  std::string text;
  // Name/value pairs, each new pair put at the front: the last attribute of
  // the source text comes first.
  std::vector<std::pair<std::string, std::string>> attributes;
  bool empty = false;  // "<a/>"
};

struct XmlTextRules {
  int version = 7;
  bool useCodepage = false;  // System.useCodepage (version 6 and later)
};

class XmlTokenizer {
 public:
  XmlTokenizer(std::string_view text, bool ignoreWhite, XmlTextRules rules)
      : text_(text), ignoreWhite_(ignoreWhite), rules_(rules) {}

  int next(XmlToken& token);

 private:
  int readTag(XmlToken& token);
  int readAttributes(XmlToken& token);
  void skipWhite();
  bool at(std::string_view prefix) const;

  std::string text_;  // copied: the caller's string may change while we run
  size_t pos_ = 0;
  bool ignoreWhite_;
  XmlTextRules rules_;
};

// Replaces references: "&name;" from the entity table (ASCII case-
// insensitive), "&#N;" and "&#xH;" character codes. Unknown names and an
// "&" without a later ";" stay as they are.
std::string decodeXmlEntities(std::string_view text, XmlTextRules rules);

// The escaping of the serializer: & " ' < > become entities; other bytes
// (0xA0 among them) stay.
std::string escapeXmlText(std::string_view text);

}  // namespace lumora
