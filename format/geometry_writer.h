#pragma once
// Encoded forms of rectangles, matrices, color transforms and colors. Every
// field width is the smallest that holds the values, so the same record
// always gives the same bytes.
#include <cstdint>

#include "base/geometry.h"
#include "format/stream_cursor.h"
#include "format/bit_writer.h"

namespace lumora {

// A matrix with the two presence bits of its encoded form. A term pair is
// written when its bit is set, even when it holds the default values.
struct EncodedMatrix {
  Matrix m;
  bool hasScale = false;
  bool hasRotate = false;
};

void writeRect(BitWriter& w, const Rect& rect);
void writeMatrix(BitWriter& w, const EncodedMatrix& matrix);

// Writes the terms selected by the flags: bit 0 multiply terms, bit 1 add
// terms. The alpha terms are written only in the with-alpha form.
void writeColorTransform(BitWriter& w, const ColorTransform& cx, bool withAlpha);

// Three bytes, or four when `withAlpha`.
void writeColor(BitWriter& w, const Rgba& color, bool withAlpha);

}  // namespace lumora
