/*
 * Turns a style into colors for one run of one row and moves them into the frame. Solid styles
 * fill or blend a single color, while patterned styles (a gradient with a ramp, a bitmap with
 * pixels) go through patternRun in chunks of kCompositeChunk pixels, so every local buffer stays
 * fixed-size. writeStyleRun serves an opaque top style alone, compositeStackRun a whole stack from
 * bottom to top, and styleColorAt single pixels through a one-pixel cache.
 */
#include "render/paint/style_paint.h"

#include <algorithm>

#include "render/paint/compositing.h"
#include "render/paint/bitmap_fill.h"
#include "render/paint/gradient.h"

namespace lumora {
namespace {

// Only reached once paintsPattern() holds, so any kind other than Bitmap here is a gradient that
// has a ramp.
void patternRun(const PaintStyle& style, int x0, int y, int count, PaintColor* out) {
  if (style.kind == PaintKind::Bitmap) bitmapRun(style, x0, y, count, out);
  else gradientRun(style, x0, y, count, out);
}

}  // namespace

void computeStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* out) {
  if (style.paintsPattern()) {
    patternRun(style, x0, y, count, out);
    return;
  }
  // This also covers Mask, and gradient or bitmap kinds without their data: these paint the
  // fallback color.
  std::fill(out, out + count, style.color);
}

void blendStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* buffer) {
  if (!style.paintsPattern()) {
    blendSolidRun(style.color, buffer, count);
    return;
  }
  // Chunking bounds the stack buffer: a count of 600 runs as 256, 256 and 88 pixels.
  PaintColor colors[kCompositeChunk];
  for (int done = 0; done < count; done += kCompositeChunk) {
    int n = std::min(kCompositeChunk, count - done);
    patternRun(style, x0 + done, y, n, colors);
    for (int i = 0; i < n; ++i) buffer[done + i] = compositeOver(colors[i], buffer[done + i]);
  }
}

namespace {

// A highlighted solid run alternates the style's color (pattern bit set)
// with white (mode 1) or the inverted color (modes 2 and 3).
void writeHighlightedSolid(const PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1) {
  const PaintColor c = style.color;
  // Mode 1 pairs the color with opaque white, and other modes pair it with its inverse, so a blue
  // of 40 becomes 215, always opaque.
  PaintColor other = style.highlight == 1
                         ? PaintColor{255, 255, 255, 255}
                         : PaintColor{uint16_t(255 - c.blue), uint16_t(255 - c.green), uint16_t(255 - c.red), 255};
  uint16_t pattern = style.highlight == 1 ? 0xA5A5 : style.highlight == 2 ? 0x7FDF : 0;
  PaintColor colors[kCompositeChunk];
  for (int x = x0; x < x1; x += kCompositeChunk) {
    int n = std::min(kCompositeChunk, x1 - x);
    for (int i = 0; i < n; ++i) colors[i] = patternBit(pattern, x + i, y) ? c : other;
    frame.writeRow(y, x, x + n, colors);
  }
}

// Patterned fills: mode 1 lightens every pixel, modes 2 and 3 lighten more
// the pixels whose pattern bit is clear.
void highlightColors(int mode, int x0, int y, int count, PaintColor* colors) {
  uint16_t pattern = mode == 2 ? 0x7FDF : 0;
  for (int i = 0; i < count; ++i) {
    PaintColor& c = colors[i];
    if (mode == 1) {
      // Halfway toward white: a channel of 0 becomes 128 and 255 stays 255, with alpha forced to
      // 255.
      c = {uint16_t((c.blue >> 1) + 128), uint16_t((c.green >> 1) + 128), uint16_t((c.red >> 1) + 128), 255};
    } else if (!patternBit(pattern, x0 + i, y)) {
      // Three quarters toward white: 0 becomes 191 and 255 becomes 254.
      c = {uint16_t((c.blue >> 2) + 191), uint16_t((c.green >> 2) + 191), uint16_t((c.red >> 2) + 191), 255};
    }
  }
}

}  // namespace

void writeStyleRun(PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1) {
  if (!style.paintsPattern()) {
    if (style.highlight) writeHighlightedSolid(style, frame, y, x0, x1);
    else frame.writeSolid(y, x0, x1, style.color);
    return;
  }
  // copyBitmapRun reports whether it wrote the run itself; if it did not, the colors are evaluated
  // and written chunk by chunk.
  if (copyBitmapRun(style, frame, y, x0, x1)) return;
  PaintColor colors[kCompositeChunk];
  for (int x = x0; x < x1; x += kCompositeChunk) {
    int n = std::min(kCompositeChunk, x1 - x);
    patternRun(style, x, y, n, colors);
    if (style.highlight) highlightColors(style.highlight, x, y, n, colors);
    frame.writeRow(y, x, x + n, colors);
  }
}

PaintColor styleColorAt(PaintStyle& style, int x, int y) {
  if (!style.paintsPattern()) return style.color;
  // The cache holds a single pixel, so any other x or y evaluates again and replaces it.
  if (style.cachedX != x || style.cachedY != y) {
    style.cachedColor =
        style.kind == PaintKind::Bitmap ? bitmapColorAt(style, x, y) : gradientColorAt(style, x, y);
    style.cachedX = x;
    style.cachedY = y;
  }
  return style.cachedColor;
}

// The bottom style starts the chunk: an opaque solid one folds the solid
// styles right above it into one color first; a transparent one is blended
// over what the frame holds.
void compositeStackRun(PaintStyle* const* stack, int count, FrameBuffer& frame, int y, int x0, int x1) {
  if (count <= 0) return;
  PaintColor chunk[kCompositeChunk];
  for (int x = x0; x < x1; x += kCompositeChunk) {
    int n = std::min(kCompositeChunk, x1 - x);
    int next = count - 1;  // the next style to apply, going up
    PaintStyle& bottom = *stack[next];
    // For an opaque red bottom, a half-transparent solid above it and a gradient on top, the two
    // solids fold into one fill color, and only the gradient is blended per pixel.
    if (bottom.isOpaque() && bottom.isSolid()) {
      PaintColor c = bottom.color;
      --next;
      while (next >= 0 && stack[next]->isSolid()) c = compositeOver(stack[next--]->color, c);
      std::fill(chunk, chunk + n, c);
    } else if (bottom.isOpaque()) {
      computeStyleRun(bottom, x, y, n, chunk);
      --next;
    } else {
      // A transparent bottom consumes nothing here: every style, the bottom included, is blended
      // over the frame's current pixels.
      frame.readRow(y, x, x + n, chunk);
    }
    for (; next >= 0; --next) blendStyleRun(*stack[next], x, y, n, chunk);
    frame.writeRow(y, x, x + n, chunk);
  }
}

}  // namespace lumora
