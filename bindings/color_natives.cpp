/*
 * Implements the four Color methods on a clip's colour transform. colorNatives finds the clip with
 * targetClip. setRGB and setTransform change a copy of the current transform, recompute its flags
 * and hand it to the clip, while getRGB and getTransform read the current one. kChannels pairs
 * each script property name with its transform members, so one loop covers red, green, blue and
 * alpha.
 */
#include "bindings/color_natives.h"

#include <cmath>
#include <string>

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

// Pointers to members let one loop reach each channel's multiplier and offset fields.
struct Channel {
  const char* multiplier;  // "ra" ...
  const char* offset;      // "rb" ...
  int16_t ColorTransform::*mul;
  int16_t ColorTransform::*add;
};

constexpr Channel kChannels[] = {
    {"ra", "rb", &ColorTransform::redMul, &ColorTransform::redAdd},
    {"ga", "gb", &ColorTransform::greenMul, &ColorTransform::greenAdd},
    {"ba", "bb", &ColorTransform::blueMul, &ColorTransform::blueAdd},
    {"aa", "ab", &ColorTransform::alphaMul, &ColorTransform::alphaAdd},
};

// NaN becomes 0, and other values are truncated toward zero and clamped, so 40000 gives 32767 and
// -12.7 gives -12.
int16_t clamp16(double v) {
  if (std::isnan(v)) return 0;
  return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// The flags say which halves differ from the identity.
void refreshFlags(ColorTransform& cx) {
  // The flags are cleared first, so a transform set back to the identity loses the flags it had.
  cx.flags = 0;
  for (const Channel& c : kChannels) {
    if (cx.*c.mul != 256) cx.flags |= ColorTransform::kHasMultiply;
    if (cx.*c.add != 0) cx.flags |= ColorTransform::kHasAdd;
  }
}

InstanceClip* targetClip(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  ScriptObject* self = call.thisValue.objectOrClipObject();
  if (!self) return nullptr;
  // A clip value is used directly, but only if the host lets the running code reach it. Any other
  // value becomes text and is resolved as a path from call.target.
  ScriptValue target = self->get(rt, Atom::intern("target").get());
  if (InstanceClip* clip = InstanceClip::of(target.asClip())) return rt.host().mayReach(clip) ? clip : nullptr;
  InstanceClip* from = InstanceClip::of(call.target);
  if (!from) return nullptr;
  return InstanceClip::of(from->scripts().resolveTarget(from, toText(rt, target)));
}

void setTransform(NativeCallRecord& call, InstanceClip& clip) {
  ScriptRuntime& rt = call.rt;
  ScriptObject* t = objectArgument(call, 0);
  if (!t) return;
  // Starting from the current transform lets channels the object gives no value for keep theirs.
  ColorTransform cx = clip.instance().colorTransform;
  for (const Channel& c : kChannels) {
    ScriptValue v;
    // This turns a percent into 8.8, so 50 becomes 128 and 100 becomes 256.
    if (t->get(rt, Atom::intern(c.multiplier).get(), v, true)) cx.*c.mul = clamp16(toNumber(rt, v) * 2.56);
    if (t->get(rt, Atom::intern(c.offset).get(), v, true)) cx.*c.add = clamp16(toInteger(rt, v));
  }
  refreshFlags(cx);
  clip.setColorTransform(cx);
}

void getTransform(NativeCallRecord& call, const ColorTransform& cx) {
  ScriptRuntime& rt = call.rt;
  ScriptObject* o = newObject(rt, Atom::intern("Object").get());
  if (!o) return;
  call.result = ScriptValue::object(o);  // holds it while it fills
  for (const Channel& c : kChannels) {
    // Multiplying by 100/256 gives back the percent, so 128 reads as 50.
    o->put(rt, Atom::intern(c.multiplier).get(), ScriptValue::number(cx.*c.mul * 0.390625));
    o->put(rt, Atom::intern(c.offset).get(), ScriptValue::number(cx.*c.add));
  }
}

}  // namespace

void colorNatives(NativeCallRecord& call) {
  call.result.clear();
  InstanceClip* clip = targetClip(call);
  if (!clip) return;
  const ColorTransform& now = clip->instance().colorTransform;
  switch (call.method) {
    case 0: {
      if (call.args.empty()) return;
      const int32_t n = toInteger(call.rt, call.args[0]);
      ColorTransform cx = now;
      // Zero multipliers leave only the offsets, so the clip shows one solid colour and alpha is
      // untouched. For example, 0xFF8000 gives offsets 255, 128 and 0.
      cx.redMul = cx.greenMul = cx.blueMul = 0;
      cx.redAdd = int16_t((n >> 16) & 0xFF);
      cx.greenAdd = int16_t((n >> 8) & 0xFF);
      cx.blueAdd = int16_t(n & 0xFF);
      refreshFlags(cx);
      clip->setColorTransform(cx);
      return;
    }
    case 1: setTransform(call, *clip); return;
    // The offsets are packed back, so 255, 128 and 0 give 0xFF8000.
    case 2: call.result = ScriptValue::number((now.redAdd << 16) | (now.greenAdd << 8) | now.blueAdd); return;
    case 3: getTransform(call, now); return;
    default: return;
  }
}

}  // namespace lumora
