#include "script/vm/string_operations.h"

#include <algorithm>

#include "base/code_page.h"
#include "base/utf8.h"
#include "script/vm/script_string.h"

namespace lumora {

namespace {

// Bytes taken by the character starting at text[i], never past the end.
size_t characterSize(std::string_view text, size_t i, int version, bool multiByte) {
  uint8_t b = static_cast<uint8_t>(text[i]);
  size_t n = 1;
  if (version >= 6) {
    n = utf8SequenceLength(b);
  } else if (multiByte && isLeadByte(b)) {
    n = 2;
  }
  return std::min(n, text.size() - i);
}

// Byte offset of character number `index` (or the end).
size_t offsetOf(std::string_view text, size_t index, int version, bool multiByte) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < text.size(); ++k) i += characterSize(text, i, version, multiByte);
  return i;
}

}  // namespace

size_t scriptLength(std::string_view text, int version, bool multiByte) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += characterSize(text, i, version, multiByte)) ++count;
  return count;
}

std::string scriptSubstring(std::string_view text, int32_t index, int32_t count, int version, bool multiByte) {
  const int64_t length = static_cast<int64_t>(scriptLength(text, version, multiByte));
  int64_t start = std::clamp<int64_t>(index, 0, length);
  int64_t end = (count < 0 || start + count > length) ? length : start + count;
  size_t from = offsetOf(text, static_cast<size_t>(start), version, multiByte);
  size_t to = offsetOf(text, static_cast<size_t>(end), version, multiByte);
  return std::string(text.substr(from, to - from));
}

uint32_t charToCode(std::string_view text, int version, bool multiByte) {
  if (text.empty()) return 0;
  const uint8_t b0 = static_cast<uint8_t>(text[0]);
  if (version < 6) {
    if (multiByte && isLeadByte(b0) && text.size() > 1) return b0 * 256u + static_cast<uint8_t>(text[1]);
    return b0;
  }
  // The first unit the first sequence reads as; a cut one is a bad one.
  char16_t units[2];
  utf8SequenceUnits(readUtf8Sequence(text, 0), units);
  return units[0];
}

std::string codeToChar(uint32_t code, int version, bool multiByte) {
  std::string out;
  if (version >= 6) {
    out = encodeUtf8Units(std::u16string(1, static_cast<char16_t>(code & 0xFFFF)));
  } else if (multiByte && (code & 0xFFFF) > 0xFF) {
    out.push_back(static_cast<char>((code >> 8) & 0xFF));
    out.push_back(static_cast<char>(code & 0xFF));
  } else {
    out.push_back(static_cast<char>(code & 0xFF));
  }
  // A zero byte ends a script string: code 0 gives the empty string.
  if (!out.empty() && out[0] == '\0') out.clear();
  return out;
}

}  // namespace lumora
