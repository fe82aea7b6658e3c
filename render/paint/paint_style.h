#pragma once
// The render-side style of one fill or line of one instance. Shapes, strokes,
// text and drawings make them; the rasterizer orders them by `orderKey` and
// switches them on and off as edges are crossed; the painter fills runs with
// them. Colors inside are premultiplied.
#include <cstdint>

#include "base/geometry.h"
#include "render/paint/paint_color.h"

namespace lumora {

class Bitmap;

enum class PaintKind : uint8_t { Solid, Gradient, Bitmap, Mask };

enum GradientType : uint8_t {
  kLinearGradient = 0x10,
  kRadialGradient = 0x12,
};

constexpr int kMaxGradientRecords = 8;
constexpr int kGradientRampSize = 257;

struct GradientRecord {
  uint8_t ratio = 0;
  RgbaColor color;
};

struct GradientRamp {
  PaintColor entries[kGradientRampSize];
};

// A color transform as four channel tables. With `alphaInvolved` the colors
// are un-premultiplied around the lookup, since alpha changes under them.
struct BitmapColorTables {
  uint8_t blue[256], green[256], red[256], alpha[256];
  bool alphaInvolved = false;
};

struct PaintStyle {
  PaintKind kind = PaintKind::Solid;
  bool transparent = false;
  uint8_t highlight = 0;  // 0 normal, 1..3 highlighted
  // On flag for the two-sided and even-odd rules, winding count for non-zero.
  int8_t state = 0;
  // Layer counter in the upper 16 bits, the style's key within its object below.
  uint32_t orderKey = 0;
  // Null for ordinary styles. Styles under a mask link to the mask's style,
  // whose own link is its parent mask or `clipChainEnd()`.
  PaintStyle* clipLink = nullptr;
  PaintStyle* activeNext = nullptr;  // the raster's active-style list
  PaintStyle* listNext = nullptr;    // the owning instance's style list

  // A mask is the union of its parts: every fill of every instance inside
  // it is a part of its own, switched by that fill's edges alone, and the
  // mask is on wherever at least one part is. One style switched by all of
  // them would go off again where two of them overlap.
  PaintStyle* maskOwner = nullptr;  // a part: the mask it belongs to
  int32_t partRow = INT32_MIN;      // a part: the sub-scanline its state is for
  int32_t partsOn = 0;              // a mask: how many of its parts are on

  // Solid color; the fallback for gradients and bitmaps.
  PaintColor color;

  // Gradients: the fill as defined, and what preparing derives from it.
  uint8_t gradientType = kLinearGradient;
  uint8_t gradientCount = 0;
  GradientRecord gradient[kMaxGradientRecords];
  Matrix fillMatrix;
  // Gradients: device pixels x256 to gradient space x256. Bitmaps: device
  // pixels in 16.16 to bitmap pixels in 16.16.
  Matrix inversePaint;
  GradientRamp* ramp = nullptr;  // owned; null paints the fallback color

  // Bitmaps: the pixels (locked while the style holds them) and, when the
  // instance's color transform is not the identity, its lookup tables (owned).
  Bitmap* bitmap = nullptr;
  BitmapColorTables* colorTables = nullptr;
  bool smoothing = false;  // bilinear sampling instead of nearest

  // Per-pixel evaluation cache used while resolving anti-aliased rows.
  int32_t cachedX = INT32_MIN;
  int32_t cachedY = INT32_MIN;
  PaintColor cachedColor;

  bool isOpaque() const { return !transparent; }
  bool isSolid() const { return !paintsPattern(); }
  bool paintsPattern() const {
    return (kind == PaintKind::Gradient && ramp != nullptr) || (kind == PaintKind::Bitmap && bitmap != nullptr);
  }
};

// The mark at the end of every mask's clip chain: always on.
PaintStyle* clipChainEnd();

// Turns a decoded fill into a part of `mask`: never painted, never hiding.
void makeMaskPart(PaintStyle& style, PaintStyle* mask);

// A solid style from straight (not premultiplied) color bytes.
void setSolid(PaintStyle& style, RgbaColor color);

// Frees what a style owns (its ramp, its color tables) and unlocks its bitmap. The style itself stays usable as solid.
void releaseStyleData(PaintStyle& style);

}  // namespace lumora
