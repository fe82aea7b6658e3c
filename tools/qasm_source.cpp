/*
 * Turns .qasm text into statements and parses the values inside them. The constructor splits the
 * text into lines. statements strips comments with codeOf and splits each line into tokens with
 * tokenize. For a line ending in "{" it finds the matching "}" by counting nested openers and
 * closers, and records the inside only as a line range. QasmArgs then hands one statement's tokens
 * to a handler piece by piece, marking each positional and option as used so that finish can
 * reject leftovers. Every error is thrown as a QasmFailure carrying the source line.
 */
#include "tools/qasm_source.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lumora::kit {

namespace {

// '\n' is absent here because lines are already split; parseHex checks it separately.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without its comment, trimmed.
std::string_view codeOf(std::string_view line) {
  // A ';' inside quotes does not start a comment, and a backslash inside quotes skips the next
  // character so \" does not end the string. For example, `text "a;b" ; note` gives `text "a;b"`.
  bool quoted = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ';') {
      end = i;
      break;
    }
  }
  std::string_view code = line.substr(0, end);
  while (!code.empty() && isSpace(code.front())) code.remove_prefix(1);
  while (!code.empty() && isSpace(code.back())) code.remove_suffix(1);
  return code;
}

// Returns -1 for a non-hex character so that callers can reject it.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting at text[i] == '"'; i ends after the quote.
std::string unquote(std::string_view text, size_t& i, int line) {
  std::string out;
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as an unclosed string.
    if (++i >= text.size()) break;
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case 'x': {
        // Both digits are required. "\x41" gives 4*16+1 = 65, while "\x4" at the end throws.
        int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) throw QasmFailure{line, "bad \\x escape in string"};
        out += static_cast<char>(hi * 16 + lo);
        // Moves i onto the second digit; the loop's ++i then steps past it.
        i += 2;
        break;
      }
      default: out += text[i]; break;
    }
  }
  throw QasmFailure{line, "string is not closed"};
}

// Each token is a quoted string, a bare word, or key=value where the value may be quoted. Every
// token must be followed by whitespace or the end of the line, so `a"b"` and `x="1"y` both throw.
std::vector<QasmToken> tokenize(std::string_view code, int line) {
  std::vector<QasmToken> tokens;
  size_t i = 0;
  while (i < code.size()) {
    if (isSpace(code[i])) {
      ++i;
      continue;
    }
    QasmToken token;
    if (code[i] == '"') {
      token.value = unquote(code, i, line);
      token.quoted = true;
    } else {
      size_t start = i;
      while (i < code.size() && !isSpace(code[i]) && code[i] != '"' && code[i] != '=') ++i;
      std::string word(code.substr(start, i - start));
      // Only the first '=' splits a word, and the value runs to the next whitespace, so `a=b=c`
      // has key "a" and value "b=c".
      if (i < code.size() && code[i] == '=') {
        token.key = word;
        ++i;
        if (i < code.size() && code[i] == '"') {
          token.value = unquote(code, i, line);
          token.quoted = true;
        } else {
          size_t valueStart = i;
          while (i < code.size() && !isSpace(code[i])) ++i;
          token.value = std::string(code.substr(valueStart, i - valueStart));
        }
        // "=5" has an empty key and is rejected, while `key=` gives an empty, unquoted value.
        if (token.key.empty()) throw QasmFailure{line, "option without a name"};
      } else {
        token.value = word;
      }
    }
    if (i < code.size() && !isSpace(code[i]))
      throw QasmFailure{line, "missing space after \"" + token.value + "\""};
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Judged only by the first or last character of trimmed code, so a line such as `} else` counts as
// a closer.
bool opensBlock(std::string_view code) { return !code.empty() && code.back() == '{'; }
bool closesBlock(std::string_view code) { return !code.empty() && code.front() == '}'; }

}  // namespace

// Splits on '\n' only; a '\r' stays at the line end and codeOf trims it as whitespace. The <=
// makes text ending in '\n' yield a final empty line, and empty text yields one empty line.
QasmSource::QasmSource(std::string_view text, int firstLine) : firstLine_(firstLine) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Every line gets a trailing newline, the last included; an empty range gives "".
std::string QasmSource::text(size_t begin, size_t end) const {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    out += lines_[i];
    out += '\n';
  }
  return out;
}

// Block contents are not parsed here; only their range is recorded and the scan resumes after the
// closing line. Nested statements are reached by calling this again on [blockBegin, blockEnd).
std::vector<QasmStatement> QasmSource::statements(size_t begin, size_t end) const {
  std::vector<QasmStatement> out;
  for (size_t i = begin; i < end; ++i) {
    std::string_view code = codeOf(lines_[i]);
    if (code.empty()) continue;
    int line = lineNumber(i);
    // The matching closer of each block is skipped below, so a "}" reached here has no opener in
    // this range.
    if (closesBlock(code)) throw QasmFailure{line, "\"}\" without an open block"};
    QasmStatement statement;
    statement.line = line;
    statement.tokens = tokenize(code, line);
    // Non-empty trimmed code starts with a non-space, so tokenize yields at least one token or
    // throws, and back() has an element.
    const QasmToken& last = statement.tokens.back();
    // Only a separate, unquoted "{" word opens a block.
    if (last.key.empty() && !last.quoted && last.value == "{") {
      statement.tokens.pop_back();
      if (statement.tokens.empty()) throw QasmFailure{line, "block without a statement"};
      statement.hasBlock = true;
      statement.blockBegin = i + 1;
      // With lines `a {`, `b {`, `}`, `}`, the inner opener raises depth to 2, the first closer
      // lowers it to 1, and the second reaches 0 and ends a's block.
      int depth = 1;
      size_t j = i + 1;
      for (; j < end; ++j) {
        std::string_view inner = codeOf(lines_[j]);
        // The closer is tested before the opener, so a line like `} x {` inside a block leaves
        // depth unchanged.
        if (closesBlock(inner) && --depth == 0) break;
        if (opensBlock(inner)) ++depth;
      }
      if (j >= end) throw QasmFailure{line, "block is not closed with \"}\""};
      statement.blockEnd = j;
      // Jumps to the closing line; the loop's ++i resumes after it.
      i = j;
    }
    out.push_back(std::move(statement));
  }
  return out;
}

QasmArgs::QasmArgs(const QasmStatement& statement) : line_(statement.line) {
  // The first token must be a bare, unquoted word naming the statement. The others are sorted into
  // positionals and options, each with a parallel used flag.
  if (!statement.tokens.front().key.empty() || statement.tokens.front().quoted)
    fail("a statement starts with its name");
  name_ = statement.tokens.front().value;
  for (size_t i = 1; i < statement.tokens.size(); ++i) {
    const QasmToken& t = statement.tokens[i];
    if (t.key.empty()) {
      positional_.push_back(t);
      used_.push_back(false);
    } else {
      for (const QasmToken& o : options_)
        if (o.key == t.key) fail("option " + t.key + " given twice");
      options_.push_back(t);
      optionUsed_.push_back(false);
    }
  }
}

// Skips positionals already taken by flag, so flag and next mix in any order: with `move 5` and
// flag("move") called first, next returns "5".
const QasmToken& QasmArgs::next(const char* what) {
  while (nextPositional_ < positional_.size() && used_[nextPositional_]) ++nextPositional_;
  if (nextPositional_ >= positional_.size()) fail(std::string("missing ") + what);
  used_[nextPositional_] = true;
  return positional_[nextPositional_++];
}

bool QasmArgs::flag(const char* word) {
  // Searches every unused positional, not only the next one. Quoted words never match, and only
  // the first match is consumed.
  for (size_t i = 0; i < positional_.size(); ++i) {
    if (!used_[i] && !positional_[i].quoted && positional_[i].value == word) {
      used_[i] = true;
      return true;
    }
  }
  return false;
}

// Duplicate keys are refused at construction, so the first match is the only one. Asking for an
// option marks it used even if the value is then ignored.
std::optional<QasmToken> QasmArgs::option(const char* key) {
  for (size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].key == key) {
      optionUsed_[i] = true;
      return options_[i];
    }
  }
  return std::nullopt;
}

// The first unused positional or option found throws.
void QasmArgs::finish() {
  for (size_t i = 0; i < positional_.size(); ++i)
    if (!used_[i]) fail("unexpected \"" + positional_[i].value + "\"");
  for (size_t i = 0; i < options_.size(); ++i)
    if (!optionUsed_[i]) fail("unknown option " + options_[i].key + " for " + name_);
}

void QasmArgs::fail(const std::string& reason) const { throw QasmFailure{line_, reason}; }

// Base 0 accepts decimal, 0x hex and leading-0 octal, so "010" is 8. "12px" fails because end
// stops at 'p', and errno catches overflow.
int64_t parseInteger(const QasmToken& token, int line, int64_t min, int64_t max) {
  const std::string& s = token.value;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 0);
  // An empty string leaves end at the terminator, which would pass the end test, so it is checked
  // separately.
  if (s.empty() || token.quoted || *end != '\0' || errno)
    throw QasmFailure{line, "expected a number, got \"" + s + "\""};
  if (v < min || v > max)
    throw QasmFailure{line, s + " is out of range " + std::to_string(min) + ".." + std::to_string(max)};
  return v;
}

int32_t parseTwips(const std::string& text, int line) {
  // "px" needs at least one character before it, and pixels are multiplied by 20: "3px" gives 60
  // twips. The pixel bound of 2^25 keeps the product under 2^31.
  bool pixels = text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0;
  std::string digits = pixels ? text.substr(0, text.size() - 2) : text;
  QasmToken token{"", digits, false};
  int64_t limit = pixels ? (1 << 25) : (1 << 30);
  int64_t v = parseInteger(token, line, -limit, limit);
  return static_cast<int32_t>(pixels ? v * 20 : v);
}

Fixed parseFixed(const std::string& text, int line) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(v))
    throw QasmFailure{line, "expected a decimal number, got \"" + text + "\""};
  // Rounds to the nearest 1/65536, so 1.5 gives 98304 and -0.25 gives -16384.
  double scaled = std::round(v * 65536.0);
  if (scaled < -2147483648.0 || scaled > 2147483647.0)
    throw QasmFailure{line, text + " does not fit 16.16 fixed point"};
  return static_cast<Fixed>(scaled);
}

Rgba parseColor(const std::string& text, int line) {
  std::string_view hex(text);
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8)
    throw QasmFailure{line, "expected a color #RRGGBB or #RRGGBBAA, got \"" + text + "\""};
  // Alpha defaults to 255 when only six digits are given: "#FF8000" gives 255,128,0,255.
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size(); i += 2) {
    // The length is 6 or 8, so hex[i + 1] is always in range.
    int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) throw QasmFailure{line, "bad hex digit in color \"" + text + "\""};
    bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Always returns at least one part. Empty input gives one empty string, and "a,,b" gives "a", "",
// "b".
std::vector<std::string> splitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Whitespace, newlines included, may separate bytes but not split a pair. "0A 1b" gives 0x0A,0x1B,
// while "0 A" throws.
std::vector<uint8_t> parseHex(const std::string& text, int line) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    if (isSpace(c) || c == '\n') {
      if (high >= 0) throw QasmFailure{line, "hex bytes must be pairs of digits"};
      continue;
    }
    int d = hexDigit(c);
    if (d < 0) throw QasmFailure{line, std::string("bad hex digit '") + c + "'"};
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) throw QasmFailure{line, "hex bytes must be pairs of digits"};
  return out;
}

}  // namespace lumora::kit
