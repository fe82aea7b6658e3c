#pragma once
// ASCII-only case folding for protocol prefixes and names in movies ("file://",
// host-command prefixes): locale rules must never change how a URL is read.
#include <string_view>

namespace lumora {

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
  }
  return true;
}

}  // namespace lumora
