#pragma once
// Measuring a string as getTextExtent does: laid out in a temporary field
// whose format for new text is the TextFormat, with embedded outlines when
// the format names a font of the movie that has glyphs, device text
// otherwise.
#include <cstdint>
#include <string>

#include "text/text_format.h"

namespace lumora {

class DeviceFontService;
class Movie;

// Twips.
struct TextExtent {
  int32_t width = 0, height = 0, ascent = 0, descent = 0;
};

// `wrapPixels` above 0 wraps words at that width.
TextExtent measureText(Movie* movie, DeviceFontService* fonts, const TextFormatRecord& format,
                       const std::u16string& text, int32_t wrapPixels);

}  // namespace lumora
