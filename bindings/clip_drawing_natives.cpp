/*
 * Routes MovieClip drawing methods by number onto the instance's ClipDrawing, which is created on
 * first use. Script arguments are converted along the way: pixels to twips, alpha percentages
 * clamped, colours split into bytes. A gradient fill is checked in full first: five arguments, a
 * known type, arrays of equal length, ratios within 0..255 and a complete matrix object. Any
 * failed check drops the call without error. Methods 1 to 8 that reach the drawing, and clear even
 * without one, mark the instance changed in the display list. createEmptyMovieClip only places a
 * clip.
 */
#include "bindings/clip_drawing_natives.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/stage/clip_drawing.h"
#include "core/stage/display_list.h"
#include "core/stage/instance.h"
#include "base/matrix.h"
#include "core/player/player.h"
#include "bindings/clip_geometry.h"
#include "bindings/clip_methods.h"
#include "script/vm/conversions.h"
#include "bindings/instance_clip.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

// Alpha percent, 100 when absent, within 0..100.
int32_t alphaArgument(NativeCallRecord& call, size_t i) {
  // For example, 150 gives 100, -5 gives 0, and an absent argument gives 100.
  return clampTo(int32_t(givenIntegerArgument(call, i, 100)), 0, 100);
}

Point pointArgument(NativeCallRecord& call, size_t i) {
  // Reads x and y from arguments i and i + 1. For example, (1.5, 2) pixels becomes (30, 40) twips.
  return Point{pixelsToTwips(toNumber(call.rt, argumentAt(call, i))),
               pixelsToTwips(toNumber(call.rt, argumentAt(call, i + 1)))};
}

ClipDrawing* drawingOf(Instance& instance) {
  // Uses a nothrow allocation, so a failure leaves the drawing null and callers return without
  // drawing.
  if (!instance.drawing) instance.drawing.reset(new (std::nothrow) ClipDrawing);
  return instance.drawing.get();
}

void beginFill(NativeCallRecord& call, ClipDrawing& d) {
  // With no first argument the fill is turned off.
  const bool noFill = !givenArgument(call, 0);
  const uint32_t color = noFill ? 0xFFFFFF : uint32_t(toInteger(call.rt, argumentAt(call, 0)));
  d.solidFill(noFill, color, alphaArgument(call, 1));
}

// ---- beginGradientFill ----

bool propertyOf(ScriptRuntime& rt, ScriptObject& object, const char* name, double& out) {
  AtomRef atom = Atom::intern(name);
  const ScriptValue v = object.get(rt, atom.get());
  // Only undefined counts as absent. Any other value is converted, and a NaN from that becomes 0
  // later in toward0.
  if (v.isUndefined()) return false;
  out = toNumber(rt, v);
  return true;
}

int32_t toward0(double v) {
  if (std::isnan(v)) return 0;
  // Truncates before clamping: -2.7 gives -2, 3e10 gives INT32_MAX and NaN gives 0.
  return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// The box form: scaled to w by h pixels, then turned by r radians, centred
// on the box.
bool boxMatrix(ScriptRuntime& rt, ScriptObject& m, Matrix& out) {
  double x, y, w, h, r;
  if (!propertyOf(rt, m, "x", x) || !propertyOf(rt, m, "y", y) || !propertyOf(rt, m, "w", w) ||
      !propertyOf(rt, m, "h", h) || !propertyOf(rt, m, "r", r))
    return false;
  const Matrix scale = scaleMatrix(toward0(w * 40), toward0(h * 40));
  // r is turned from radians to degrees before scaling.
  out = concatenate(scale, rotationMatrix(toward0(r * 57.29577951308232 * 65536)));
  // The translation is the box centre in twips. For example, x 10 and w 100 give (10 + 50) * 20 =
  // 1200.
  out.tx = toward0((x + w / 2) * 20);
  out.ty = toward0((y + h / 2) * 20);
  return true;
}

// The 3x3 form: a b / d e / g h, rows mapping x and y.
bool plainMatrix(ScriptRuntime& rt, ScriptObject& m, Matrix& out) {
  double a, b, d, e, g, h;
  if (!propertyOf(rt, m, "a", a) || !propertyOf(rt, m, "b", b) || !propertyOf(rt, m, "d", d) ||
      !propertyOf(rt, m, "e", e) || !propertyOf(rt, m, "g", g) || !propertyOf(rt, m, "h", h))
    return false;
  // The script's d and e fill the matrix's c and d. g and h are a pixel offset, so g 5 gives tx
  // 100.
  out.a = toward0(a * 40);
  out.b = toward0(b * 40);
  out.c = toward0(d * 40);
  out.d = toward0(e * 40);
  out.tx = toward0(g * 20);
  out.ty = toward0(h * 20);
  return true;
}

bool gradientMatrix(ScriptRuntime& rt, ScriptObject& m, Matrix& out) {
  AtomRef typeName = Atom::intern("matrixType");
  const ScriptValue type = m.get(rt, typeName.get());
  // When matrixType is present, only "box" is accepted, and any other type fails the whole fill.
  // The a..h form is used only when matrixType is absent.
  if (!type.isUndefined()) return toText(rt, type) == "box" && boxMatrix(rt, m, out);
  return plainMatrix(rt, m, out);
}

int32_t lengthOf(ScriptRuntime& rt, ScriptObject& array) {
  AtomRef length = Atom::intern("length");
  return toInteger(rt, array.get(rt, length.get()));
}

ScriptValue elementOf(ScriptRuntime& rt, ScriptObject& array, int32_t i) {
  AtomRef index = Atom::fromInteger(i);
  return array.get(rt, index.get());
}

bool gradientRecords(ScriptRuntime& rt, ScriptObject& colors, ScriptObject& alphas, ScriptObject& ratios,
                     DrawGradient& g) {
  const int32_t n = lengthOf(rt, colors);
  // All three arrays must report the same length, or the fill fails.
  if (n != lengthOf(rt, alphas) || n != lengthOf(rt, ratios)) return false;
  // Records past kMaxDrawGradientRecords are ignored, and a negative length gives zero records.
  g.count = std::clamp(n, 0, kMaxDrawGradientRecords);
  for (int i = 0; i < g.count; ++i) {
    const int32_t ratio = toInteger(rt, elementOf(rt, ratios, i));
    // A ratio out of range fails the whole fill, even after earlier records were filled in.
    if (ratio < 0 || ratio > 255) return false;
    const uint32_t rgb = uint32_t(toInteger(rt, elementOf(rt, colors, i)));
    const int32_t alpha = clampTo(toInteger(rt, elementOf(rt, alphas, i)), 0, 100);
    g.ratios[i] = uint8_t(ratio);
    // The colour bytes come from 0xRRGGBB. The alpha percent is scaled to 0..255 and truncated, so
    // 50 gives 127.
    g.colors[i] = RgbaColor{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(int32_t(alpha * 0.01 * 255))};
  }
  return true;
}

void beginGradientFill(NativeCallRecord& call, ClipDrawing& d) {
  ScriptRuntime& rt = call.rt;
  // Without a first argument the gradient fill is turned off, with the same leading flag beginFill
  // uses for no fill.
  if (!givenArgument(call, 0)) {
    d.gradientFill(true, DrawGradient{}, true);
    return;
  }
  // Anything other than exactly five arguments ignores the call.
  if (call.args.size() != 5) return;
  const std::string type = toText(rt, argumentAt(call, 0));
  if (type != "linear" && type != "radial") return;
  ScriptObject* colors = objectArgument(call, 1);
  ScriptObject* alphas = objectArgument(call, 2);
  ScriptObject* ratios = objectArgument(call, 3);
  ScriptObject* matrix = objectArgument(call, 4);
  if (!colors || !alphas || !ratios || !matrix) return;
  DrawGradient g;
  if (!gradientRecords(rt, *colors, *alphas, *ratios, g) || !gradientMatrix(rt, *matrix, g.matrix)) return;
  d.gradientFill(false, g, type == "linear");
}

void lineStyle(NativeCallRecord& call, ClipDrawing& d) {
  const bool noLine = !givenArgument(call, 0);
  // Thickness is clamped to 0..255 pixels, then turned into twips, so 3 gives 60.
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
  if (call.method == 0) {
    // Method 0 never touches the drawing. The result is the new clip, or stays cleared when
    // placement fails.
    InstanceClip* made = createEmptyClip(*self, toText(call.rt, argumentAt(call, 0)), argumentAt(call, 1));
    if (made) call.result = ScriptValue::clip(made);
    return;
  }
  if (call.method > 8) return;
  if (call.method == 8) {
    // Clear does not create a drawing when none exists.
    if (me.drawing) me.drawing->clear();
  } else {
    ClipDrawing* d = drawingOf(me);
    if (!d) return;
    switch (call.method) {
      case 1: beginFill(call, *d); break;
      case 2: beginGradientFill(call, *d); break;
      case 3: d->moveTo(pointArgument(call, 0)); break;
      case 4: d->lineTo(pointArgument(call, 0)); break;
      case 5: d->curveTo(pointArgument(call, 0), pointArgument(call, 2)); break;
      case 6: lineStyle(call, *d); break;
      case 7: d->endFill(); break;
      default: return;
    }
  }
  // Reached after every drawing method, including a gradient fill that was rejected.
  self->player().displayList().markChanged(me);
}

}  // namespace lumora
