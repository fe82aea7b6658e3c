#pragma once
// Bitmap fills: the inverse paint matrix from device pixels to bitmap
// pixels, the instance's color transform as lookup tables, and the colors of
// a run sampled from the bitmap, repeating or clamped at its edges.
#include <cstdint>

#include "core/geometry.h"
#include "render/bitmap.h"
#include "render/paint_style.h"

namespace lumora {

// Fill type bits of a bitmap fill style.
constexpr uint8_t kBitmapClamped = 0x01;
constexpr uint8_t kBitmapNoSmoothing = 0x02;

// The paint matrix for a device matrix in sub-pixels at anti-aliasing shift
// `shift`, by the version of the movie that defined the shape; its inverse
// goes into the style.
void prepareBitmapMatrix(PaintStyle& style, const Matrix& device, int shift, int movieVersion);

// Makes the style paint `bitmap` (fill type in `gradientType`) through the
// color transform, locking the pixels. False, with the style untouched, when
// the bitmap has no pixels or a format a fill cannot sample.
bool attachBitmap(PaintStyle& style, Bitmap* bitmap, const ColorTransform& cx);

void bitmapRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out);
PaintColor bitmapColorAt(const PaintStyle& style, int x, int y);

}  // namespace lumora
