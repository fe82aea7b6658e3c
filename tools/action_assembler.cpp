// The action assembler. One pass emits the records; branch offsets wait in a
// fixup list until every label is known, and each open block (function body,
// with body, try/catch/finally part) remembers where its size field is, so
// the size is patched when the block closes. Offsets and sizes are plain byte
// distances in the output, which is why labels are global to the list and a
// branch may leave a block.
#include "tools/action_assembler.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstring>
#include <map>

#include "script/vm/action_payloads.h"
#include "tools/action_syntax.h"

namespace lumora::kit {

namespace {

// One lexed piece of a line: an Atom is a run of characters that holds no space, punctuation, ';'
// or quote, Punct is one of the five single punctuation characters, and String is a quoted string.
struct Token {
  enum Kind { Atom, String, Punct } kind;
  std::string text;  // a String token holds its bytes, escapes resolved

  // True only for a one-character Punct token equal to c, so an atom or string spelled the same
  // never matches.
  bool is(char c) const { return kind == Punct && text.size() == 1 && text[0] == c; }
  bool isAtom(std::string_view word) const { return kind == Atom && text == word; }
};

using Tokens = std::vector<Token>;

// Gives 0..15 for a hex digit in either case, or -1, which every caller treats as a bad digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each of these ends an atom and becomes a token of its own, so "a,b" lexes as three tokens.
bool isPunct(char c) { return c == ',' || c == '{' || c == '}' || c == '|' || c == ':'; }
bool isCommentStart(char c) { return c == ';'; }

// Called with i on the opening quote; on success i is left just past the closing quote and bytes
// holds the decoded contents, e.g. "a\x41" gives the two bytes aA.
bool lexString(std::string_view line, size_t& i, std::string& bytes, std::string& reason) {
  ++i;  // opening quote
  while (i < line.size() && line[i] != '"') {
    char c = line[i++];
    if (c != '\\') {
      if (c == '\0') {
        reason = "strings cannot hold a NUL byte";
        return false;
      }
      bytes += c;
      continue;
    }
    // A backslash as the last character leaves the loop with i at the end, so it is reported as an
    // unterminated string below.
    if (i >= line.size()) break;
    char e = line[i++];
    switch (e) {
      case '"': bytes += '"'; break;
      case '\\': bytes += '\\'; break;
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'x': {
        int high = i < line.size() ? hexValue(line[i]) : -1;
        int low = i + 1 < line.size() ? hexValue(line[i + 1]) : -1;
        if (high < 0 || low < 0) {
          reason = "\\x needs two hex digits";
          return false;
        }
        // A zero byte is refused in either form, because putString marks the end of every string
        // with one.
        if (high == 0 && low == 0) {
          reason = "strings cannot hold a NUL byte";
          return false;
        }
        // Two digits make one byte, e.g. \x7f gives 7<<4|15 = 127.
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
        break;
      }
      default:
        reason = std::string("unknown escape \\") + e;
        return false;
    }
  }
  if (i >= line.size()) {
    reason = "unterminated string";
    return false;
  }
  ++i;  // closing quote
  return true;
}

// Appends one line's tokens, ignoring everything after a ';' outside a string; it fails, with
// reason set, only on a bad string.
bool lexLine(std::string_view line, Tokens& tokens, std::string& reason) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (isCommentStart(c)) {
      break;
    } else if (c == '"') {
      Token token{Token::String, {}};
      if (!lexString(line, i, token.text, reason)) return false;
      tokens.push_back(std::move(token));
    } else if (isPunct(c)) {
      tokens.push_back({Token::Punct, std::string(1, c)});
      ++i;
    } else {
      // An atom stops at whitespace, punctuation, ';' or a quote, so "r1;x" gives the atom r1 and
      // then a comment.
      size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
             !isPunct(line[i]) && !isCommentStart(line[i]) && line[i] != '"')
        ++i;
      tokens.push_back({Token::Atom, std::string(line.substr(start, i - start))});
    }
  }
  return true;
}

// A letter or underscore followed by letters, digits or underscores; since numbers start with a
// digit or a sign, this is how a branch operand tells a label from an offset.
bool isIdentifier(std::string_view text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
    return false;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// "r3" names register 3.
std::optional<int64_t> parseRegisterName(const Token& token) {
  // Needs at least one character after 'r' and a digit right after it, so "r" and "rx" are not
  // registers; parseInteger then limits the number to 0..255.
  if (token.kind != Token::Atom || token.text.size() < 2 || token.text[0] != 'r') return std::nullopt;
  std::string_view digits = std::string_view(token.text).substr(1);
  if (!std::isdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
  return parseInteger(digits, 0, 255);
}

// Which part of an open block is being filled: Body for function and with blocks, the other three
// for the parts of a try.
enum class BlockPart { Body, Try, Catch, Finally };

// A block whose size is not yet known; blocks_ keeps these in nesting order, so '}' always acts on
// the innermost.
struct OpenBlock {
  uint8_t code;
  BlockPart part;
  size_t sizeField;    // where the size of the current part goes
  size_t partStart;    // first byte of the current part
  size_t flagsField;   // A_TRY only
  size_t recordStart;  // A_TRY only: the size fields follow the flags
  // The line that opened the block, reported by finish() when it is never closed.
  int line;
};

// A branch to a label that may not be defined yet; finish() fills it once all labels are known.
struct Fixup {
  size_t field;      // s16 offset to fill
  size_t recordEnd;  // the offset is measured from here
  std::string label;
  // The branch's own line, put back into line_ so a failure points at the branch.
  int line;
};

// Takes the text one line at a time through line(), then finish(); every error goes through
// fail(), which stores file_, line_ and the reason in error_ and returns false so callers can
// return it directly.
class Assembler {
 public:
  Assembler(const std::string& file, std::vector<uint8_t>& out, AsmError& error)
      : file_(file), out_(out), error_(error) {}

  bool line(std::string_view text, int lineNumber);
  bool finish();

 private:
  bool fail(std::string reason) {
    error_ = AsmError{file_, line_, std::move(reason)};
    return false;
  }

  bool directive(const Tokens& tokens, size_t first);
  bool closeBlock(const Tokens& tokens, size_t first);
  bool instruction(const Tokens& tokens, size_t first);
  bool splitOperands(const Tokens& tokens, size_t first, std::vector<Tokens>& groups, bool& opensBlock);
  bool payloadFor(const OpcodeInfo& info, const std::vector<Tokens>& groups, std::vector<uint8_t>& payload,
                  std::string& branchLabel);
  bool pushItem(const Tokens& group, std::vector<uint8_t>& payload);
  bool urlFlagsPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload);
  bool gotoFlagsPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload);
  bool functionPayload(const OpcodeInfo& info, const std::vector<Tokens>& groups, std::vector<uint8_t>& payload);
  bool tryPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload);
  bool function2Operand(const Tokens& group, std::vector<uint8_t>& params, uint16_t& paramCount,
                        uint8_t& registers, uint16_t& flags);
  bool emitRecord(uint8_t code, const std::vector<uint8_t>& payload);
  bool patchSize(size_t field, size_t start, const char* what);

  bool expectString(const Tokens& group, std::string& bytes, const char* what);
  bool expectInteger(const Tokens& group, int64_t min, int64_t max, int64_t& value, const char* what);

  // These refer to the caller's objects, so those must outlive the assembler; bytes go straight
  // into out_.
  const std::string& file_;
  std::vector<uint8_t>& out_;
  AsmError& error_;
  int line_ = 0;
  // Set by .noend; finish() then leaves out the A_END byte.
  bool noEnd_ = false;
  // Label name to its byte position in out_; fixups measure from positions in the same vector, so
  // bytes that were in out_ before assembling cancel out of every offset.
  std::map<std::string, size_t> labels_;
  std::vector<Fixup> fixups_;
  std::vector<OpenBlock> blocks_;
};

// The multi-byte helpers write little-endian: putU16 of 0x1234 appends 0x34 then 0x12.
void putU8(std::vector<uint8_t>& v, uint32_t x) { v.push_back(static_cast<uint8_t>(x)); }
void putU16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low 16 bits first, so the whole 32-bit value is little-endian.
void putU32(std::vector<uint8_t>& v, uint32_t x) {
  putU16(v, x & 0xFFFF);
  putU16(v, x >> 16);
}
// The bytes and then a terminating zero; an empty string becomes one zero byte.
void putString(std::vector<uint8_t>& v, const std::string& s) {
  v.insert(v.end(), s.begin(), s.end());
  v.push_back(0);
}
// Overwrites two bytes already in v, little-endian; at + 1 must be inside v.
void patchU16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// Rebuilds tokens for error messages, joined by spaces, with strings re-quoted but not re-escaped.
std::string describe(const Tokens& group) {
  std::string text;
  for (const Token& t : group) {
    if (!text.empty()) text += ' ';
    text += t.kind == Token::String ? "\"" + t.text + "\"" : t.text;
  }
  return text;
}

// A leading "name:" defines a label at the current end of out_, the position of the next byte
// emitted; the rest of the line is then a block close, a directive, an instruction or nothing.
bool Assembler::line(std::string_view text, int lineNumber) {
  line_ = lineNumber;
  Tokens tokens;
  std::string reason;
  if (!lexLine(text, tokens, reason)) return fail(reason);
  size_t first = 0;
  if (tokens.size() >= 2 && tokens[1].is(':') && tokens[0].kind == Token::Atom) {
    if (!isIdentifier(tokens[0].text)) return fail("bad label name '" + tokens[0].text + "'");
    // emplace does not replace an existing name, so a second definition is caught here.
    if (!labels_.emplace(tokens[0].text, out_.size()).second)
      return fail("label '" + tokens[0].text + "' defined twice");
    first = 2;
  }
  // A blank line, a comment-only line or a bare label emits nothing.
  if (first == tokens.size()) return true;
  const Token& head = tokens[first];
  if (head.is('}')) return closeBlock(tokens, first + 1);
  // Indexing text[0] holds because the lexer never makes an empty atom.
  if (head.kind == Token::Atom && head.text[0] == '.') return directive(tokens, first);
  if (head.kind != Token::Atom) return fail("expected an instruction, found '" + describe({head}) + "'");
  return instruction(tokens, first);
}

// .noend drops the final A_END; .bytes writes raw bytes straight into out_, outside any record, so
// labels and branch offsets count them like any other output.
bool Assembler::directive(const Tokens& tokens, size_t first) {
  const std::string& name = tokens[first].text;
  if (name == ".noend") {
    if (first + 1 != tokens.size()) return fail(".noend takes no operands");
    noEnd_ = true;
    return true;
  }
  if (name == ".bytes") {
    std::string digits;
    // Digits may be split over several atoms, so ".bytes 01 0203" and ".bytes 010203" emit the
    // same three bytes.
    for (size_t i = first + 1; i < tokens.size(); ++i) {
      if (tokens[i].kind != Token::Atom) return fail(".bytes takes hex digits only");
      digits += tokens[i].text;
    }
    if (digits.empty()) return fail(".bytes needs hex digits");
    if (digits.size() % 2) return fail(".bytes needs an even number of hex digits");
    for (size_t i = 0; i < digits.size(); i += 2) {
      int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
      if (high < 0 || low < 0) return fail("bad hex digit in .bytes");
      out_.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
  }
  return fail("unknown directive '" + name + "'");
}

// Stores the distance from start to the current end of out_, so it must run just as the part ends;
// a part begun at 100 and closed at 142 stores 42.
bool Assembler::patchSize(size_t field, size_t start, const char* what) {
  size_t size = out_.size() - start;
  if (size > 0xFFFF)
    return fail(std::string(what) + " of " + std::to_string(size) + " bytes is longer than 65535");
  patchU16(out_, field, static_cast<uint32_t>(size));
  return true;
}

// "}" ends the innermost block; "} catch {" and "} finally {" move an A_TRY
// on to its next part, setting the flag bit that says the part exists.
bool Assembler::closeBlock(const Tokens& tokens, size_t first) {
  if (blocks_.empty()) return fail("'}' without an open block");
  OpenBlock& block = blocks_.back();
  const char* what = block.part == BlockPart::Body    ? "block"
                     : block.part == BlockPart::Try   ? "try block"
                     : block.part == BlockPart::Catch ? "catch block"
                                                      : "finally block";
  // A bare '}' writes the size of the part being filled and pops the block, so for a try the last
  // open part gets its size here.
  if (first == tokens.size()) {
    if (!patchSize(block.sizeField, block.partStart, what)) return false;
    blocks_.pop_back();
    return true;
  }
  bool isCatch = tokens[first].isAtom("catch");
  bool isFinally = tokens[first].isAtom("finally");
  if (!isCatch && !isFinally) return fail("unexpected '" + describe({tokens[first]}) + "' after '}'");
  if (first + 2 != tokens.size() || !tokens[first + 1].is('{'))
    return fail(std::string("expected '{' after '") + tokens[first].text + "'");
  // These checks allow try then catch, try then finally, and catch then finally, while refusing
  // catch after catch or finally, and a second finally.
  if (block.code != A_TRY) return fail(std::string("'") + tokens[first].text + "' outside a try");
  if (isCatch && block.part != BlockPart::Try) return fail("'catch' must follow the try block");
  if (isFinally && block.part == BlockPart::Finally) return fail("second 'finally'");
  if (!patchSize(block.sizeField, block.partStart, what)) return false;
  // Sizes follow the flags byte: try at +1, catch at +3, finally at +5.
  size_t sizes = block.flagsField + 1;
  if (isCatch) {
    out_[block.flagsField] |= kTryHasCatch;
    block.part = BlockPart::Catch;
    block.sizeField = sizes + 2;
  } else {
    out_[block.flagsField] |= kTryHasFinally;
    block.part = BlockPart::Finally;
    block.sizeField = sizes + 4;
  }
  // No bytes are emitted between parts, so the new part starts at the current end of out_.
  block.partStart = out_.size();
  return true;
}

// Drops a trailing '{' and reports it in opensBlock, then splits the rest at commas, e.g. push int
// 1, "a" { gives the groups [int 1] and ["a"]; no operands gives no groups, and an empty group
// fails.
bool Assembler::splitOperands(const Tokens& tokens, size_t first, std::vector<Tokens>& groups,
                              bool& opensBlock) {
  size_t end = tokens.size();
  opensBlock = end > first && tokens[end - 1].is('{');
  if (opensBlock) --end;
  if (first == end) return true;
  groups.emplace_back();
  for (size_t i = first; i < end; ++i) {
    if (tokens[i].is(',')) {
      if (groups.back().empty()) return fail("empty operand");
      groups.emplace_back();
    } else if (tokens[i].is('{') || tokens[i].is('}')) {
      return fail("unexpected '" + tokens[i].text + "'");
    } else {
      groups.back().push_back(tokens[i]);
    }
  }
  if (groups.back().empty()) return fail("empty operand");
  return true;
}

// Accepts exactly one String token.
bool Assembler::expectString(const Tokens& group, std::string& bytes, const char* what) {
  if (group.size() != 1 || group[0].kind != Token::String)
    return fail(std::string("expected ") + what + " as a quoted string, found '" + describe(group) + "'");
  bytes = group[0].text;
  return true;
}

// Accepts exactly one atom whose value parseInteger places within min..max, both ends included.
bool Assembler::expectInteger(const Tokens& group, int64_t min, int64_t max, int64_t& value,
                              const char* what) {
  if (group.size() != 1 || group[0].kind != Token::Atom)
    return fail(std::string("expected ") + what + ", found '" + describe(group) + "'");
  std::optional<int64_t> parsed = parseInteger(group[0].text, min, max);
  if (!parsed)
    return fail(std::string("bad ") + what + " '" + group[0].text + "': expected an integer in " +
                std::to_string(min) + ".." + std::to_string(max));
  value = *parsed;
  return true;
}

// One token pushes a string, null, undefined, a boolean or a register rN; otherwise the first
// token names the type and the second gives the value, and a bare number is refused so its encoded
// type is always stated.
bool Assembler::pushItem(const Tokens& group, std::vector<uint8_t>& payload) {
  const Token& head = group[0];
  if (group.size() == 1) {
    if (head.kind == Token::String) {
      putU8(payload, kPushString);
      putString(payload, head.text);
      return true;
    }
    // The comma operator writes the type byte and then returns true.
    if (head.isAtom("null")) return putU8(payload, kPushNull), true;
    if (head.isAtom("undefined")) return putU8(payload, kPushUndefined), true;
    if (head.isAtom("true") || head.isAtom("false")) {
      putU8(payload, kPushBoolean);
      putU8(payload, head.isAtom("true"));
      return true;
    }
    if (std::optional<int64_t> reg = parseRegisterName(head)) {
      putU8(payload, kPushRegister);
      putU8(payload, static_cast<uint32_t>(*reg));
      return true;
    }
    if (head.kind == Token::Atom && parseDouble(head.text))
      return fail("number '" + head.text + "' needs its type: int, float or double");
    return fail("bad push value '" + describe(group) + "'");
  }
  static const char* const kTypes[] = {"int", "float", "float_bits", "double", "double_bits",
                                       "bool", "pool8", "pool16"};
  const std::string& type = head.text;
  if (head.kind != Token::Atom || std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes))
    return fail("unknown push type '" + describe({head}) + "'");
  Tokens value(group.begin() + 1, group.end());
  int64_t n = 0;
  // Every typed form takes exactly one atom after the type.
  if (group.size() != 2 || value[0].kind != Token::Atom)
    return fail("bad push value '" + describe(group) + "'");
  const std::string& text = value[0].text;
  if (type == "int") {
    if (!expectInteger(value, INT32_MIN, INT32_MAX, n, "int value")) return false;
    putU8(payload, kPushInteger);
    // The cast keeps the low 32 bits in two's complement, so -1 writes FF FF FF FF.
    putU32(payload, static_cast<uint32_t>(n));
  } else if (type == "float" || type == "float_bits") {
    uint32_t bits = 0;
    if (type == "float") {
      std::optional<float> f = parseFloat(text);
      if (!f) return fail("bad float value '" + text + "'");
      // memcpy copies the float's bit pattern as it is, with no conversion.
      std::memcpy(&bits, &*f, sizeof bits);
    } else {
      if (!expectInteger(value, 0, UINT32_MAX, n, "float bit pattern")) return false;
      bits = static_cast<uint32_t>(n);
    }
    putU8(payload, kPushFloat);
    putU32(payload, bits);
  } else if (type == "double" || type == "double_bits") {
    uint64_t bits = 0;
    if (type == "double") {
      std::optional<double> d = parseDouble(text);
      if (!d) return fail("bad double value '" + text + "'");
      std::memcpy(&bits, &*d, sizeof bits);
    } else {
      // 16 hex digits do not fit parseInteger's signed range.
      std::string_view digits = text;
      // A 0x prefix and one to sixteen digits, so the text is 3 to 18 characters long.
      if (digits.size() < 3 || digits.substr(0, 2) != "0x" || digits.size() > 18)
        return fail("double_bits takes 0x and up to 16 hex digits");
      for (char c : digits.substr(2)) {
        if (hexValue(c) < 0) return fail("bad hex digit in double_bits");
        // Each digit shifts in four bits, e.g. 0x1f builds 1 and then 0x1f.
        bits = bits << 4 | static_cast<uint64_t>(hexValue(c));
      }
    }
    putU8(payload, kPushDouble);
    // Each half is itself little-endian, so the eight bytes are not one little-endian 64-bit
    // value.
    putU32(payload, static_cast<uint32_t>(bits >> 32));  // high half first
    putU32(payload, static_cast<uint32_t>(bits));
  } else if (type == "bool") {
    // Unlike true and false, this form writes any byte value.
    if (!expectInteger(value, 0, 255, n, "bool byte")) return false;
    putU8(payload, kPushBoolean);
    putU8(payload, static_cast<uint32_t>(n));
  } else if (type == "pool8") {
    if (!expectInteger(value, 0, 255, n, "pool8 index")) return false;
    putU8(payload, kPushConstant8);
    putU8(payload, static_cast<uint32_t>(n));
  } else {  // pool16
    if (!expectInteger(value, 0, 65535, n, "pool16 index")) return false;
    putU8(payload, kPushConstant16);
    putU16(payload, static_cast<uint32_t>(n));
  }
  return true;
}

// One operand of define_function2: "registers N", "flags F|F", or a
// parameter "name" with an optional register rN.
bool Assembler::function2Operand(const Tokens& group, std::vector<uint8_t>& params,
                                 uint16_t& paramCount, uint8_t& registers, uint16_t& flags) {
  const Token& head = group[0];
  // A parameter without a register gets register 0 in the output.
  if (head.kind == Token::String) {
    int64_t reg = 0;
    if (group.size() == 2) {
      std::optional<int64_t> parsed = parseRegisterName(group[1]);
      if (!parsed) return fail("expected a register such as r1 after the parameter name");
      reg = *parsed;
    } else if (group.size() != 1) {
      return fail("bad parameter '" + describe(group) + "'");
    }
    // Checked before the increment so the 16-bit count cannot wrap.
    if (paramCount == 0xFFFF) return fail("more than 65535 parameters");
    ++paramCount;
    putU8(params, static_cast<uint32_t>(reg));
    putString(params, head.text);
    return true;
  }
  Tokens value(group.begin() + 1, group.end());
  if (head.isAtom("registers")) {
    int64_t n = 0;
    if (!expectInteger(value, 0, 255, n, "register count")) return false;
    registers = static_cast<uint8_t>(n);
    return true;
  }
  if (head.isAtom("flags")) {
    uint32_t bits = 0;
    for (size_t i = 0; i < value.size(); ++i) {
      const Token& t = value[i];
      // The tokens alternate word, '|', word, so every odd position must be '|'.
      if (i % 2 == 1) {
        if (!t.is('|')) return fail("flags are joined with '|'");
        continue;
      }
      const FlagWord* word = nullptr;
      for (const FlagWord& w : kFunctionFlagWords)
        if (t.isAtom(w.word)) word = &w;
      // A known flag word adds its bits; otherwise a number 0..65535 is ORed in as it is, so words
      // and numbers can be mixed.
      if (word) {
        bits |= word->bits;
      } else if (std::optional<int64_t> n = t.kind == Token::Atom ? parseInteger(t.text, 0, 0xFFFF)
                                                                  : std::nullopt) {
        bits |= static_cast<uint32_t>(*n);
      } else {
        return fail("unknown function flag '" + describe({t}) + "'");
      }
    }
    // Checked after the loop: no tokens means "flags" alone, and an even count means a trailing
    // '|'.
    if (value.empty() || value.size() % 2 == 0) return fail("bad flags '" + describe(value) + "'");
    flags = static_cast<uint16_t>(bits);
    return true;
  }
  return fail("bad define_function2 operand '" + describe(group) + "'");
}

// get_url_dynamic: the flags byte as a number, or words: get | post, clip,
// variables.
bool Assembler::urlFlagsPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload) {
  int64_t n = 0;
  // A lone operand that reads as 0..255 is the whole flags byte; with no operands the loop below
  // writes a zero byte.
  if (groups.size() == 1 && parseInteger(groups[0][0].text, 0, 255)) {
    if (!expectInteger(groups[0], 0, 255, n, "flags")) return false;
    putU8(payload, static_cast<uint32_t>(n));
    return true;
  }
  uint32_t flags = 0;
  for (const Tokens& group : groups) {
    const Token& w = group[0];
    // get and post are accepted only while the low two bits of flags are clear, so a second method
    // word fails.
    bool methodFree = !(flags & 3);
    if (group.size() == 1 && w.isAtom("get") && methodFree) flags |= kUrlMethodGet;
    else if (group.size() == 1 && w.isAtom("post") && methodFree) flags |= kUrlMethodPost;
    else if (group.size() == 1 && w.isAtom("clip")) flags |= kUrlTargetIsClip;
    else if (group.size() == 1 && w.isAtom("variables")) flags |= kUrlLoadVariables;
    else return fail("bad get_url_dynamic operand '" + describe(group) + "'");
  }
  putU8(payload, flags);
  return true;
}

// goto_frame_dynamic [play] [, bias N]: the bias flag and its field go
// together.
bool Assembler::gotoFlagsPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload) {
  uint32_t flags = 0;
  // -1 means no bias yet; it refuses a second bias and decides whether the 16-bit field is
  // written.
  int64_t bias = -1;
  for (const Tokens& group : groups) {
    if (group.size() == 1 && group[0].isAtom("play") && !(flags & kGotoPlay)) {
      flags |= kGotoPlay;
    } else if (group[0].isAtom("bias") && bias < 0) {
      // expectInteger requires exactly one number after the word "bias".
      if (!expectInteger(Tokens(group.begin() + 1, group.end()), 0, 65535, bias, "scene bias")) return false;
      flags |= kGotoSceneBias;
    } else {
      return fail("bad goto_frame_dynamic operand '" + describe(group) + "'");
    }
  }
  putU8(payload, flags);
  if (bias >= 0) putU16(payload, static_cast<uint32_t>(bias));
  return true;
}

// The definition up to the body size, which closeBlock() fills in.
bool Assembler::functionPayload(const OpcodeInfo& info, const std::vector<Tokens>& groups,
                                std::vector<uint8_t>& payload) {
  bool registerBased = info.payload == ActionPayload::Function2;
  std::string name, param;
  // The name is always required; an empty string stands for none.
  if (groups.empty()) return fail(actionMnemonic(info) + " needs the function name (\"\" for none)");
  if (!expectString(groups[0], name, "the function name")) return false;
  std::vector<uint8_t> params;
  uint16_t paramCount = 0, flags = 0;
  uint8_t registers = 0;
  for (size_t i = 1; i < groups.size(); ++i) {
    if (registerBased) {
      if (!function2Operand(groups[i], params, paramCount, registers, flags)) return false;
      continue;
    }
    if (!expectString(groups[i], param, "a parameter name")) return false;
    if (paramCount == 0xFFFF) return fail("more than 65535 parameters");
    ++paramCount;
    putString(params, param);
  }
  // Layout: name, parameter count, then for define_function2 the register count and flags, then
  // the parameters, then a zero body size that closeBlock() patches; being the last two payload
  // bytes is why instruction() takes out_.size() - 2 as the size field.
  putString(payload, name);
  putU16(payload, paramCount);
  if (registerBased) {
    putU8(payload, registers);
    putU16(payload, flags);
  }
  payload.insert(payload.end(), params.begin(), params.end());
  putU16(payload, 0);
  return true;
}

// try ["name" | rN]: flags with only the register bit so far; the part sizes
// and the catch and finally bits are set as the parts close.
bool Assembler::tryPayload(const std::vector<Tokens>& groups, std::vector<uint8_t>& payload) {
  if (groups.size() > 1) return fail("try takes at most one catch variable");
  std::string name;
  std::optional<int64_t> reg;
  if (!groups.empty()) {
    // A single register token rN keeps the caught value in that register; anything else must be a
    // quoted name.
    reg = groups[0].size() == 1 ? parseRegisterName(groups[0][0]) : std::nullopt;
    if (!reg && !expectString(groups[0], name, "the catch variable (a name or a register rN)")) return false;
  }
  // Flags sit at payload offset 0 and the try, catch and finally sizes at 1, 3 and 5, the offsets
  // closeBlock() and instruction() patch.
  putU8(payload, reg ? kTryCatchInRegister : 0);
  putU16(payload, 0);  // try size
  putU16(payload, 0);  // catch size
  putU16(payload, 0);  // finally size
  if (reg)
    putU8(payload, static_cast<uint32_t>(*reg));
  else
    putString(payload, name);
  return true;
}

// Builds the payload for info's operand form; a branch to a label gets a zero placeholder, with
// the label handed back in branchLabel.
bool Assembler::payloadFor(const OpcodeInfo& info, const std::vector<Tokens>& groups,
                           std::vector<uint8_t>& payload, std::string& branchLabel) {
  // True when there are exactly n groups, otherwise fails with the expected and found counts.
  auto count = [&](size_t n) {
    if (groups.size() == n) return true;
    return fail(actionMnemonic(info) + " takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s") +
                ", found " + std::to_string(groups.size()));
  };
  int64_t n = 0, m = 0;
  std::string s, t;
  switch (info.payload) {
    case ActionPayload::None:
    case ActionPayload::Empty:
    case ActionPayload::With:
    case ActionPayload::Opaque:
      // With's body size is appended by instruction() after this returns.
      return count(0);
    case ActionPayload::Frame:
      if (!count(1) || !expectInteger(groups[0], 0, 65535, n, "frame")) return false;
      putU16(payload, static_cast<uint32_t>(n));
      return true;
    case ActionPayload::UrlAndTarget:
      if (!count(2) || !expectString(groups[0], s, "the URL") || !expectString(groups[1], t, "the target"))
        return false;
      putString(payload, s);
      putString(payload, t);
      return true;
    case ActionPayload::Register:
      if (!count(1)) return false;
      // A register may be given as rN or as a plain number 0..255.
      if (std::optional<int64_t> reg = parseRegisterName(groups[0][0]); reg && groups[0].size() == 1)
        n = *reg;
      else if (!expectInteger(groups[0], 0, 255, n, "register"))
        return false;
      putU8(payload, static_cast<uint32_t>(n));
      return true;
    case ActionPayload::ConstantPool:
      // Zero constants are allowed and write a count of 0.
      if (groups.size() > 0xFFFF) return fail("more than 65535 constants");
      putU16(payload, static_cast<uint32_t>(groups.size()));
      for (const Tokens& group : groups) {
        if (!expectString(group, s, "a constant")) return false;
        putString(payload, s);
      }
      return true;
    case ActionPayload::Byte:
    case ActionPayload::Skip:
      if (!count(1) || !expectInteger(groups[0], 0, 255, n, info.payload == ActionPayload::Skip ? "skip count" : "byte"))
        return false;
      putU8(payload, static_cast<uint32_t>(n));
      return true;
    case ActionPayload::UrlFlags:
      return urlFlagsPayload(groups, payload);
    case ActionPayload::FrameAndSkip:
      if (!count(2) || !expectInteger(groups[0], 0, 65535, n, "frame") ||
          !expectInteger(groups[1], 0, 255, m, "skip count"))
        return false;
      putU16(payload, static_cast<uint32_t>(n));
      putU8(payload, static_cast<uint32_t>(m));
      return true;
    case ActionPayload::String:
      if (!count(1) || !expectString(groups[0], s, "a string")) return false;
      putString(payload, s);
      return true;
    case ActionPayload::Push:
      // Each group becomes one typed item in the same record; no operands give an empty payload.
      for (const Tokens& group : groups)
        if (!pushItem(group, payload)) return false;
      return true;
    case ActionPayload::Branch:
      if (!count(1)) return false;
      // An identifier is resolved by finish(); anything else is a literal offset stored in 16-bit
      // two's complement, so -4 becomes FC FF.
      if (groups[0].size() == 1 && groups[0][0].kind == Token::Atom && isIdentifier(groups[0][0].text)) {
        branchLabel = groups[0][0].text;
        putU16(payload, 0);
        return true;
      }
      if (!expectInteger(groups[0], -32768, 32767, n, "branch offset or label")) return false;
      putU16(payload, static_cast<uint32_t>(n) & 0xFFFF);
      return true;
    case ActionPayload::GotoFlags:
      return gotoFlagsPayload(groups, payload);
    case ActionPayload::Function:
    case ActionPayload::Function2:
      return functionPayload(info, groups, payload);
    case ActionPayload::Try:
      return tryPayload(groups, payload);
  }
  return fail("unsupported payload");
}

// A code below kLongActionCode is a single byte and no payload is written; longer codes get the
// byte, a 16-bit payload length and the payload, which thus starts three bytes after the code.
bool Assembler::emitRecord(uint8_t code, const std::vector<uint8_t>& payload) {
  out_.push_back(code);
  if (code < kLongActionCode) return true;
  if (payload.size() > 0xFFFF)
    return fail("payload of " + std::to_string(payload.size()) + " bytes is longer than 65535");
  putU16(out_, static_cast<uint32_t>(payload.size()));
  out_.insert(out_.end(), payload.begin(), payload.end());
  return true;
}

bool Assembler::instruction(const Tokens& tokens, size_t first) {
  const std::string& mnemonic = tokens[first].text;
  const OpcodeInfo* info = opcodeByMnemonic(mnemonic);
  // The mnemonic is tried as written first, then as an A_ name.
  if (!info && mnemonic.rfind("A_", 0) == 0) info = opcodeInfo(opcodeByName(mnemonic));
  if (!info) return fail("unknown instruction '" + mnemonic + "'");
  std::vector<Tokens> groups;
  bool opensBlock = false;
  if (!splitOperands(tokens, first + 1, groups, opensBlock)) return false;
  bool isBlock = info->payload == ActionPayload::Function || info->payload == ActionPayload::Function2 ||
                 info->payload == ActionPayload::With || info->payload == ActionPayload::Try;
  if (isBlock && !opensBlock) return fail(mnemonic + " needs a body: end the line with '{'");
  if (!isBlock && opensBlock) return fail(mnemonic + " takes no body");

  std::vector<uint8_t> payload;
  std::string branchLabel;
  if (!payloadFor(*info, groups, payload, branchLabel)) return false;
  // A with block's payload is only its body size, a zero placeholder for closeBlock().
  if (info->payload == ActionPayload::With) putU16(payload, 0);
  size_t recordStart = out_.size();
  if (!emitRecord(info->code, payload)) return false;
  size_t payloadStart = recordStart + 3;

  // The offset is measured from the end of this record, the start of the next one.
  if (!branchLabel.empty()) fixups_.push_back({payloadStart, out_.size(), branchLabel, line_});
  if (!isBlock) return true;
  // For function and with blocks the size field is the last two bytes just written, and the body
  // starts at the current end of out_.
  OpenBlock block{info->code, BlockPart::Body, out_.size() - 2, out_.size(), 0, recordStart, line_};
  // For a try the flags byte opens the payload and the try size follows it.
  if (info->payload == ActionPayload::Try) {
    block.part = BlockPart::Try;
    block.flagsField = payloadStart;
    block.sizeField = payloadStart + 1;
  }
  blocks_.push_back(block);
  return true;
}

// Runs after the last line: an unclosed block is reported at the line that opened the innermost
// one, then every fixup is filled and A_END appended unless .noend was seen.
bool Assembler::finish() {
  if (!blocks_.empty()) {
    line_ = blocks_.back().line;
    return fail("block opened here is not closed");
  }
  for (const Fixup& fixup : fixups_) {
    line_ = fixup.line;
    auto it = labels_.find(fixup.label);
    if (it == labels_.end()) return fail("undefined label '" + fixup.label + "'");
    // A label at 10 and a branch record ending at 30 give -20; labels may lie before or after the
    // branch.
    int64_t offset = static_cast<int64_t>(it->second) - static_cast<int64_t>(fixup.recordEnd);
    if (offset < -32768 || offset > 32767)
      return fail("label '" + fixup.label + "' is " + std::to_string(offset) +
                  " bytes away, beyond a 16-bit branch");
    patchU16(out_, fixup.field, static_cast<uint32_t>(offset) & 0xFFFF);
  }
  // A_END is added after the fixups, so a label on the last line points at it.
  if (!noEnd_) out_.push_back(A_END);
  return true;
}

}  // namespace

// Feeds each '\n'-separated line with numbers counting from firstLine and stops at the first
// error; on failure out is cut back to its size on entry, so earlier bytes survive and no partial
// output is left.
bool assembleActions(std::string_view text, const std::string& file, int firstLine, int version,
                     std::vector<uint8_t>& out, AsmError& error) {
  size_t startSize = out.size();
  Assembler assembler(file, out, error);
  int lineNumber = firstLine;
  bool ok = true;
  while (ok) {
    size_t newline = text.find('\n');
    // A trailing newline gives one last empty line, which emits nothing, and a '\r' before '\n' is
    // whitespace to the lexer.
    std::string_view line = text.substr(0, newline);
    ok = assembler.line(line, lineNumber++);
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  if (ok) ok = assembler.finish();
  if (!ok) out.resize(startSize);
  return ok;
}

}  // namespace lumora::kit
