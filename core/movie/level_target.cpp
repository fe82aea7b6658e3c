/*
 * Parses level target strings by matching the prefix first. In strict form, strictNumber() must
 * then accept the whole rest, and the sign and leading digits are read into the level.
 */
#include "core/movie/level_target.h"

#include "base/ascii_text.h"

namespace lumora {

namespace {

bool hasPrefix(std::string_view text, std::string_view prefix, bool exact) {
  return exact ? text.starts_with(prefix) : startsWithIgnoringCase(text, prefix);
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Optional "-", digits with at most one ".", at most one trailing "/".
bool strictNumber(std::string_view rest) {
  size_t i = 0;
  if (i < rest.size() && rest[i] == '-') ++i;
  bool dot = false, digits = false;
  for (; i < rest.size(); ++i) {
    if (isDigit(rest[i])) {
      digits = true;
    } else if (rest[i] == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (i < rest.size() && rest[i] == '/') ++i;
  // For example "-3.5/" passes, while "-" (no digit) and "1.2.3" (stops at the second dot) fail.
  return digits && i == rest.size();
}

}  // namespace

bool parseLevelTarget(std::string_view text, int version, bool strict, int32_t* level) {
  const bool exact = version >= 7;
  std::string_view rest;
  if (hasPrefix(text, "_level", exact)) {
    rest = text.substr(6);
  } else if (hasPrefix(text, "_lumora", exact)) {
    rest = text.substr(7);
  } else {
    return false;
  }
  if (strict && !strictNumber(rest)) return false;
  size_t i = 0;
  const bool negative = i < rest.size() && rest[i] == '-';
  if (negative) ++i;
  // Loose form still needs a digit after the optional sign: "_level" or "_level-x" is refused,
  // while "_level12abc" gives 12.
  if (i >= rest.size() || !isDigit(rest[i])) return false;
  int64_t value = 0;
  for (; i < rest.size() && isDigit(rest[i]); ++i) {
    value = value * 10 + (rest[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // saturates; such a level is refused later
  }
  // level may be null when only the form is being tested.
  if (level) *level = int32_t(negative ? -value : value);
  return true;
}

}  // namespace lumora
