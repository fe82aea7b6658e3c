#pragma once
// Lossless bitmaps: a small header, then one zlib stream with the color
// table (palette format only) followed by the pixel rows exactly as they
// sit in memory, except for byte order.
#include <cstddef>
#include <cstdint>

#include "render/image/bitmap.h"

namespace lumora {

// `body` starts after the character id. `withAlpha` is the form whose
// colors carry alpha (T_LOSSLESS2); its colors are premultiplied in the
// data. A stream that ends early or is damaged leaves the rest of the
// pixels zero; the bitmap stays empty only for an unknown format, a zero
// size, a size above the ceiling or refused memory.
BitmapStatus decodeLossless(const uint8_t* body, size_t size, bool withAlpha, Bitmap& bitmap,
                            const BitmapSettings& settings);

}  // namespace lumora
