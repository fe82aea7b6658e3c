// Any bytes, disassembled and assembled again, give back the bytes the
// disassembler consumed; the reader must never step outside the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/action_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int version : {5, 7}) {
    size_t consumed = 0;
    std::string text = lumora::kit::disassembleActions(data, size, version, 2, consumed);
    std::vector<uint8_t> again;
    lumora::kit::AsmError error;
    if (consumed > size || !lumora::kit::assembleActions(text, "fuzz", 1, version, again, error) ||
        again != std::vector<uint8_t>(data, data + consumed))
      std::abort();
  }
  return 0;
}
