/*
 * Carries out the drawing methods that scripts call on a clip. Methods 1 and 3 to 8 act on the
 * instance's ClipDrawing, which is made on first use. Method 2 returns without drawing and without
 * marking the instance. Point arguments are converted from pixels to twips and alpha is clamped to
 * 0..100. Each call that acts marks the instance changed in the display list.
 */
#include "script/clip_drawing_natives.h"

#include <algorithm>
#include <cmath>

#include "core/clip_drawing.h"
#include "core/display_list.h"
#include "core/instance.h"
#include "core/player.h"
#include "script/clip_geometry.h"
#include "script/conversions.h"
#include "script/instance_clip.h"
#include "script/native_arguments.h"

namespace lumora {
namespace {

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

// Alpha percent, 100 when absent, within 0..100.
int32_t alphaArgument(NativeCallRecord& call, size_t i) {
  // For example, an alpha of 150 gives 100, -5 gives 0, and a missing argument gives 100.
  return givenArgument(call, i) ? clampTo(toInteger(call.rt, argumentAt(call, i)), 0, 100) : 100;
}

Point pointArgument(NativeCallRecord& call, size_t i) {
  return Point{pixelsToTwips(toNumber(call.rt, argumentAt(call, i))),
               pixelsToTwips(toNumber(call.rt, argumentAt(call, i + 1)))};
}

ClipDrawing* drawingOf(Instance& instance) {
  // The drawing is allocated with nothrow. If that fails, the null return makes clipDrawingNatives
  // skip the call.
  if (!instance.drawing) instance.drawing.reset(new (std::nothrow) ClipDrawing);
  return instance.drawing.get();
}

void beginFill(NativeCallRecord& call, ClipDrawing& d) {
  const bool noFill = !givenArgument(call, 0);
  // Without a color argument the fill is marked as none, and 0xFFFFFF is passed as its color.
  const uint32_t color = noFill ? 0xFFFFFF : uint32_t(toInteger(call.rt, argumentAt(call, 0)));
  d.solidFill(noFill, color, alphaArgument(call, 1));
}

void lineStyle(NativeCallRecord& call, ClipDrawing& d) {
  const bool noLine = !givenArgument(call, 0);
  // The width is whole pixels clamped to 0..255 and then multiplied by 20 to give twips, so 3
  // pixels gives 60.
  const int32_t pixels = noLine ? 0 : clampTo(toInteger(call.rt, argumentAt(call, 0)), 0, 255);
  const uint32_t color = uint32_t(toInteger(call.rt, argumentAt(call, 1)));
  d.lineStyle(noLine, pixels * 20, color, alphaArgument(call, 2));
}

}  // namespace

void clipDrawingNatives(NativeCallRecord& call) {
  InstanceClip* self = InstanceClip::of(call.thisValue.asClip());
  call.result.clear();
  if (!self) return;
  Instance& me = self->instance();
  if (call.method < 1 || call.method > 8) return;
  if (call.method == 8) {
    // Clearing never creates a drawing, and an instance without one is still marked changed.
    if (me.drawing) me.drawing->clear();
  } else {
    ClipDrawing* d = drawingOf(me);
    if (!d) return;
    switch (call.method) {
      case 1: beginFill(call, *d); break;
      case 3: d->moveTo(pointArgument(call, 0)); break;
      case 4: d->lineTo(pointArgument(call, 0)); break;
      case 5: d->curveTo(pointArgument(call, 0), pointArgument(call, 2)); break;
      case 6: lineStyle(call, *d); break;
      case 7: d->endFill(); break;
      default: return;
    }
  }
  self->player().displayList().markChanged(me);
}

}  // namespace lumora
