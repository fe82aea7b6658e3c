#pragma once
// The byte-code string operations (length, substring, character and code
// conversions) on narrow strings. Version 6 and later count UTF-8
// characters; earlier versions count bytes, or with the multi-byte opcodes
// double-byte characters of the system code page. No walk reads past the end
// of the text, whatever its last lead byte claims.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

size_t scriptLength(std::string_view text, int version, bool multiByte);
// Characters [index, index + count): index clamped to [0, length]; a
// negative count or one past the end means up to the end.
std::string scriptSubstring(std::string_view text, int32_t index, int32_t count, int version, bool multiByte);
uint32_t charToCode(std::string_view text, int version, bool multiByte);
std::string codeToChar(uint32_t code, int version, bool multiByte);

}  // namespace lumora
