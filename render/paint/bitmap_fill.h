#pragma once
// Bitmap fills: the inverse paint matrix from device pixels to bitmap
// pixels, the instance's color transform as lookup tables, and the colors of
// a run sampled from the bitmap, repeating or clamped at its edges.
#include <cstdint>

#include "base/geometry.h"
#include "render/image/bitmap.h"
#include "render/image/frame_buffer.h"
#include "render/paint/paint_style.h"

namespace lumora {

// Fill type bits of a bitmap fill style.
constexpr uint8_t kBitmapClamped = 0x01;
constexpr uint8_t kBitmapNoSmoothing = 0x02;

// Whether the raster smooths scaled bitmaps at all: only with anti-aliasing,
// and then at the best quality or for a still movie (level 0 has fewer than
// two frames).
bool rasterSmoothsBitmaps(int factor, bool best, int32_t level0FrameCount);

// A scale this close to 1 with no rotation is copied pixel for pixel.
bool isUnscaledInverse(const Matrix& inverse);

// The paint matrix for a device matrix in sub-pixels at anti-aliasing shift
// `shift`, by the version of the movie that defined the shape; its inverse
// goes into the style.
void prepareBitmapMatrix(PaintStyle& style, const Matrix& device, int shift, int movieVersion);

// Makes the style paint `bitmap` (fill type in `gradientType`) through the
// color transform, locking the pixels. False, with the style untouched, when
// the bitmap has no pixels or a format a fill cannot sample.
bool attachBitmap(PaintStyle& style, Bitmap* bitmap, const ColorTransform& cx);

// Decides the style's smoothing once its matrix is prepared.
void chooseBitmapSampling(PaintStyle& style, bool rasterSmooths);

void bitmapRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out);
// The run writer's short cut for an opaque top style: nearest texels of a
// fill with no smoothing, color transform or highlight written straight into
// a direct-color frame, converted by truncation. False, with nothing
// written, when the style or the frame's format does not allow it.
bool copyBitmapRun(const PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1);
PaintColor bitmapColorAt(const PaintStyle& style, int x, int y);

}  // namespace lumora
