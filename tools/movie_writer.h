#pragma once
// The movie container around a tag list: the 8-byte file header ("QMU" or
// "QMZ", version, length of the whole uncompressed stream), then the body of
// frame rectangle, 8.8 frame rate, frame count and tags; for "QMZ" the body
// is one zlib stream.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"

namespace lumora::kit {

struct MovieHeader {
  int version = 7;
  Rect frame{0, 11000, 0, 8000};
  uint16_t rate = 12 << 8;  // 8.8 frames per second
  uint16_t frameCount = 1;
  bool compressed = false;
  // Replaces the computed file length field, for deliberately broken movies.
  std::optional<uint32_t> fileLength;
};

// One zlib stream at the best compression; empty when zlib fails.
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& data);

// `tags` is the complete tag list including its T_END. Returns an empty
// vector only when compression fails.
std::vector<uint8_t> writeMovie(const MovieHeader& header, const std::vector<uint8_t>& tags);

}  // namespace lumora::kit
