#pragma once
// UTF-8 in one place: 16-bit units to UTF-8 and back, with the rule for
// sequences that are not valid.
//
// Encoding: each 16-bit unit is encoded by itself in one to three bytes.
// Surrogates are not paired, so any units come back unchanged through
// decodeUtf8Units, and the byte-code string operations, which count the
// UTF-8 sequences of a string's narrow form, count the same characters as
// String.length counts units.
//
// Decoding follows the player's lenient rules: the length of a sequence is
// taken from its first byte alone (utf8SequenceLength); a byte below 0xC0
// that starts a sequence stands for itself; a sequence whose continuation
// bytes are not all 0x80-0xBF, and any of five or six bytes, becomes U+FFFD
// and is skipped whole; a sequence cut off by the end of the text ends it.
// Overlong forms are not refused.
//
// A valid four-byte sequence becomes its UTF-16 surrogate pair (U+FFFD only
// above U+10FFFF). Text fields read it so, and script strings used to read
// it as U+FFFD; the pair was kept because it loses no character: a script
// of a version 6 or 7 movie sees the same units in a string literal, in a
// text field's text and in String.fromCharCode of the pair (so they compare
// equal), length and charCodeAt count the pair as two units like any other
// 16-bit text, and the character goes out again unchanged where the units
// are written back as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Bytes of the UTF-8 sequence a byte starts, by its value alone: one for
// 0x00-0xBF, two for 0xC0-0xDF, three for 0xE0-0xEF, four for 0xF0-0xF7,
// five for 0xF8-0xFB, six for 0xFC-0xFF.
size_t utf8SequenceLength(uint8_t lead);

// The sequence that starts at bytes[at] (at < bytes.size()).
struct Utf8Sequence {
  size_t length = 1;  // bytes it takes by its first byte; may run past the end
  bool cut = false;   // the text ends inside it
  bool valid = false; // one to four bytes, all there, continuations 0x80-0xBF
  uint32_t code = 0;  // the code point when valid
};
Utf8Sequence readUtf8Sequence(std::string_view bytes, size_t at);

// The 16-bit units a whole (not cut) sequence reads as: one, or the
// surrogate pair of a code point above U+FFFF. Returns how many.
size_t utf8SequenceUnits(const Utf8Sequence& sequence, char16_t (&units)[2]);

// Version 6 and later movie text (and any UTF-8 text handed to scripts) as
// 16-bit units.
std::u16string decodeUtf8Units(std::string_view bytes);

void appendUtf8Unit(std::string& out, char16_t unit);
std::string encodeUtf8Units(std::u16string_view units);

// The code points of UTF-8 text that is not movie text (assembler sources,
// input scripts): a byte that starts no whole one- to four-byte sequence
// with good continuation bytes stands for itself.
std::vector<uint32_t> utf8CodePoints(std::string_view text);

// The length of the strictly well-formed UTF-8 sequence (no overlong forms,
// no surrogates, nothing above U+10FFFF) at the start of `bytes`, or 0 when
// there is none: what the disassembler may print as it stands.
size_t wellFormedUtf8Length(std::string_view bytes);

}  // namespace lumora
