#pragma once
// Level target strings: "_level" and a number, or the legacy prefix
// "_lumora" and a number. From version 7 the prefix must match exactly;
// earlier movies compare it ASCII case-insensitively.
//
// In strict form (a string that names a load target) the rest must be an
// optional "-", decimal digits with at most one ".", and at most one
// trailing "/"; in loose form anything may follow the leading digits. The
// level is the decimal value of the leading digits, with the sign.
#include <cstdint>
#include <string_view>

namespace lumora {

bool parseLevelTarget(std::string_view text, int version, bool strict, int32_t* level);

}  // namespace lumora
