#pragma once
// Upper- and lower-casing of 16-bit units for the String methods. ASCII
// letters change by their 0x20 bit; every other unit goes through the
// simple Unicode mappings, whatever the encoding flag of its string (the
// units of a code-page string are mapped as if they were Unicode). Units
// without a mapping stay as they are.
#include <string>

namespace lumora {

char16_t upperCaseUnit(char16_t unit);
char16_t lowerCaseUnit(char16_t unit);

std::u16string upperCased(std::u16string units);
std::u16string lowerCased(std::u16string units);

}  // namespace lumora
