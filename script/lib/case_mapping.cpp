/*
 * Maps single UTF-16 units to upper or lower case. Units below 128 read a table built at compile
 * time, and others binary-search the pairs from case_tables. The string forms map each unit on its
 * own, so a string's length never changes.
 */
#include "script/lib/case_mapping.h"

#include <algorithm>
#include <array>

#include "base/ascii_text.h"
#include "script/lib/case_tables.h"

namespace lumora {
namespace {

using case_tables::CasePair;

// Most text is ASCII: one lookup each, no search.
template <bool toUpper>
constexpr std::array<char16_t, 128> asciiTable() {
  std::array<char16_t, 128> table{};
  // Filled at compile time, so for example entry 97 ('a') of kAsciiUpper holds 65 ('A').
  for (char16_t c = 0; c < 128; ++c) table[c] = toUpper ? asciiUpper(c) : asciiLower(c);
  return table;
}

constexpr auto kAsciiUpper = asciiTable<true>();
constexpr auto kAsciiLower = asciiTable<false>();

char16_t lookUp(std::span<const CasePair> pairs, char16_t unit) {
  // lower_bound needs the pairs sorted by from, and a unit absent from them comes back unchanged.
  auto it = std::lower_bound(pairs.begin(), pairs.end(), unit,
                             [](const CasePair& p, char16_t u) { return p.from < u; });
  return it != pairs.end() && it->from == unit ? static_cast<char16_t>(it->to) : unit;
}

}  // namespace

char16_t upperCaseUnit(char16_t unit) {
  return unit < 128 ? kAsciiUpper[unit] : lookUp(case_tables::toUpperPairs(), unit);
}

char16_t lowerCaseUnit(char16_t unit) {
  return unit < 128 ? kAsciiLower[unit] : lookUp(case_tables::toLowerPairs(), unit);
}

std::u16string upperCased(std::u16string units) {
  for (char16_t& u : units) u = upperCaseUnit(u);
  return units;
}

std::u16string lowerCased(std::u16string units) {
  for (char16_t& u : units) u = lowerCaseUnit(u);
  return units;
}

}  // namespace lumora
