/*
 * Holds the spellings both directions of the action text share. Opcode table entries map to
 * lower-case mnemonics and back, byte strings become escaped literals, and integers and floating
 * values are parsed and printed. It also gives the NaN bit patterns that "nan" reads as, and turns
 * flag bit sets into words. Each printer is paired with a parser so printed text reads back to the
 * same value.
 */
#include "tools/action_syntax.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/ascii_text.h"
#include "base/utf8.h"

namespace lumora::kit {

std::string actionMnemonic(const OpcodeInfo& info) {
  return asciiLowered(info.name + 2);  // drop "A_"
}

const OpcodeInfo* opcodeByMnemonic(std::string_view mnemonic) {
  // Linear scan that rebuilds each entry's mnemonic and compares it; the first match in table
  // order wins.
  for (const OpcodeInfo* info = opcodeTableBegin(); info != opcodeTableEnd(); ++info)
    if (actionMnemonic(*info) == mnemonic) return info;
  return nullptr;
}

std::string hexByte(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  // The high nibble comes first: 0x3C gives "3C".
  return {kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string quoteBytes(std::string_view bytes, int version) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (size_t n = c >= 0x80 && version >= 6 ? wellFormedUtf8Length(bytes.substr(i)) : 0) {
      out.append(bytes.substr(i, n));
      i += n - 1;
    } else {
      out += "\\x" + hexByte(c);
    }
  }
  out += '"';
  return out;
}

std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max) {
  bool negative = false;
  // One leading sign is allowed, so "-0x10" gives -16.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // At least one character must follow "0x". "0x" alone stays decimal and fails, because
  // from_chars stops at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // The whole text must be digits of the chosen base; empty text fails.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Magnitudes above 2^62 are rejected before negation, so the int64_t conversion cannot overflow,
  // whatever `min` and `max` allow.
  if (magnitude > (uint64_t(1) << 62)) return std::nullopt;
  int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value < min || value > max) return std::nullopt;
  return value;
}

namespace {
template <typename T>
std::string formatFloating(T value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // to_chars gives the shortest form that reads back. Only a result of bare digits gets ".0": 3
  // becomes "3.0", while "1e+20" is kept as it is.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

template <typename T>
std::optional<T> parseFloating(std::string_view text) {
  // from_chars accepts '-' but not '+', so a leading '+' is stripped here.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range literals are errors rather than a silent infinity or zero.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::string formatFloat(float value) { return formatFloating(value); }
std::string formatDouble(double value) { return formatFloating(value); }
std::optional<float> parseFloat(std::string_view text) { return parseFloating<float>(text); }
std::optional<double> parseDouble(std::string_view text) { return parseFloating<double>(text); }

uint32_t canonicalNanFloatBits() {
  // Reading "nan" through the same parser the assembler uses makes this pattern match what
  // assembling "float nan" yields.
  float value = *parseFloat("nan");
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint64_t canonicalNanDoubleBits() {
  double value = *parseDouble("nan");
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

const FlagWord kFunctionFlagWords[9] = {
    {"this", 0x0001},      {"no_this", 0x0002},  {"arguments", 0x0004},
    {"no_arguments", 0x0008}, {"super", 0x0010}, {"no_super", 0x0020},
    {"root", 0x0040},      {"parent", 0x0080},   {"global", 0x0100},
};

std::string formatFlags(uint32_t flags, const FlagWord* words, size_t count) {
  std::string out;
  uint32_t rest = flags;
  for (size_t i = 0; i < count; ++i) {
    // A word matches only when all its bits are still set. Matched bits are removed from `rest`,
    // so a later word sharing them cannot match again.
    if ((rest & words[i].bits) != words[i].bits || words[i].bits == 0) continue;
    if (!out.empty()) out += '|';
    out += words[i].word;
    rest &= ~words[i].bits;
  }
  // Leftover bits become one hex number, and no flags at all gives "0": 0x201 prints "this|0x200".
  if (rest != 0 || out.empty()) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", rest);
    if (!out.empty()) out += '|';
    out += rest != 0 ? buffer : "0";
  }
  return out;
}

}  // namespace lumora::kit
