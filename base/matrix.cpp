/*
 * Builds, applies, combines and inverts the affine matrices of geometry.h with FixedMul, FixedDiv
 * and wrapping sums only. The fast paths for matrices whose b and c are both 0 leave out just
 * products that are exactly 0, so they match the full formulas bit for bit. Inversion rescales the
 * determinant into 32 bits before dividing, and returns the identity when no determinant remains.
 */
#include "base/matrix.h"

#include <algorithm>

#include "base/fixed_trig.h"
#include "base/point.h"
#include "base/rect.h"

namespace lumora {
namespace {

int32_t sum(int32_t x, int32_t y, int32_t z = 0) { return addWrapped(addWrapped(x, y), z); }

bool hasRotation(const Matrix& m) { return m.b != 0 || m.c != 0; }

int32_t negateWrapped(int32_t v) { return subWrapped(0, v); }

// |v| as an unsigned number, so that -2^31 has one.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// round(v / 2^shift) for shift >= 1: the last bit shifted out rounds.
int64_t shiftRounded(int64_t v, int shift) { return (v >> shift) + ((v >> (shift - 1)) & 1); }

// v * 2^k, or v / 2^-k shifted arithmetically when k < 0.
int32_t scaleByPowerOfTwo(int32_t v, int k) {
  // The left shift goes through unsigned, so bits pushed past bit 31 wrap away in a defined way.
  if (k >= 0) return int32_t(uint32_t(v) << k);
  return v >> -k;
}

int highestBit(uint32_t v) { return 31 - __builtin_clz(v); }

}  // namespace

Matrix identityMatrix() { return Matrix{}; }

Matrix scaleMatrix(Fixed sx, Fixed sy) { return {sx, 0, 0, sy, 0, 0}; }

Matrix rotationMatrix(Fixed degrees) {
  Fixed c = FixedCos(degrees), s = FixedSin(degrees);
  return {c, s, -s, c, 0, 0};
}

Matrix rectToRectMatrix(const Rect& from, const Rect& to) {
  int32_t fromWidth = subWrapped(from.xmax, from.xmin), fromHeight = subWrapped(from.ymax, from.ymin);
  // A source width or height below 2 is taken as 1, so FixedDiv never divides by 0 here.
  if (fromWidth < 2) fromWidth = 1;
  if (fromHeight < 2) fromHeight = 1;
  Matrix m;
  m.a = FixedDiv(subWrapped(to.xmax, to.xmin), fromWidth);
  m.d = FixedDiv(subWrapped(to.ymax, to.ymin), fromHeight);
  m.b = m.c = 0;
  // Example: from x 10..20 onto 0..40 gives a = 4.0 and tx = 0 - 10 * 4 = -40, mapping 10 to 0 and
  // 20 to 40.
  m.tx = subWrapped(to.xmin, FixedMul(from.xmin, m.a));
  m.ty = subWrapped(to.ymin, FixedMul(from.ymin, m.d));
  return m;
}

Point transformPointFull(const Matrix& m, Point p) {
  return {sum(FixedMul(m.a, p.x), FixedMul(m.c, p.y), m.tx), sum(FixedMul(m.d, p.y), FixedMul(m.b, p.x), m.ty)};
}

Point transformPoint(const Matrix& m, Point p) {
  if (!hasRotation(m)) return {sum(FixedMul(m.a, p.x), m.tx), sum(FixedMul(m.d, p.y), m.ty)};
  return transformPointFull(m, p);
}

Point transformVector(const Matrix& m, Point v) {
  if (!hasRotation(m)) return {FixedMul(m.a, v.x), FixedMul(m.d, v.y)};
  return {sum(FixedMul(m.a, v.x), FixedMul(m.c, v.y)), sum(FixedMul(m.d, v.y), FixedMul(m.b, v.x))};
}

Rect transformBounds(const Matrix& m, const Rect& r) {
  if (r.isEmpty()) return r;
  // All four corners are mapped, since with rotation or mirroring any of them can become an
  // extreme.
  Rect bounds = rectFromPoint(transformPoint(m, referencePoint(r, 0)));
  for (int corner = 1; corner < 4; corner++) bounds = addPointToRect(bounds, transformPoint(m, referencePoint(r, corner)));
  return bounds;
}

Matrix concatenateFull(const Matrix& m1, const Matrix& m2) {
  Matrix m;
  m.a = sum(FixedMul(m1.a, m2.a), FixedMul(m1.b, m2.c));
  m.b = sum(FixedMul(m1.a, m2.b), FixedMul(m1.b, m2.d));
  m.c = sum(FixedMul(m1.c, m2.a), FixedMul(m1.d, m2.c));
  m.d = sum(FixedMul(m1.c, m2.b), FixedMul(m1.d, m2.d));
  m.tx = sum(FixedMul(m1.tx, m2.a), FixedMul(m1.ty, m2.c), m2.tx);
  m.ty = sum(FixedMul(m1.tx, m2.b), FixedMul(m1.ty, m2.d), m2.ty);
  return m;
}

Matrix concatenate(const Matrix& m1, const Matrix& m2) {
  if (hasRotation(m1) || hasRotation(m2)) return concatenateFull(m1, m2);
  Matrix m;
  m.a = FixedMul(m1.a, m2.a);
  m.b = 0;
  m.c = 0;
  m.d = FixedMul(m1.d, m2.d);
  // The first translation passes through the second matrix's scale before the second translation
  // is added.
  m.tx = sum(FixedMul(m1.tx, m2.a), m2.tx);
  m.ty = sum(FixedMul(m1.ty, m2.d), m2.ty);
  return m;
}

// Inversion. Without rotation each scale is inverted on its own. Otherwise
// the determinant a*d - b*c of two 16.16 numbers is a 32.32 number; it is
// kept to 32 bits by dropping 2*(16 - s) low bits, s being how far the
// largest term can be shifted left before reaching bit 29, and the terms are
// shifted by the 16 - sh bits that FixedDiv then needs to yield 16.16.
// Mathematically a' = d / det, b' = -b / det, c' = -c / det, d' = a / det.
Matrix invert(const Matrix& m) {
  Matrix inverse;
  if (!hasRotation(m)) {
    inverse.a = FixedDiv(kFixedOne, m.a);
    inverse.d = FixedDiv(kFixedOne, m.d);
    inverse.b = inverse.c = 0;
    inverse.tx = negateWrapped(FixedMul(inverse.a, m.tx));
    inverse.ty = negateWrapped(FixedMul(inverse.d, m.ty));
    return inverse;
  }

  uint32_t largest = magnitude(m.a) | magnitude(m.b) | magnitude(m.c) | magnitude(m.d);
  if (largest == 0) return identityMatrix();
  // Example: a = d = 1.0 and b = c = 0.5 put the largest bit at 16, so s = 13 and sh = 6; det =
  // (2^32 - 2^30) >> 6 = 3 * 2^24, and with k = 10 the new a is FixedDiv(2^26, 3 * 2^24) = 4/3.
  int s = std::max(0, 29 - highestBit(largest));
  int sh = 2 * (16 - s);

  int32_t det;
  if (sh <= 0) {
    sh = 0;
    // Terms all below 2^14 give s >= 16: a*d and b*c then fit in 32 bits, so det is taken whole as
    // a 32.32 value and k = 16 shifts the terms up to match.
    det = int32_t(uint32_t(m.a) * uint32_t(m.d) - uint32_t(m.b) * uint32_t(m.c));
  } else {
    int64_t ad = shiftRounded(int64_t(m.a) * m.d, sh), bc = shiftRounded(int64_t(m.b) * m.c, sh);
    det = int32_t(uint32_t(uint64_t(ad - bc)));
  }
  if (det == 0) return identityMatrix();

  int k = 16 - sh;
  inverse.a = FixedDiv(scaleByPowerOfTwo(m.d, k), det);
  inverse.b = negateWrapped(FixedDiv(scaleByPowerOfTwo(m.b, k), det));
  inverse.c = negateWrapped(FixedDiv(scaleByPowerOfTwo(m.c, k), det));
  inverse.d = FixedDiv(scaleByPowerOfTwo(m.a, k), det);
  // The new translation is the old one carried through the inverted linear part and negated, so
  // mapping a point by m and then by the inverse returns it up to rounding.
  Point t = transformVector(inverse, {m.tx, m.ty});
  inverse.tx = negateWrapped(t.x);
  inverse.ty = negateWrapped(t.y);
  return inverse;
}

bool matricesNearlyEqual(const Matrix& m1, const Matrix& m2, int32_t tolerance) {
  auto near = [tolerance](int32_t u, int32_t v) {
    int64_t d = int64_t(u) - v;
    return (d < 0 ? -d : d) <= tolerance;
  };
  return near(m1.a, m2.a) && near(m1.b, m2.b) && near(m1.c, m2.c) && near(m1.d, m2.d) && near(m1.tx, m2.tx) &&
         near(m1.ty, m2.ty);
}

bool isAxisAligned(const Matrix& m) {
  return m.b >= -16 && m.b <= 16 && m.c >= -16 && m.c <= 16 && m.a > 0 && m.d > 0;
}

int32_t scaleLineWidth(const Matrix& m, int32_t width) {
  Point v = transformVector(m, {width, width});
  // Example: with the identity and width 20, (20, 20) has length 28, and FixedMul(28, 0xB505)
  // rounds back to 20.
  int32_t scaled = FixedMul(vectorLength(v.x, v.y), 0xB505);
  if (width > 0 && scaled < 1) return 1;
  return scaled;
}

Matrix scaleDownDeviceMatrix(const Matrix& m, int32_t f) {
  if (f <= 1) return m;
  // kFixedOne / f is 1/f truncated to 16.16; f = 4 gives 0x4000.
  Fixed s = kFixedOne / f;
  return concatenate(m, scaleMatrix(s, s));
}

}  // namespace lumora
