#pragma once
// How a style produces colors for a run and how a visible stack of styles
// reaches the frame: the run writer paints an opaque top style directly, the
// blender composites a style over a buffer, and per-pixel evaluation serves
// the anti-aliased resolve.
#include "render/image/frame_buffer.h"
#include "render/paint/paint_style.h"

namespace lumora {

constexpr int kCompositeChunk = 256;

// The style's colors for pixels x0 .. x0 + count - 1 of row y.
void computeStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* out);
// buffer[i] := color(x0 + i) over buffer[i].
void blendStyleRun(PaintStyle& style, int x0, int y, int count, PaintColor* buffer);
// Paints pixels x0 .. x1 - 1 of row y with the style alone.
void writeStyleRun(PaintStyle& style, FrameBuffer& frame, int y, int x0, int x1);
// The style's color at one pixel; remembered for repeated questions.
PaintColor styleColorAt(PaintStyle& style, int x, int y);

// Composites a visible stack (stack[0] on top, stack[count - 1] at the
// bottom) over pixels x0 .. x1 - 1 of row y, in chunks of 256 pixels. A
// transparent bottom composites over what the frame holds.
void compositeStackRun(PaintStyle* const* stack, int count, FrameBuffer& frame, int y, int x0, int x1);

}  // namespace lumora
