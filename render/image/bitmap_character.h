#pragma once
// A bitmap character's pixels: decoded on first use, kept with the character
// (as its attachment, released with the record) and dropped again when
// memory runs short.
//
// Decoding is retried only when memory was the trouble: a failed JPEG decode
// that ran out of memory releases the pixels of every unlocked bitmap of the
// movie and tries once more. Data that is corrupt, or a size above the
// ceiling, fails the same way every time, so such a bitmap is marked refused
// and later uses do not decode it again; its fills paint their fallback.
#include "render/image/bitmap.h"
#include "render/image/bitmap_jpeg.h"

namespace lumora {

struct Character;
class Movie;

struct BitmapCharacterSettings {
  BitmapSettings bitmap;
  JpegSettings jpeg;
};

// The bitmap attached to a bitmap character, created empty when absent.
// Null for another kind of character or when memory is short.
Bitmap* characterBitmap(Character& character);

// The bitmap with its pixels, decoding them when they are empty; null when
// the bitmap stays empty.
Bitmap* makeBitmapReady(Character& character, const BitmapCharacterSettings& settings = {});

// Frees the pixels unless a style has the bitmap locked; the next use decodes
// again.
void releaseBitmapPixels(Character& character);

// Frees the pixels of every unlocked bitmap of the movie; returns how many.
int releaseUnlockedBitmaps(Movie& movie);

// Whether an earlier decode found the data unusable.
bool bitmapRefused(const Character& character);

}  // namespace lumora
