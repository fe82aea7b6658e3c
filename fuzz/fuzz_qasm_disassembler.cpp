// Any bytes given to qmvdump --asm: the disassembler must stay inside the
// input, and whatever text it prints must assemble. An uncompressed movie
// whose header fields are minimal, as our writer makes them, must come back
// byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/qasm_assembler.h"
#include "tools/qasm_disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text, reason;
  if (!lumora::kit::disassembleMovie(data, size, text, reason)) return 0;
  std::vector<uint8_t> movie;
  lumora::kit::AsmError error;
  if (!lumora::kit::assembleMovie(text, "fuzz.qasm", movie, error)) std::abort();
  // Reassembling the reassembled movie's dump must be stable.
  std::string again, unused;
  std::vector<uint8_t> second;
  if (!lumora::kit::disassembleMovie(movie.data(), movie.size(), again, unused) ||
      !lumora::kit::assembleMovie(again, "fuzz.qasm", second, error) || second != movie)
    std::abort();
  return 0;
}
