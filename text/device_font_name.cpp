/*
 * Maps a requested font name to an installed system family in three stages. First, a
 * case-insensitive alias lookup may replace the whole request. Next, each comma-separated entry of
 * the resulting name is trimmed of spaces, cut to 31 bytes and checked with the service. Last, a
 * fallback is chosen from the language and the movie version. The service is only asked which
 * families are installed; no face is opened here.
 */
#include "base/ascii_text.h"
#include "text/device_fonts.h"
#include "text/font_character.h"

namespace lumora {

namespace {

// Longer entries are cut before the lookup, so a 40-byte family name is tried as its first 31
// bytes.
constexpr size_t kMaxFamilyBytes = 31;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

const char* const kGothic = "MS UI Gothic";
const char* const kPGothic = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// Returns kGothic when the service reports it installed; otherwise it returns kPGothic without
// checking that one.
std::string japaneseGothic(DeviceFontService& fonts) {
  return fonts.installed(kGothic) ? kGothic : kPGothic;
}

// The alias table; the Japanese names in UTF-8 and in Shift-JIS.
struct Alias {
  const char* name;
  const char* family;  // null: the Japanese gothic of the machine
};
const Alias kAliases[] = {
    {"_sans", "Arial"},
    {"_serif", "Times New Roman"},
    {"_typewriter", "Courier New"},
    {"_\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", nullptr},
    {"_\x83\x53\x83\x56\x83\x62\x83\x4E", nullptr},
    {"_\xE7\xAD\x89\xE5\xB9\x85", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
    {"_\x93\x99\x95\x9D", "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"},
    {"_\xE6\x98\x8E\xE6\x9C\x9D", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D"},
    {"_\x96\xBE\x92\xA9", "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D"},
};

}  // namespace

std::string deviceFontName(DeviceFontService& fonts, std::string_view requested, uint8_t language,
                           int movieVersion) {
  std::string name(requested);
  for (const Alias& a : kAliases) {
    // The untrimmed request is compared, so "_sans" matches its alias but " _sans" does not; the
    // first matching alias wins.
    if (equalsIgnoringCase(requested, a.name)) {
      name = a.family ? a.family : japaneseGothic(fonts);
      break;
    }
  }
  std::string_view list = name;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view entry = trimmed(list.substr(0, comma));
    if (entry.size() > kMaxFamilyBytes) entry = entry.substr(0, kMaxFamilyBytes);
    if (!entry.empty() && fonts.installed(entry)) return std::string(entry);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // Before version 6 the language only separates Japanese from everything else. From version 6
  // each known language has its own family. An unknown language code returns the request
  // unchanged, even though none of its entries was found installed.
  if (movieVersion < 6) return language == kLanguageJapanese ? japaneseGothic(fonts) : "Times New Roman";
  switch (language) {
    case kLanguageLatin: return "Times New Roman";
    case kLanguageJapanese: return japaneseGothic(fonts);
    case kLanguageKorean: return "Batang";
    case kLanguageSimplifiedChinese:
    case kLanguageTraditionalChinese: return kGothic;
    default: return std::string(requested);
  }
}

}  // namespace lumora
