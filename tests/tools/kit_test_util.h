#pragma once
// Helpers shared by the movie kit tests.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/qasm_assembler.h"

namespace lumora::kit::test {

// "01 0A ff" -> bytes; spaces and newlines are ignored.
inline std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (!isspace(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

// Assembles `text` (file name "test.qasm" in the fixtures folder), failing
// the test with the assembler's message when it is rejected.
inline std::vector<uint8_t> assembleOrFail(const std::string& text,
                                           const std::string& file = LUMORA_SOURCE_DIR "/tests/fixtures/test.qasm") {
  std::vector<uint8_t> movie;
  AsmError error;
  bool ok = assembleMovie(text, file, movie, error);
  EXPECT_TRUE(ok) << error.file << ":" << error.line << ": " << error.reason;
  return movie;
}

}  // namespace lumora::kit::test
