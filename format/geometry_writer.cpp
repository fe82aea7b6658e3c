/*
 * Encodes rectangles, matrices, colour transforms and colours with the bit writer, each record
 * starting on a byte boundary. Each group of bit fields shares a single width, the widest signed
 * width among its values. That width goes into a 5-bit count before the values, or a 4-bit count
 * for colour transforms.
 */
#include "format/geometry_writer.h"

#include <algorithm>
#include <initializer_list>

namespace lumora {

namespace {
int widestSigned(std::initializer_list<int32_t> values) {
  int bits = 0;
  // When every value is 0 the width is 0 and the values take no bits.
  for (int32_t v : values) bits = std::max(bits, signedBitWidth(v));
  return bits;
}
}  // namespace

void writeRect(BitWriter& w, const Rect& rect) {
  w.align();
  int bits = widestSigned({rect.xmin, rect.xmax, rect.ymin, rect.ymax});
  // For the frame 0, 11000, 0, 8000, 11000 needs 14 bits plus the sign bit, so all four values are
  // written in 15 bits.
  w.writeUnsigned(bits, 5);
  w.writeSigned(rect.xmin, bits);
  w.writeSigned(rect.xmax, bits);
  w.writeSigned(rect.ymin, bits);
  w.writeSigned(rect.ymax, bits);
}

void writeMatrix(BitWriter& w, const EncodedMatrix& matrix) {
  const Matrix& m = matrix.m;
  w.align();
  w.writeFlag(matrix.hasScale);
  if (matrix.hasScale) {
    // Scale and rotate each follow their own flag and have their own width; the translation after
    // them is always written.
    int bits = widestSigned({m.a, m.d});
    w.writeUnsigned(bits, 5);
    w.writeFixed(m.a, bits);
    w.writeFixed(m.d, bits);
  }
  w.writeFlag(matrix.hasRotate);
  if (matrix.hasRotate) {
    int bits = widestSigned({m.b, m.c});
    w.writeUnsigned(bits, 5);
    w.writeFixed(m.b, bits);
    w.writeFixed(m.c, bits);
  }
  int bits = widestSigned({m.tx, m.ty});
  w.writeUnsigned(bits, 5);
  w.writeSigned(m.tx, bits);
  w.writeSigned(m.ty, bits);
}

void writeColorTransform(BitWriter& w, const ColorTransform& cx, bool withAlpha) {
  bool hasMul = cx.flags & ColorTransform::kHasMultiply;
  bool hasAdd = cx.flags & ColorTransform::kHasAdd;
  // One width covers every field present; the alpha fields count only when withAlpha is set.
  int bits = 0;
  if (hasMul) bits = std::max(bits, widestSigned({cx.redMul, cx.greenMul, cx.blueMul}));
  if (hasMul && withAlpha) bits = std::max(bits, signedBitWidth(cx.alphaMul));
  if (hasAdd) bits = std::max(bits, widestSigned({cx.redAdd, cx.greenAdd, cx.blueAdd}));
  if (hasAdd && withAlpha) bits = std::max(bits, signedBitWidth(cx.alphaAdd));
  w.align();
  // The add flag comes before the multiply flag, but the multiply values are written first.
  w.writeFlag(hasAdd);
  w.writeFlag(hasMul);
  w.writeUnsigned(bits, 4);
  if (hasMul) {
    w.writeSigned(cx.redMul, bits);
    w.writeSigned(cx.greenMul, bits);
    w.writeSigned(cx.blueMul, bits);
    if (withAlpha) w.writeSigned(cx.alphaMul, bits);
  }
  if (hasAdd) {
    w.writeSigned(cx.redAdd, bits);
    w.writeSigned(cx.greenAdd, bits);
    w.writeSigned(cx.blueAdd, bits);
    if (withAlpha) w.writeSigned(cx.alphaAdd, bits);
  }
}

void writeColor(BitWriter& w, const Rgba& color, bool withAlpha) {
  // Colours are whole bytes without a count field; the first u8 aligns any open bit field.
  w.u8(color.red);
  w.u8(color.green);
  w.u8(color.blue);
  if (withAlpha) w.u8(color.alpha);
}

}  // namespace lumora
