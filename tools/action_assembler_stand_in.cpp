/*
 * Converts action lists between bytes and hex text. Assembly drops each line's ';' comment,
 * appends the bytes parseHex reads from the rest, and turns a thrown QasmFailure into `error`.
 * Disassembly prints one record per line, using the record-length rule in the loop below, and
 * stops at a zero byte.
 */
#include "tools/action_assembler_stand_in.h"

#include <cstdio>

#include "tools/qasm_source.h"

namespace lumora::kit {

bool assembleActionsStandIn(std::string_view text, const std::string& file, int firstLine,
                            int version, std::vector<uint8_t>& out, AsmError& error) {
  QasmSource source(text, firstLine);
  try {
    for (size_t i = 0; i < source.lineCount(); ++i) {
      std::string line = source.text(i, i + 1);
      size_t comment = line.find(';');
      // Everything from the first ';' on is a comment, so the line's hex bytes must come before
      // it.
      if (comment != std::string::npos) line.resize(comment);
      std::vector<uint8_t> bytes = parseHex(line, source.lineNumber(i));
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  } catch (const QasmFailure& failure) {
    error = AsmError{file, failure.line, failure.reason};
    return false;
  }
  // The terminating zero byte is appended only after every line has parsed.
  out.push_back(0);
  return true;
}

std::string disassembleActionsStandIn(const uint8_t* data, size_t size, int version, int indent,
                                      size_t& consumed) {
  std::string out;
  size_t pos = 0;
  while (pos < size && data[pos] != 0) {
    size_t length = 1;
    // Codes from 0x80 carry a little-endian 16-bit length after them: bytes 96 05 00 give a record
    // of 3+5 = 8 bytes. A code below 0x80 is one byte. A header cut short by the buffer end takes
    // the rest of the buffer.
    if (data[pos] >= 0x80) length = pos + 3 <= size ? 3 + (data[pos + 1] | data[pos + 2] << 8) : size - pos;
    if (pos + length > size) length = size - pos;
    out.append(indent, ' ');
    for (size_t i = 0; i < length; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", data[pos + i]);
      out += hex;
    }
    out += '\n';
    pos += length;
  }
  // The zero byte that stopped the loop counts as consumed; running off the end consumes exactly
  // `size`.
  consumed = pos < size ? pos + 1 : pos;
  return out;
}

}  // namespace lumora::kit
