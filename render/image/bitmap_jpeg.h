#pragma once
// JPEG bitmaps: a complete stream, or an image that takes its tables from
// the movie's shared tables stream, decoded into a 32-bit bitmap; and the
// zlib alpha plane that may follow a complete stream.
#include <cstddef>
#include <cstdint>

#include "render/image/bitmap.h"

namespace lumora {

struct JpegSettings {
  // Progressive streams with more scans than this are refused.
  int maxScans = 1000;
  // Working memory the JPEG library may take besides the bitmap; a
  // progressive stream keeps all its coefficients, about 1.5 times the
  // bitmap's bytes for a color image.
  size_t maxLibraryBytes = size_t(512) << 20;
};

// Decodes `data` (with `tables` first when not null) into `bitmap` as
// Bgra32, opaque. On any status but Ok the bitmap is left empty.
BitmapStatus decodeJpeg(const uint8_t* tables, size_t tablesSize, const uint8_t* data, size_t size,
                        Bitmap& bitmap, const BitmapSettings& settings, const JpegSettings& jpeg = {});

// Inflates one alpha byte per pixel, rows top first, into a decoded Bgra32
// bitmap whose colors count as premultiplied already: each color channel is
// limited to the alpha. Pixels the stream does not reach keep alpha 255.
// Marks the bitmap transparent.
void applyAlphaPlane(const uint8_t* zlibData, size_t size, Bitmap& bitmap);

}  // namespace lumora
