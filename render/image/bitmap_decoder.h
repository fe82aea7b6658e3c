#pragma once
// Decoding one bitmap tag of a movie into an in-memory bitmap, from the
// position of the tag's header, which the dictionary kept at definition.
#include <cstdint>

#include "render/image/bitmap.h"
#include "render/image/bitmap_jpeg.h"

namespace lumora {

class Movie;

// Re-reads the tag header at `tagPosition` and decodes the body by its code.
// A T_JPEG_BITS image uses the movie's first tables tag and stays empty when
// there is none. A corrupt header sets the movie's quit request. On any
// status but Ok the bitmap is left empty.
BitmapStatus decodeBitmapTag(Movie& movie, int32_t tagPosition, Bitmap& bitmap,
                             const BitmapSettings& settings, const JpegSettings& jpeg = {});

}  // namespace lumora
