/*
 * Turns the text of the administrator file into AdministratorSettings by scanning every byte
 * position for any of the eight key names, matched without regard to case, and handing the text
 * after the name to a per-key reader. readAdministratorFile finds the file through
 * administratorFilePath, reads it in 4,096-byte blocks and passes it to parseAdministratorFile; a
 * file that cannot be opened yields the defaults.
 */
#include "net/administrator_file.h"

#include <cstdio>
#include <cstdlib>

#include "base/ascii_text.h"

namespace lumora {
namespace {

enum class KeyType { Boolean, Integer, Text };

struct Key {
  const char* name;
  KeyType type;
};

// In the order they are tested at each position.
constexpr Key kKeys[] = {
    {"AVHardwareDisable", KeyType::Boolean},  {"LocalFileReadDisable", KeyType::Boolean},
    {"AutoUpdateDisable", KeyType::Boolean},  {"AutoUpdateInterval", KeyType::Integer},
    {"AutoUpdateVersionUrl", KeyType::Text},  {"LocalStorageLimit", KeyType::Integer},
    {"LegacyDomainMatching", KeyType::Integer}, {"WindowlessDisable", KeyType::Boolean},
};

// Only a case-sensitive prefix counts: "1", "true..." or "yes..." give true, so "True" or "on"
// give false and still overwrite an earlier true.
bool readBoolean(std::string_view v) {
  return v.substr(0, 1) == "1" || v.substr(0, 4) == "true" || v.substr(0, 3) == "yes";
}

bool readInteger(std::string_view v, int& out) {
  size_t i = 0;
  const bool negative = !v.empty() && v[0] == '-';
  if (negative) ++i;
  long long value = 0;
  size_t digits = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
    // Digits after the value reaches 1000000000 are counted but not added, so a long run of digits
    // still counts as a number.
    if (value < 1000000000) value = value * 10 + (v[i] - '0');
  }
  if (digits == 0) return false;
  out = int(negative ? -value : value);
  return true;
}

// The case numbers are the indexes into kKeys. Integer keys keep their earlier value when the text
// has no digits or falls outside the range checked here, so LocalStorageLimit=9 leaves it
// unchanged.
void apply(AdministratorSettings& s, size_t key, std::string_view value) {
  int n = 0;
  switch (key) {
    case 0: s.avHardwareDisable = readBoolean(value); return;
    case 1: s.localFileReadDisable = readBoolean(value); return;
    case 2: s.autoUpdateDisable = readBoolean(value); return;
    case 3: if (readInteger(value, n)) s.autoUpdateInterval = n; return;
    case 4: s.autoUpdateVersionUrl = std::string(value.substr(0, value.find_first_of("\r\n"))); return;
    case 5: if (readInteger(value, n) && n >= 0 && n <= 5) s.localStorageLimit = n; return;
    case 6: if (readInteger(value, n) && (n == 0 || n == 1)) s.legacyDomainMatching = n; return;
    case 7: s.windowlessDisable = readBoolean(value); return;
    default: return;
  }
}

}  // namespace

AdministratorSettings parseAdministratorFile(std::string_view text) {
  AdministratorSettings settings;
  for (size_t i = 0; i < text.size(); ++i) {
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      const std::string_view name = kKeys[k].name;
      if (!startsWithIgnoringCase(text.substr(i), name)) continue;
      size_t v = i + name.size();
      while (v < text.size() && (text[v] == ' ' || text[v] == '=')) ++v;
      apply(settings, k, text.substr(v));
      // Together with the loop's ++i this resumes right after the name; the value text is scanned
      // again, so a key name inside a value also counts.
      i += name.size() - 1;
      break;
    }
  }
  return settings;
}

std::string administratorFilePath() {
  const char* folder = std::getenv("LUMORA_SYSCONFDIR");
  return std::string(folder && *folder ? folder : "/etc/lumora") + "/mms.cfg";
}

AdministratorSettings readAdministratorFile(size_t maxBytes) {
  std::FILE* file = std::fopen(administratorFilePath().c_str(), "rb");
  if (!file) return {};
  std::string text;
  char block[4096];
  size_t n;
  while (text.size() < maxBytes && (n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
  std::fclose(file);
  return parseAdministratorFile(text);
}

}  // namespace lumora
