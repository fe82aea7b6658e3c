#pragma once
// A JPEG image loaded where a movie was expected is shown through a small
// movie made around it: one frame that defines the image as a bitmap (id 1),
// a rectangle shape of the image's pixel size filled with it (id 2, the
// bitmap drawn at 20 twips per pixel from the origin) and places the shape
// at depth 1. The frame rectangle is the image's size with each side
// limited to kMaxImageFramePixels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

constexpr int32_t kMaxImageFramePixels = 2880;

// Width and height from the first frame header (SOF marker) of a JPEG
// stream; false when the markers end, break or lie before one is found.
bool jpegPixelSize(const uint8_t* bytes, size_t count, int32_t* width, int32_t* height);

// The movie bytes (uncompressed, of `version`), or empty when the image's
// size cannot be read or the movie would pass the 32-bit file length.
std::vector<uint8_t> wrapImageInMovie(const uint8_t* jpeg, size_t count, uint8_t version);

}  // namespace lumora
