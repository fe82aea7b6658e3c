// Any text either fails with a line and a reason or assembles to bytes whose
// dump assembles to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/action_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  lumora::kit::AsmError error;
  if (!lumora::kit::assembleActions(text, "fuzz", 1, 7, bytes, error)) {
    if (error.line < 1 || error.reason.empty() || !bytes.empty()) std::abort();
    return 0;
  }
  size_t consumed = 0;
  std::string dump = lumora::kit::disassembleActions(bytes.data(), bytes.size(), 7, 0, consumed);
  std::vector<uint8_t> again;
  if (!lumora::kit::assembleActions(dump, "dump", 1, 7, again, error) ||
      again != std::vector<uint8_t>(bytes.begin(), bytes.begin() + consumed))
    std::abort();
  return 0;
}
