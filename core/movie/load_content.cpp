#include "core/movie/load_content.h"

#include "base/ascii_text.h"

namespace lumora {

LoadContent recognizeContent(const uint8_t* bytes, size_t count, bool complete) {
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return LoadContent::Image;
  if (count >= 2 && bytes[0] == '<' && bytes[1] == '?') return LoadContent::Movie;
  if (count >= 3 && asciiLower(char(bytes[0])) == 'q' && asciiLower(char(bytes[1])) == 'm') {
    const char third = asciiLower(char(bytes[2]));
    if (third == 'u' || third == 'z') return LoadContent::Movie;
  }
  if (count >= 3 || complete) return LoadContent::Unrecognised;
  // Two bytes that could still begin a movie wait for the third.
  return LoadContent::Unknown;
}

}  // namespace lumora
