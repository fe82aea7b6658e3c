#pragma once
// Stand-in for the action assembler until it lands: action text is hex
// bytes only, one or more records per line.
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

bool assembleActionsStandIn(std::string_view text, const std::string& file, int firstLine,
                            int version, std::vector<uint8_t>& out, AsmError& error);
std::string disassembleActionsStandIn(const uint8_t* data, size_t size, int version, int indent,
                                      size_t& consumed);

}  // namespace lumora::kit
