#pragma once
// The CSS of style sheets: rules of up to 16 selectors with declarations,
// property names turned into camel case (font-size becomes fontSize), and
// the mapping of a style's members onto a TextFormat.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/text_format.h"

namespace lumora {

using CssDeclarations = std::vector<std::pair<std::string, std::string>>;
// Selectors in the order first met; a selector named again by a later rule
// gets that rule's declarations only.
using CssStyles = std::vector<std::pair<std::string, CssDeclarations>>;

struct CssLimits {
  size_t maxSelectorsPerRule = 16;
};

// False on a syntax error (out is then unspecified).
bool parseCss(std::string_view text, CssStyles& out, CssLimits limits = {});

// "sans-serif", "serif" and "mono" become the device font names "_sans",
// "_serif" and "_typewriter"; other names are kept.
std::string cssFontFamily(std::string_view list);

// "#" and exactly six hexadecimal digits.
bool cssColor(std::string_view text, uint32_t& rgb);

// The TextFormat of a style's members.
TextFormatRecord cssToTextFormat(const CssDeclarations& style);

}  // namespace lumora
