#pragma once
// The .qasm assembler (format described in docs/qasm.md).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/action_assembler.h"

namespace lumora::kit {

// Assembles a whole movie. `file` names the source in errors and is the base
// for relative image paths.
bool assembleMovie(std::string_view text, const std::string& file, std::vector<uint8_t>& movie,
                   AsmError& error);

// Assembles timeline statements (no header statements) into tags for a movie
// of `version`, without a closing T_END.
bool assembleTags(std::string_view text, const std::string& file, int version,
                  std::vector<uint8_t>& tags, AsmError& error);

}  // namespace lumora::kit
