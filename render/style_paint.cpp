/*
 * Fills, blends and writes horizontal pixel runs for one paint style, using the solid color
 * directly and gradientRun for patterned styles. Patterned runs are worked in chunks of
 * kCompositeChunk pixels, so one fixed stack buffer serves a run of any length. compositeStackRun
 * layers several styles over a single span, with the bottom style last in the array.
 */
#include "render/style_paint.h"

#include <algorithm>

#include "render/compositing.h"
#include "render/gradient.h"

namespace lumora {

void computeStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* out) {
  if (style.paintsPattern()) {
    gradientRun(style, x0, y, count, out);
    return;
  }
  std::fill(out, out + count, style.color);
}

void blendStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* buffer) {
  if (!style.paintsPattern()) {
    blendSolidRun(style.color, buffer, count);
    return;
  }
  // Pattern colors are computed chunk by chunk into this buffer, and each one is composited over
  // the matching pixel already in `buffer`.
  PaintColor colors[kCompositeChunk];
  for (int done = 0; done < count; done += kCompositeChunk) {
    int n = std::min(kCompositeChunk, count - done);
    gradientRun(style, x0 + done, y, n, colors);
    for (int i = 0; i < n; ++i) buffer[done + i] = compositeOver(colors[i], buffer[done + i]);
  }
}

void writeStyleRun(PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1) {
  if (!style.paintsPattern()) {
    frame.writeSolid(y, x0, x1, style.color);
    return;
  }
  PaintColor colors[kCompositeChunk];
  for (int x = x0; x < x1; x += kCompositeChunk) {
    int n = std::min(kCompositeChunk, x1 - x);
    gradientRun(style, x, y, n, colors);
    frame.writeRow(y, x, x + n, colors);
  }
}

PaintColor styleColorAt(PaintStyle& style, int x, int y) {
  if (!style.paintsPattern()) return style.color;
  // The style keeps a one-pixel cache, so repeated lookups at the same x and y reuse the last
  // gradient color.
  if (style.cachedX != x || style.cachedY != y) {
    style.cachedColor = gradientColorAt(style, x, y);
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
    // The stack runs top first, so index count-1 is the bottom style and blending walks down to
    // index 0. For example, with count 3 the bottom is stack[2], then stack[1] and stack[0] are
    // blended over it.
    int next = count - 1;  // the next style to apply, going up
    PaintStyle& bottom = *stack[next];
    if (bottom.isOpaque() && bottom.isSolid()) {
      PaintColor c = bottom.color;
      --next;
      while (next >= 0 && stack[next]->isSolid()) c = compositeOver(stack[next--]->color, c);
      std::fill(chunk, chunk + n, c);
    } else if (bottom.isOpaque()) {
      computeStyleRun(bottom, x, y, n, chunk);
      --next;
    } else {
      // Nothing opaque lies beneath a transparent bottom, so the chunk starts from the pixels the
      // frame already holds.
      frame.readRow(y, x, x + n, chunk);
    }
    for (; next >= 0; --next) blendStyleRun(*stack[next], x, y, n, chunk);
    frame.writeRow(y, x, x + n, chunk);
  }
}

}  // namespace lumora
