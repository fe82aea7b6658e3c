/*
 * Test helpers: hexBytes reads spaced hex text into bytes, toHex prints bytes as uppercase pairs,
 * and assembleHex runs the assembler and returns either the output's hex or its error line and
 * reason.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/action_assembler.h"

namespace lumora::kit::test {

// "96 09 00" -> bytes.
inline std::vector<uint8_t> hexBytes(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Holds a pair's first nibble until the second digit arrives; an odd trailing digit is dropped.
  int pending = -1;
  for (char c : hex) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    // Any other character, such as a space, is skipped.
    if (v < 0) continue;
    if (pending < 0) {
      pending = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(pending << 4 | v));
      pending = -1;
    }
  }
  return bytes;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    // Spaces go only between pairs, so {0x96, 0x09} prints "96 09".
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Assembles `source` and returns its bytes as hex, or "error: line N: reason".
inline std::string assembleHex(std::string_view source, int version = 7) {
  std::vector<uint8_t> out;
  AsmError error;
  if (!assembleActions(source, "test.qasm", 1, version, out, error))
    return "error: line " + std::to_string(error.line) + ": " + error.reason;
  return toHex(out);
}

}  // namespace lumora::kit::test
