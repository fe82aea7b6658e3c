#pragma once
// The system code page: the character set of strings from movies of version
// 5 and lower, of System.useCodepage text and of URL conversion. It is a
// setting (Windows-1252 unless changed); what the string layer needs from it
// is which bytes start a double-byte character, and the 16-bit units that
// code-page text is kept in.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

constexpr const char* kDefaultSystemCodePage = "WINDOWS-1252";

// Names an iconv character set. Rebuilds the lead-byte table on next use.
void setSystemCodePage(std::string_view name);
const std::string& systemCodePage();

// True when the code page declares b as the first byte of a double-byte
// character (never on single-byte code pages).
bool isLeadByte(uint8_t b);

// False when the code page is unknown to iconv; byte comparisons then fall
// back to plain signed bytes.
bool codePageInfoAvailable();

// Text in the system code page converted to UTF-8 and back. Unconvertible
// input is replaced, never reported as an error: external text must always
// produce some string.
std::string codePageToUtf8(std::string_view bytes);
std::string utf8ToCodePage(std::string_view utf8);

// Code-page text as 16-bit units, as strings of version 5 and lower movies
// keep it: a byte per unit, a double-byte character as lead * 256 + trail.
std::u16string decodeCodePage(std::string_view bytes);
std::string encodeCodePageUnits(const std::u16string& units);

}  // namespace lumora
