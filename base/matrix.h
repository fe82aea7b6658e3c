#pragma once
// Operations on 16.16 matrices. Every product is rounded on its own with
// FixedMul and the sums wrap in 32 bits, so a result depends only on the
// inputs, never on the order of evaluation or on a shortcut taken.
#include <cstdint>

#include "base/fixed.h"
#include "base/geometry.h"

namespace lumora {

Matrix identityMatrix();
Matrix scaleMatrix(Fixed sx, Fixed sy);
Matrix rotationMatrix(Fixed degrees);
// Maps rectangle `from` onto rectangle `to`, without rotation.
Matrix rectToRectMatrix(const Rect& from, const Rect& to);

Point transformPoint(const Matrix& m, Point p);
// Without the translation: for deltas and lengths.
Point transformVector(const Matrix& m, Point v);
// The bounds of the transformed corners; empty stays empty.
Rect transformBounds(const Matrix& m, const Rect& r);

// first, then second.
Matrix concatenate(const Matrix& first, const Matrix& second);
// The inverse; the identity when m is singular (b or c nonzero and no
// determinant left) or all four terms are 0.
Matrix invert(const Matrix& m);

bool matricesNearlyEqual(const Matrix& m1, const Matrix& m2, int32_t tolerance);
// Free of rotation and mirroring, up to a rounding error in b and c.
bool isAxisAligned(const Matrix& m);

// A line width through the matrix: the length of (w, w) transformed, over
// sqrt(2); a positive width never drops below 1.
int32_t scaleLineWidth(const Matrix& m, int32_t width);
// A device matrix in sub-pixels for anti-aliasing factor f, made into one in
// pixels.
Matrix scaleDownDeviceMatrix(const Matrix& m, int32_t f);

// The formulas with every product formed; the functions above skip products
// that are known to be 0 and must give the same results bit for bit.
Point transformPointFull(const Matrix& m, Point p);
Matrix concatenateFull(const Matrix& first, const Matrix& second);

}  // namespace lumora
