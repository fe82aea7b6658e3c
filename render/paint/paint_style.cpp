/*
 * Sets a style up as a solid color or a mask part, hands out the shared chain end, and frees a
 * style's ramp, color tables and bitmap lock.
 */
#include "render/paint/paint_style.h"

#include <cstdlib>

#include "render/image/bitmap.h"

namespace lumora {

PaintStyle* clipChainEnd() {
  // Built once, on the first call; every caller gets the same mask style with state 1.
  static PaintStyle end = [] {
    PaintStyle s;
    s.kind = PaintKind::Mask;
    s.state = 1;
    return s;
  }();
  return &end;
}

void makeMaskPart(PaintStyle& style, PaintStyle* mask) {
  releaseStyleData(style);
  style.kind = PaintKind::Mask;
  style.transparent = true;
  style.maskOwner = mask;
}

void setSolid(PaintStyle& style, RgbaColor color) {
  style.kind = PaintKind::Solid;
  style.color = premultiply(PaintColor{color.blue, color.green, color.red, color.alpha});
  style.transparent = color.alpha < 255;
}

void releaseStyleData(PaintStyle& style) {
  delete style.ramp;
  style.ramp = nullptr;
  delete style.colorTables;
  style.colorTables = nullptr;
  // Balances the lock taken in attachBitmap.
  if (style.bitmap) style.bitmap->unlock();
  style.bitmap = nullptr;
}

}  // namespace lumora
