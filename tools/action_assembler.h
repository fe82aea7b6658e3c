#pragma once
// Text form of action lists: the assembler used by qmvasm and the
// disassembler used by qmvdump. The syntax is described in docs/qasm.md,
// section "Actions". Disassembled text assembles back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::kit {

struct AsmError {
  std::string file;
  int line = 0;
  std::string reason;
};

// One instruction, directive or label per line. Appends the records and a
// terminating A_END (0x00) to `out`. `firstLine` is the line number of the
// first line of `text` in `file`. String literals are bytes as written,
// whatever the version. On failure `out` is left as it was and `error`
// names the line and the reason.
bool assembleActions(std::string_view text, const std::string& file, int firstLine, int version,
                     std::vector<uint8_t>& out, AsmError& error);

// Inverse: disassembles an action list that ends with A_END (not printed);
// every line indented by `indent` spaces (nested blocks by two more).
// Undecodable bytes are printed so that reassembly gives identical bytes.
// `consumed` receives the byte count read including the A_END; a list that
// runs to the end of the buffer without A_END is printed with `.noend` and
// consumes the whole buffer.
std::string disassembleActions(const uint8_t* data, size_t size, int version, int indent,
                               size_t& consumed);

// Limits of the disassembler: blocks nested deeper are printed as raw bytes.
struct DisassemblyLimits {
  int maxBlockDepth = 64;
};

std::string disassembleActions(const uint8_t* data, size_t size, int version, int indent,
                               size_t& consumed, const DisassemblyLimits& limits);

}  // namespace lumora::kit
