#include "script/lib/global_functions.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "base/code_page.h"
#include "base/utf8.h"
#include "script/vm/conversions.h"
#include "script/lib/external_text.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isAsciiAlphanumeric(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// 0-35 for 0-9, a-z, A-Z; 99 for anything else.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

int hexValue(char c) {
  int d = digitValue(c);
  return d < 16 ? d : -1;
}

// Where the text continues after leading blanks and one optional sign.
size_t afterBlanksAndSign(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i;
}

// Blanks, an optional sign, then the longest run of digits below the radix,
// accumulated in double precision. NaN for a radix outside 2-36 or without
// a digit.
double readInRadix(std::string_view text, int32_t radix) {
  if (radix < 2 || radix > 36) return kNaN;
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  bool anyDigit = false;
  for (; i < text.size() && digitValue(text[i]) < radix; ++i) {
    value = value * radix + digitValue(text[i]);
    anyDigit = true;
  }
  if (!anyDigit) return kNaN;
  return negative ? -value : value;
}

double parseIntText(std::string_view text, std::optional<int32_t> radix) {
  // 1. The hexadecimal prefix may follow blanks and a sign, but the digits
  //    are read after the first two characters of the whole text, so a
  //    prefix behind anything reads as 0 or NaN.
  const size_t start = afterBlanksAndSign(text);
  const bool prefixed = text.size() >= start + 2 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X');
  // 2. An explicit radix keeps the prefix rule.
  if (radix) return readInRadix(prefixed ? text.substr(2) : text, *radix);
  // 3. Otherwise the prefix means base 16, a zero followed only by octal
  //    digits base 8, and anything else base 10.
  if (prefixed) return readInRadix(text.substr(2), 16);
  const bool octal = start < text.size() && text[start] == '0' &&
                     text.find_first_not_of("01234567", start + 1) == std::string_view::npos;
  return readInRadix(text, octal ? 8 : 10);
}

double parseFloatText(std::string_view text) {
  double value = 0;
  return parseDecimalText(text, true, value) ? value : kNaN;
}

ScriptValue escapeValue(ScriptRuntime& rt, const std::string& text) {
  const bool codePage = rt.version() >= 6 && systemUsesCodepage(rt);
  return ScriptValue::string(ScriptString::ascii(escapeBytes(codePage ? utf8ToCodePage(text) : text), rt.version()));
}

ScriptValue unescapeValue(ScriptRuntime& rt, const std::string& text) {
  const int version = rt.version();
  const bool codePage = version >= 6 && systemUsesCodepage(rt);
  std::string bytes = unescapeBytes(text, version >= 6 && !codePage);
  return ScriptValue::string(ScriptString::make(codePage ? codePageToUtf8(bytes) : bytes, version));
}

}  // namespace

std::string escapeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (isAsciiAlphanumeric(b)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::string unescapeBytes(std::string_view text, bool keepUtf8Sequences) {
  std::string out;
  size_t i = 0;
  // Anything cut off by the end of the text (a sequence, an escape) ends
  // the decoding.
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (keepUtf8Sequences && b >= 0xC0) {
      size_t n = utf8SequenceLength(b);
      if (n > text.size() - i) break;
      out.append(text.substr(i, n));
      i += n;
    } else if (b == '%') {
      if (i + 1 >= text.size()) break;
      int high = hexValue(text[i + 1]);
      if (high < 0) {  // dropped with the character after it
        i += 2;
        continue;
      }
      if (i + 2 >= text.size()) break;
      int low = hexValue(text[i + 2]);
      if (low >= 0) out.push_back(static_cast<char>(high * 16 + low));
      i += 3;
    } else {
      out.push_back(b == '+' ? ' ' : text[i]);
      ++i;
    }
  }
  // A zero byte ends a script string.
  if (size_t zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
  return out;
}

void globalFunctions(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  if (call.args.empty()) return;
  std::string text = toText(rt, call.args[0]);
  switch (call.method) {
    case 0: call.result = escapeValue(rt, text); return;
    case 1: call.result = unescapeValue(rt, text); return;
    case 2: {
      std::optional<int32_t> radix;
      if (hasArgument(call, 1)) radix = toInteger(rt, call.args[1]);
      call.result = ScriptValue::number(parseIntText(text, radix));
      return;
    }
    case 3: call.result = ScriptValue::number(parseFloatText(text)); return;
    // The same line as the trace opcode gives, wherever trace output goes.
    case 4: rt.host().trace(text); return;
    default: return;  // numbers this class does not have
  }
}

}  // namespace lumora
