/*
 * Handles lenient UTF-8. readUtf8Sequence sizes a sequence by its lead byte and checks its
 * continuation bytes. utf8SequenceUnits turns the result into one or two units, and
 * decodeUtf8Units chains the two over a string. Encoding works one unit at a time. utf8CodePoints
 * and wellFormedUtf8Length are separate readers.
 */
#include "base/utf8.h"

namespace lumora {

namespace {

bool isContinuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

size_t utf8SequenceLength(uint8_t lead) {
  // Stray continuation bytes 0x80-0xBF count as one-byte sequences.
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
}

Utf8Sequence readUtf8Sequence(std::string_view bytes, size_t at) {
  Utf8Sequence s;
  const uint8_t lead = static_cast<uint8_t>(bytes[at]);
  s.length = utf8SequenceLength(lead);
  // Compared against the bytes left, so at + length cannot overflow. For example, lead 0xE2 with
  // two bytes left is cut.
  if (s.length > bytes.size() - at) {
    s.cut = true;
    return s;
  }
  if (s.length == 1) {
    s.valid = true;
    s.code = lead;
    return s;
  }
  // Five- and six-byte sequences stay invalid but keep their length, so the caller skips them
  // whole.
  if (s.length > 4) return s;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For example, E2 82 AC gives 2,
  // then 0x82, then 0x20AC.
  uint32_t code = lead & (0x7Fu >> s.length);
  for (size_t k = 1; k < s.length; ++k) {
    const uint8_t b = static_cast<uint8_t>(bytes[at + k]);
    // The sequence stays invalid with its full length, so the bad byte is skipped along with the
    // rest.
    if (!isContinuation(b)) return s;
    code = code << 6 | (b & 0x3Fu);
  }
  s.valid = true;
  s.code = code;
  return s;
}

size_t utf8SequenceUnits(const Utf8Sequence& sequence, char16_t (&units)[2]) {
  if (!sequence.valid || sequence.cut || sequence.code > 0x10FFFF) {
    units[0] = 0xFFFD;
    return 1;
  }
  if (sequence.code <= 0xFFFF) {
    units[0] = static_cast<char16_t>(sequence.code);
    return 1;
  }
  // For example, U+1F600 leaves 0xF600, which becomes D83D DE00.
  const uint32_t above = sequence.code - 0x10000;
  units[0] = static_cast<char16_t>(0xD800 + (above >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + (above & 0x3FF));
  return 2;
}

std::u16string decodeUtf8Units(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const Utf8Sequence s = readUtf8Sequence(bytes, i);
    // The bytes of a cut sequence are dropped.
    if (s.cut) break;
    char16_t read[2];
    units.append(read, utf8SequenceUnits(s, read));
    i += s.length;
  }
  return units;
}

void appendUtf8Unit(std::string& out, char16_t unit) {
  if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    // A lone surrogate such as 0xD83D becomes ED A0 BD, which decodes back to the same unit.
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
}

std::string encodeUtf8Units(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (char16_t u : units) appendUtf8Unit(out, u);
  return out;
}

std::vector<uint32_t> utf8CodePoints(std::string_view text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence s = readUtf8Sequence(text, i);
    if (s.valid && !s.cut) {
      out.push_back(s.code);
      i += s.length;
    } else {
      // Only the lead byte is emitted, and reading resumes at the next byte.
      out.push_back(static_cast<uint8_t>(text[i]));
      ++i;
    }
  }
  return out;
}

size_t wellFormedUtf8Length(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const uint8_t lead = b(0);
  // Leads 0xC0 and 0xC1 would be overlong, and continuation bytes or 0xF5 and above lead nothing,
  // so both give 0.
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace lumora
