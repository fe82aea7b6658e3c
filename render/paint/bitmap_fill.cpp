// Sampling works on 16.16 bitmap coordinates: a device pixel's top-left
// corner (x, y) maps to (u, v) = inverse P x (65536x, 65536y), and each next
// pixel of a run adds the matrix's a and b terms. Repeating fills reduce
// (u, v) by floored modulo into the bitmap, carried in 64 bits so that wide
// bitmaps cannot overflow; clamped fills clamp the pixel indexes, so the edge
// pixels extend outward and the other side never shows.
//
// Smoothing blends the four texels around (u, v) with weights in eighths
// picked by the top three bits of each fraction. The right and bottom
// neighbours wrap to the first column and row, which makes repeating fills
// seamless; clamped fills clamp (u, v) itself to the last texel, where the
// wrapped neighbour's weight is 0.
#include "render/paint/bitmap_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/color_transform.h"
#include "base/fixed.h"
#include "base/matrix.h"

namespace lumora {
namespace {

constexpr int32_t kExactTranslationLimit = 32768;

bool translationFits(const Matrix& m) {
  return std::abs(int64_t(m.tx)) < kExactTranslationLimit && std::abs(int64_t(m.ty)) < kExactTranslationLimit;
}

Matrix translationTimes65536(Matrix m) {
  m.tx = int32_t(uint32_t(m.tx) << 16);
  m.ty = int32_t(uint32_t(m.ty) << 16);
  return m;
}

int32_t roundToInt32(double v) {
  return int32_t(std::clamp<long long>(std::llround(v), INT32_MIN, INT32_MAX));
}

// The same product in floating point, for translations too large to scale
// by 65536 in 32 bits.
Matrix paintMatrixInFloat(const Matrix& fill, const Matrix& device, int f) {
  auto term = [](Fixed v) { return double(v) / 65536.0; };
  double fa = term(fill.a), fb = term(fill.b), fc = term(fill.c), fd = term(fill.d);
  double da = term(device.a), db = term(device.b), dc = term(device.c), dd = term(device.d);
  double ftx = double(fill.tx) * 65536.0, fty = double(fill.ty) * 65536.0;
  double dtx = double(device.tx) * 65536.0, dty = double(device.ty) * 65536.0;
  double s = 1.0 / f;
  Matrix p;
  p.a = roundToInt32((fa * da + fb * dc) * s * 65536.0);
  p.b = roundToInt32((fa * db + fb * dd) * s * 65536.0);
  p.c = roundToInt32((fc * da + fd * dc) * s * 65536.0);
  p.d = roundToInt32((fc * db + fd * dd) * s * 65536.0);
  p.tx = roundToInt32((ftx * da + fty * dc + dtx) * s);
  p.ty = roundToInt32((ftx * db + fty * dd + dty) * s);
  return p;
}

bool samplable(const Bitmap& bitmap) {
  if (!bitmap.hasPixels() || bitmap.width <= 0 || bitmap.height <= 0) return false;
  switch (bitmap.format) {
    case BitmapFormat::Palette8: return bitmap.palette != nullptr;
    case BitmapFormat::Rgb555:
    case BitmapFormat::Bgra32: return true;
    default: return false;
  }
}

BitmapColorTables* buildColorTables(const ColorTransform& cx, bool transparent) {
  auto* tables = new (std::nothrow) BitmapColorTables;
  if (!tables) return nullptr;
  auto fill = [](uint8_t* out, int32_t mul, int32_t add) {
    std::array<uint8_t, 256> t = channelLookupTable(mul, add);
    std::copy(t.begin(), t.end(), out);
  };
  fill(tables->blue, cx.blueMul, cx.blueAdd);
  fill(tables->green, cx.greenMul, cx.greenAdd);
  fill(tables->red, cx.redMul, cx.redAdd);
  fill(tables->alpha, cx.alphaMul, cx.alphaAdd);
  tables->alpha[0] = 0;
  tables->alphaInvolved = cx.alphaMul < 256 || cx.alphaAdd < 0 || transparent;
  return tables;
}

PaintColor texel(const Bitmap& bitmap, int32_t x, int32_t y) {
  const uint8_t* row = bitmap.row(y);
  switch (bitmap.format) {
    case BitmapFormat::Palette8: {
      const uint8_t* e = bitmap.palette->entries[row[x]];
      return PaintColor{e[0], e[1], e[2], e[3]};
    }
    case BitmapFormat::Rgb555: {
      uint32_t p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
      return PaintColor{expand5To8(p), expand5To8(p >> 5), expand5To8(p >> 10), 255};
    }
    default: {
      const uint8_t* e = row + 4 * size_t(x);
      return PaintColor{e[0], e[1], e[2], e[3]};
    }
  }
}

PaintColor transformTexel(const BitmapColorTables& t, PaintColor c) {
  if (!t.alphaInvolved) return PaintColor{t.blue[c.blue], t.green[c.green], t.red[c.red], t.alpha[c.alpha]};
  uint32_t a = c.alpha, a2 = t.alpha[a];
  if (a2 == 0) return PaintColor{};
  auto lane = [&](const uint8_t* table, uint32_t v) {
    if (a != 255) v = std::min<uint32_t>((v * (0xFF00 / a)) >> 8, 255);
    return uint16_t((table[v] * (a2 + 1)) >> 8);
  };
  return PaintColor{lane(t.blue, c.blue), lane(t.green, c.green), lane(t.red, c.red), uint16_t(a2)};
}

struct BilinearWeights {
  uint8_t w[64][4];  // (fy << 3 | fx): w00, w10, w01, w11, adding up to 8
  BilinearWeights() {
    for (int fy = 0; fy < 8; ++fy) {
      for (int fx = 0; fx < 8; ++fx) {
        int raw[4] = {(8 - fx) * (8 - fy), fx * (8 - fy), (8 - fx) * fy, fx * fy};
        uint8_t* set = w[fy << 3 | fx];
        int sum = 0, largest = 0;
        for (int i = 0; i < 4; ++i) {
          set[i] = uint8_t((raw[i] + 4) >> 3);
          sum += set[i];
          if (set[i] > set[largest]) largest = i;
        }
        set[largest] = uint8_t(set[largest] + 8 - sum);
      }
    }
  }
};

const BilinearWeights& bilinearWeights() {
  static const BilinearWeights table;
  return table;
}

// Opaque bitmaps weight only the colors, blue from its top seven bits as the
// packed sum of the fast path has it.
PaintColor bilinearTexel(const Bitmap& bm, bool transparent, int64_t u, int64_t v) {
  int32_t x = int32_t(u >> 16), y = int32_t(v >> 16);
  int32_t x1 = x + 1 == bm.width ? 0 : x + 1;
  int32_t y1 = y + 1 == bm.height ? 0 : y + 1;
  const uint8_t* w = bilinearWeights().w[((v & 0xFFFF) >> 13) << 3 | ((u & 0xFFFF) >> 13)];
  PaintColor c[4] = {texel(bm, x, y), texel(bm, x1, y), texel(bm, x, y1), texel(bm, x1, y1)};
  uint32_t b = 0, g = 0, r = 0, a = 0;
  for (int i = 0; i < 4; ++i) {
    b += w[i] * (transparent ? c[i].blue : uint32_t(c[i].blue >> 1));
    g += w[i] * c[i].green;
    r += w[i] * c[i].red;
    a += w[i] * c[i].alpha;
  }
  if (!transparent) return PaintColor{uint16_t((b >> 3) << 1), uint16_t(g >> 3), uint16_t(r >> 3), 255};
  return PaintColor{uint16_t(b >> 3), uint16_t(g >> 3), uint16_t(r >> 3), uint16_t(a >> 3)};
}

int64_t floorMod(int64_t v, int64_t m) {
  int64_t r = v % m;
  return r < 0 ? r + m : r;
}

// Calls visit(i, u, v) with the 16.16 bitmap position of each pixel of the
// run, already inside the bitmap: wrapped for repeating fills, clamped for
// clamped ones (to the last texel's origin when smoothing, whose right and
// bottom neighbours then weigh nothing, else anywhere in the last texel).
template <typename Visit>
void visitSamples(const PaintStyle& style, int x0, int y, int count, Visit visit) {
  const Bitmap& bm = *style.bitmap;
  const Matrix& m = style.inversePaint;
  Point start = transformPoint(m, Point{int32_t(uint32_t(x0) << 16), int32_t(uint32_t(y) << 16)});
  if (style.gradientType & kBitmapClamped) {
    const int64_t last = style.smoothing ? 0 : 0xFFFF;
    const int64_t maxU = (int64_t(bm.width - 1) << 16) + last, maxV = (int64_t(bm.height - 1) << 16) + last;
    uint32_t u = uint32_t(start.x), v = uint32_t(start.y);
    for (int i = 0; i < count; ++i) {
      visit(i, std::clamp<int64_t>(int32_t(u), 0, maxU), std::clamp<int64_t>(int32_t(v), 0, maxV));
      u += uint32_t(m.a);
      v += uint32_t(m.b);
    }
    return;
  }
  const int64_t w = int64_t(bm.width) << 16, h = int64_t(bm.height) << 16;
  int64_t u = floorMod(start.x, w), v = floorMod(start.y, h);
  const int64_t du = floorMod(m.a, w), dv = floorMod(m.b, h);
  for (int i = 0; i < count; ++i) {
    visit(i, u, v);
    u += du;
    if (u >= w) u -= w;
    v += dv;
    if (v >= h) v -= h;
  }
}

// Nearest texels written straight into a direct-color frame row, converted
// by truncation as a solid run would be.
template <typename Pack>
void copyNearest(const PaintStyle& style, uint8_t* row, int x0, int y, int count, int bytesPerPixel, Pack pack) {
  const Bitmap& bm = *style.bitmap;
  uint8_t* out = row + size_t(x0) * bytesPerPixel;
  visitSamples(style, x0, y, count, [&](int i, int64_t u, int64_t v) {
    pack(out + size_t(i) * bytesPerPixel, texel(bm, int32_t(u >> 16), int32_t(v >> 16)));
  });
}

// An unscaled, unturned fill of a 32-bit bitmap steps one texel a pixel
// along one texel row, so a 32-bit frame row takes whole stretches of it:
// copyNearest's result, stretch by stretch. False when a run's positions
// would leave the 32-bit range, where the stepping wraps.
bool copyTexelRows(const PaintStyle& style, uint8_t* row, int x0, int y, int count) {
  const Bitmap& bm = *style.bitmap;
  const Matrix& m = style.inversePaint;
  if (bm.format != BitmapFormat::Bgra32 || m.a != kFixedOne || m.b != 0) return false;
  Point start = transformPoint(m, Point{int32_t(uint32_t(x0) << 16), int32_t(uint32_t(y) << 16)});
  uint8_t* out = row + 4 * size_t(x0);
  auto copy = [&out](const uint8_t* from, int n) {
    std::memcpy(out, from, 4 * size_t(n));
    out += 4 * size_t(n);
  };
  auto repeat = [&out](const uint8_t* texel, int n) {
    for (int i = 0; i < n; ++i, out += 4) std::memcpy(out, texel, 4);
  };
  if (style.gradientType & kBitmapClamped) {
    if (int64_t(start.x) + int64_t(count - 1) * kFixedOne > INT32_MAX) return false;
    const uint8_t* texels = bm.row(std::clamp(start.y >> 16, 0, bm.height - 1));
    const int64_t first = start.x >> 16;  // texel of the run's first pixel
    int before = int(std::clamp<int64_t>(-first, 0, count));
    int inside = int(std::clamp<int64_t>(bm.width - std::max<int64_t>(first, 0), 0, count - before));
    repeat(texels, before);
    copy(texels + 4 * std::max<int64_t>(first, 0), inside);
    repeat(texels + 4 * size_t(bm.width - 1), count - before - inside);
    return true;
  }
  const uint8_t* texels = bm.row(int32_t(floorMod(start.y, int64_t(bm.height) << 16) >> 16));
  int px = int(floorMod(start.x, int64_t(bm.width) << 16) >> 16);
  while (count > 0) {
    int n = std::min(count, bm.width - px);
    copy(texels + 4 * size_t(px), n);
    count -= n;
    px = 0;
  }
  return true;
}

}  // namespace

void prepareBitmapMatrix(PaintStyle& style, const Matrix& device, int shift, int movieVersion) {
  int f = 1 << shift;
  Matrix paint;
  if (translationFits(style.fillMatrix) && translationFits(device)) {
    Matrix fill = translationTimes65536(style.fillMatrix);
    Matrix dev = translationTimes65536(device);
    paint = movieVersion >= 7 ? scaleDownDeviceMatrix(concatenate(fill, dev), f)
                              : concatenate(fill, scaleDownDeviceMatrix(dev, f));
  } else {
    paint = paintMatrixInFloat(style.fillMatrix, device, f);
  }
  style.inversePaint = invert(paint);
}

bool rasterSmoothsBitmaps(int factor, bool best, int32_t level0FrameCount) {
  return factor > 1 && (best || level0FrameCount < 2);
}

bool isUnscaledInverse(const Matrix& m) {
  int64_t a = std::abs(int64_t(m.a));
  return a >= kFixedOne - 15 && a <= kFixedOne + 16 && m.b == 0 && m.c == 0;
}

void chooseBitmapSampling(PaintStyle& style, bool rasterSmooths) {
  style.smoothing = rasterSmooths && !(style.gradientType & kBitmapNoSmoothing) && !isUnscaledInverse(style.inversePaint);
}

bool attachBitmap(PaintStyle& style, Bitmap* bitmap, const ColorTransform& cx) {
  if (!bitmap || !samplable(*bitmap)) return false;
  bool transparent = bitmap->hasTransparency || (cx.flags && (cx.alphaMul < 256 || cx.alphaAdd < 0));
  BitmapColorTables* tables = nullptr;
  if (cx.flags) tables = buildColorTables(cx, transparent);  // none: drawn untransformed
  releaseStyleData(style);
  bitmap->lock();
  style.kind = PaintKind::Bitmap;
  style.bitmap = bitmap;
  style.colorTables = tables;
  style.transparent = transparent;
  return true;
}

void bitmapRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out) {
  const Bitmap& bm = *style.bitmap;
  if (style.smoothing) {
    visitSamples(style, x0, y, count,
                 [&](int i, int64_t u, int64_t v) { out[i] = bilinearTexel(bm, style.transparent, u, v); });
  } else {
    visitSamples(style, x0, y, count,
                 [&](int i, int64_t u, int64_t v) { out[i] = texel(bm, int32_t(u >> 16), int32_t(v >> 16)); });
  }
  if (style.colorTables) {
    for (int i = 0; i < count; ++i) out[i] = transformTexel(*style.colorTables, out[i]);
  }
}

bool copyBitmapRun(const PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1) {
  if (style.kind != PaintKind::Bitmap || style.smoothing || style.colorTables || style.highlight) return false;
  if (y < 0 || y >= frame.height()) return true;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, frame.width());
  if (x0 >= x1) return true;
  uint8_t* row = frame.row(y);
  const int count = x1 - x0;
  switch (frame.format()) {
    case PixelFormat::Bgra32:
    case PixelFormat::Bgra32Alt:
      if (copyTexelRows(style, row, x0, y, count)) return true;
      copyNearest(style, row, x0, y, count, 4, [](uint8_t* p, PaintColor c) {
        p[0] = uint8_t(c.blue), p[1] = uint8_t(c.green), p[2] = uint8_t(c.red), p[3] = uint8_t(c.alpha);
      });
      return true;
    case PixelFormat::Bgr24:
      copyNearest(style, row, x0, y, count, 3, [](uint8_t* p, PaintColor c) {
        p[0] = uint8_t(c.blue), p[1] = uint8_t(c.green), p[2] = uint8_t(c.red);
      });
      return true;
    // A 5-5-5 texel widens to 8n + 7, which truncates back to n: the copy is exact.
    case PixelFormat::Rgb555:
      copyNearest(style, row, x0, y, count, 2, [](uint8_t* p, PaintColor c) {
        uint16_t v = uint16_t((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3);
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      });
      return true;
    case PixelFormat::Rgb565:
      copyNearest(style, row, x0, y, count, 2, [](uint8_t* p, PaintColor c) {
        uint16_t v = uint16_t((c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
      });
      return true;
    default:
      return false;  // palette frames go through their color conversion
  }
}

PaintColor bitmapColorAt(const PaintStyle& style, int x, int y) {
  PaintColor c;
  bitmapRun(style, x, y, 1, &c);
  return c;
}

}  // namespace lumora
