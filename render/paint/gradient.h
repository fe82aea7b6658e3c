#pragma once
// Linear and radial gradient fills: the 257-entry color ramp, the inverse
// paint matrix from device pixels to gradient space, and the ramp index of
// each pixel.
#include <cstdint>

#include "base/geometry.h"
#include "render/paint/paint_style.h"

namespace lumora {

// The ramp entries of `count` records (ratios ascending), premultiplied.
void buildRampEntries(const GradientRecord* records, int count, PaintColor* entries);

// Fills the style's ramp from its records; false (and no ramp, so the style
// paints its fallback color) when there are no records or no memory.
bool buildGradientRamp(PaintStyle& style);

// The paint matrix for a device matrix in sub-pixels at anti-aliasing shift
// `shift`, by the version of the movie that defined the shape, then its
// inverse into the style.
void prepareGradientMatrix(PaintStyle& style, const Matrix& device, int shift, int movieVersion);

// Gradient space is 256 times the fill's twips; the ramp spans -16384..16384.
// The radial index is the integer square root of (gx >> 14)^2 + (gy >> 14)^2,
// at most 256.
int linearGradientIndex(int32_t gx);
int radialGradientIndex(int32_t gx, int32_t gy);

// Radial indexes at (gx + i * stepX, gy + i * stepY): each one is found from
// the previous index and its change through a table of squares, which lands
// on the same root as radialGradientIndex.
void radialGradientIndexes(int32_t gx, int32_t gy, int32_t stepX, int32_t stepY, int count,
                           uint16_t* indexes);

// A pixel's color depends on its position alone, never on where its run
// starts: runs start wherever an update rectangle or another object's edge
// happens to cut them, and a partial update must give the pixels a whole one
// does. So a run walks the inverse matrix exactly (the rounded products of
// transformPoint at every pixel) instead of adding a truncated step.
void gradientRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out);
PaintColor gradientColorAt(const PaintStyle& style, int x, int y);

}  // namespace lumora
