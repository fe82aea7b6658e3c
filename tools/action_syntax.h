#pragma once
// Spelling shared by the action assembler and disassembler: mnemonics, string
// literals, numbers and the named flag words. Keeping both directions here is
// what makes disassembled text assemble back to the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/vm/opcodes/opcode_table.h"

namespace lumora::kit {

// "push" for A_PUSH: the table name in lower case without its prefix.
std::string actionMnemonic(const OpcodeInfo& info);

// The table entry of a mnemonic, or null.
const OpcodeInfo* opcodeByMnemonic(std::string_view mnemonic);

// A double-quoted literal of raw bytes. Printable ASCII stands as it is;
// \" \\ \n \r \t and \xHH escape the rest. From version 6 on, well-formed
// UTF-8 sequences are kept as they are so the text stays readable.
std::string quoteBytes(std::string_view bytes, int version);

// Integer literal: decimal with optional sign, or 0x hex. Fails outside
// [min, max].
std::optional<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max);

// Shortest text that reads back as the same value; ".0" is added to whole
// numbers so they read as floating point. Not for NaN.
std::string formatFloat(float value);
std::string formatDouble(double value);
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);
// Bit pattern that "nan" reads as; other NaNs are written by their bits.
uint32_t canonicalNanFloatBits();
uint64_t canonicalNanDoubleBits();

// A named bit or bit group of a flags field.
struct FlagWord {
  const char* word;
  uint32_t bits;
};

// A_DEFINE_FUNCTION2 flags, in bit order.
extern const FlagWord kFunctionFlagWords[9];

// "this|arguments|0x400": names for known bits, one hex number for the rest,
// "0" for none.
std::string formatFlags(uint32_t flags, const FlagWord* words, size_t count);

std::string hexByte(uint8_t byte);

}  // namespace lumora::kit
