// The clip properties: units, clamps and version rules. Positions are
// twips (20 per pixel), truncated on the way in; scales and rotation are
// kept as written (see InstanceClip) and the matrix is rebuilt from them in
// 16.16 fixed point; alpha is the 8.8 multiplier of the color transform.
#include "bindings/clip_properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "base/fixed.h"
#include "base/fixed_trig.h"
#include "core/stage/instance_paths.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "core/stage/timeline.h"
#include "bindings/clip_geometry.h"
#include "script/vm/conversions.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Indexed by property number; clipPropertyIndex compares against these spellings, so every entry
// must stay lowercase.
constexpr const char* kNames[kClipPropertyCount] = {
    "_x",      "_y",         "_xscale",    "_yscale",       "_currentframe", "_totalframes",
    "_alpha",  "_visible",   "_width",     "_height",       "_rotation",     "_target",
    "_framesloaded", "_name", "_droptarget", "_url",        "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

constexpr double kPi = 3.14159265358979323846;

// A double to an int32, saturating; NaN never reaches here.
int32_t saturate(double v) {
  // The bounds are compared as doubles, so both limits map to the exact INT32 extremes.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Truncated toward zero into 16.16.
Fixed toFixed(double v) { return saturate(v * 65536.0); }

// Lengths are in 16.16 units, so 65536 along the axis gives 1.0, which the callers show as 100.
double axisLength(Fixed x, Fixed y) { return std::hypot(double(x), double(y)) / 65536.0; }

double degrees(double radians) { return radians * 180.0 / kPi; }

// Into -180 ... 180: the floating remainder by 360, then one turn either way.
double reduceDegrees(double r) {
  // fmod keeps the sign: 540 gives 180 and stays, while -270 stays -270 and then becomes 90.
  r = std::fmod(r, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r < -180.0) r += 360.0;
  return r;
}

// The angle to 16.16 degrees; reduced first so that a large angle neither
// overflows nor loses its fraction (sine and cosine have period 360).
Fixed angleToFixed(double r) { return toFixed(std::fmod(r, 360.0)); }

// The x axis comes from xscale and rotation, and the y axis from yscale and rotation plus skew;
// translation is kept from old. For example, xscale 200 at rotation 0 gives a = 131072 and b = 0.
Matrix rebuild(const InstanceClip::Transform& t, const Matrix& old) {
  const Fixed sx = toFixed(t.xscale / 100.0), sy = toFixed(t.yscale / 100.0);
  const Fixed r = angleToFixed(t.rotation), rk = angleToFixed(t.rotation + t.skew);
  Matrix m = old;
  m.a = FixedMul(sx, FixedCos(r));
  m.b = FixedMul(sx, FixedSin(r));
  m.c = -FixedMul(sy, FixedSin(rk));
  m.d = FixedMul(sy, FixedCos(rk));
  return m;
}

// 30 twips read as 1.5.
ScriptValue pixels(int32_t twips) { return ScriptValue::number(twips / 20.0); }

const char* qualityName(const QualityState& q) {
  // Best is checked before the mode.
  if (q.best()) return "BEST";
  switch (q.mode()) {
    case QualityState::Low: return "LOW";
    case QualityState::Medium: return "MEDIUM";
    default: return "HIGH";
  }
}

// Edit-text fields report their position relative to their bounds.
Point textOrigin(const Instance& i) {
  if (i.character && i.character->kind == CharacterKind::EditText) return {i.bounds.xmin, i.bounds.ymin};
  return {0, 0};
}

Movie* movieOf(const Instance& i) {
  // The timeline's movie is preferred; a clip without one falls back to its character's movie.
  if (i.timeline && i.timeline->movie) return i.timeline->movie;
  return i.character ? i.character->movie : nullptr;
}

// Fields keep their scale: a new size moves the far edge of their box, and
// the text is laid out again in it rather than stretched.
void resizeField(Player& player, Instance& field, bool width, double pixels) {
  Rect& box = field.bounds;
  // The request is turned into local units by the ratio of the unscaled extent to the shown one. A
  // box 2000 twips wide shown at 4000 turns 100 pixels into 50. When either extent is zero, the
  // pixels are used as given.
  const Rect shown = transformBounds(field.matrix, box);
  const double local = double(width ? int64_t(box.xmax) - box.xmin : int64_t(box.ymax) - box.ymin);
  const double extent = double(width ? int64_t(shown.xmax) - shown.xmin : int64_t(shown.ymax) - shown.ymin);
  const int64_t size = pixelsToTwips(local > 0 && extent > 0 ? pixels * local / extent : pixels);
  // The field is marked while it still has its old box, and text layout is told only after the far
  // edge moves.
  player.displayList().markChanged(field);
  int32_t& far = width ? box.xmax : box.ymax;
  far = int32_t(std::min<int64_t>(INT32_MAX, (width ? box.xmin : box.ymin) + size));
  player.textFields().boundsChanged(field);
}

}  // namespace

int clipPropertyIndex(std::string_view name) {
  // The first character must be '_'; the rest match case-insensitively because only the name is
  // lowered, so "_XMouse" finds "_xmouse".
  if (name.size() < 2 || name.front() != '_') return -1;
  for (int i = 0; i < kClipPropertyCount; ++i) {
    std::string_view candidate = kNames[i];
    if (candidate.size() != name.size()) continue;
    size_t k = 1;
    while (k < name.size() && asciiLower(name[k]) == candidate[k]) ++k;
    if (k == name.size()) return i;
  }
  return -1;
}

const char* clipPropertyName(int index) { return index >= 0 && index < kClipPropertyCount ? kNames[index] : nullptr; }

// ---- scale and rotation ----

const InstanceClip::Transform& InstanceClip::transform() {
  const Matrix& m = instance_.matrix;
  // The cached values stand only while the matrix equals the one they were derived from.
  if (transformValid_ && transformMatrix_ == m) return transform_;
  transform_.xscale = axisLength(m.a, m.b) * 100.0;
  transform_.yscale = axisLength(m.c, m.d) * 100.0;
  transform_.rotation = m.a == 0 && m.b == 0 ? 0.0 : degrees(std::atan2(double(m.b), double(m.a)));
  // The identity matrix gives rotation 0, yAngle 0 and skew 0. A collapsed y axis (c and d both
  // zero) reads as skew 90.
  const double yAngle = m.c == 0 && m.d == 0 ? transform_.rotation + 90.0 : degrees(std::atan2(double(-m.c), double(m.d)));
  transform_.skew = yAngle - transform_.rotation;
  transformMatrix_ = m;
  transformValid_ = true;
  return transform_;
}

void InstanceClip::setTransform(const Transform& t) {
  Matrix m = rebuild(t, instance_.matrix);
  setMatrix(m);
  // The values are cached as written rather than recovered from the fixed-point matrix, so reading
  // back returns exactly what was set.
  transform_ = t;
  transformMatrix_ = m;
  transformValid_ = true;
}

void InstanceClip::setMatrix(const Matrix& m) {
  // The first script write always goes through and sets scriptTransformed, even when the matrix is
  // unchanged.
  if (m == instance_.matrix && instance_.scriptTransformed) return;
  instance_.matrix = m;
  instance_.scriptTransformed = true;
  player().displayList().markChanged(instance_);
}

void InstanceClip::setColorTransform(const ColorTransform& cx) {
  instance_.colorTransform = cx;
  instance_.scriptTransformed = true;
  player().displayList().markChanged(instance_);
}

bool InstanceClip::readScaled(int index, ScriptValue& out) {
  const Matrix& m = instance_.matrix;
  if (rt_.code().belowFive && (index == kPropXScale || index == kPropYScale)) {
    // The axis length straight from the matrix, capped before the x 100.
    double length = index == kPropXScale ? axisLength(m.a, m.b) : axisLength(m.c, m.d);
    // Capping at 21474836 keeps the result at or below 2147483600.
    out = ScriptValue::number(std::min(length, 21474836.0) * 100.0);
    return true;
  }
  const Transform& t = transform();
  switch (index) {
    case kPropXScale: out = ScriptValue::number(t.xscale); return true;
    case kPropYScale: out = ScriptValue::number(t.yscale); return true;
    // Rotation is reduced into -180 ... 180 only when read; the stored value stays as written.
    default: out = ScriptValue::number(reduceDegrees(t.rotation)); return true;
  }
}

void InstanceClip::writeScaled(int index, double value) {
  Transform t = transform();
  const Matrix& m = instance_.matrix;
  if (rt_.code().belowFive) {
    if (index == kPropRotation) {
      // Rebuilt from the axis lengths the matrix has now.
      t.xscale = axisLength(m.a, m.b) * 100.0;
      t.yscale = axisLength(m.c, m.d) * 100.0;
      t.rotation = value;
      setTransform(t);
      return;
    }
    // The axis is rescaled in place, and only for a visible change.
    const bool x = index == kPropXScale;
    const double old = x ? axisLength(m.a, m.b) : axisLength(m.c, m.d);
    const double wanted = value / 100.0;
    // A change of 16/65536 or less is dropped. From a length of 1.0, writing 100.02 differs by
    // 0.0002 and leaves the matrix as it is.
    if (std::fabs(wanted - old) <= 16.0 / 65536.0) return;
    Matrix n = m;
    if (old == 0) {
      // A collapsed axis gets only its diagonal component, so it comes back unrotated.
      if (x) n.a = toFixed(wanted); else n.d = toFixed(wanted);
    } else {
      const double f = wanted / old;
      // Scaling both components by one factor keeps the axis direction.
      if (x) { n.a = saturate(n.a * f); n.b = saturate(n.b * f); }
      else { n.c = saturate(n.c * f); n.d = saturate(n.d * f); }
    }
    setMatrix(n);
    return;
  }
  switch (index) {
    case kPropXScale: t.xscale = value; break;
    case kPropYScale: t.yscale = value; break;
    default: t.rotation = value; break;
  }
  setTransform(t);
}

// A new size: the scale that gives it at the current rotation, with the
// other axis rescaled to keep its extent.
void InstanceClip::setSize(int index, double pixels) {
  if (instance_.character && instance_.character->kind == CharacterKind::EditText) {
    resizeField(player(), instance_, index == kPropWidth, pixels);
    return;
  }
  const Rect content = contentBounds(instance_);
  // A clip with empty content ignores width and height writes.
  if (content.isEmpty()) return;
  const bool width = index == kPropWidth;
  auto extent = [&](const Transform& t) {
    Rect r = transformBounds(rebuild(t, instance_.matrix), content);
    return width ? double(r.xmax - r.xmin) : double(r.ymax - r.ymin);
  };
  auto otherExtent = [&](const Transform& t) {
    Rect r = transformBounds(rebuild(t, instance_.matrix), content);
    return width ? double(r.ymax - r.ymin) : double(r.xmax - r.xmin);
  };
  Transform t = transform();
  const double keep = otherExtent(t);
  Transform unit = t;
  (width ? unit.xscale : unit.yscale) = 100.0;
  const double atHundred = extent(unit);
  if (atHundred <= 0) return;
  (width ? t.xscale : t.yscale) = pixels * 20.0 / atHundred * 100.0;
  Transform other = t;
  (width ? other.yscale : other.xscale) = 100.0;
  const double otherAtHundred = otherExtent(other);
  // At a rotation both scales feed both extents, so the other axis is rescaled to keep the extent
  // it had before.
  if (otherAtHundred > 0) (width ? t.yscale : t.xscale) = keep / otherAtHundred * 100.0;
  setTransform(t);
}

// ---- get ----

bool InstanceClip::getProperty(int index, ScriptValue& out) {
  Player& p = player();
  const Instance& i = instance_;
  // Cleared first so that a leaving clip's frame and drop-target reads return the cleared value.
  out.clear();
  switch (index) {
    case kPropX: out = pixels(i.matrix.tx + textOrigin(i).x); return true;
    case kPropY: out = pixels(i.matrix.ty + textOrigin(i).y); return true;
    case kPropXScale:
    case kPropYScale:
    case kPropRotation: return readScaled(index, out);
    case kPropCurrentFrame:
      // Frames are zero-based inside and one-based to scripts.
      if (!leaving()) out = ScriptValue::number(currentFrame() + 1);
      return true;
    case kPropTotalFrames:
      if (!leaving()) out = ScriptValue::number(frameCount());
      return true;
    case kPropFramesLoaded:
      if (!leaving()) out = ScriptValue::number(framesLoaded() + 1);
      return true;
    // A multiplier of 256 reads as 100.
    case kPropAlpha: out = ScriptValue::number(i.colorTransform.alphaMul * 100.0 / 256.0); return true;
    case kPropVisible: out = ScriptValue::boolean(i.visible); return true;
    case kPropWidth:
    case kPropHeight: {
      Rect r = transformBounds(i.matrix, contentBounds(i));
      // Empty bounds read as 0 wide and 0 high.
      if (r.isEmpty()) r = Rect{0, 0, 0, 0};
      out = pixels(index == kPropWidth ? r.xmax - r.xmin : r.ymax - r.ymin);
      return true;
    }
    case kPropTarget: out = rt_.text(slashPath(i)); return true;
    case kPropName: out = ScriptValue::string(ScriptString::make(i.name, movieVersion())); return true;
    case kPropDropTarget:
      if (!leaving()) out = ScriptValue::string(ScriptString::make(p.input().dropTarget(), rt_.version()));
      return true;
    case kPropUrl: {
      Movie* movie = movieOf(i);
      out = ScriptValue::string(ScriptString::make(movie ? movie->url : std::string(), rt_.version()));
      return true;
    }
    case kPropHighQuality: {
      const QualityState& q = p.quality();
      // 2 when best, 1 for high, 0 for anything else.
      out = ScriptValue::number(q.best() ? 2 : q.mode() == QualityState::High ? 1 : 0);
      return true;
    }
    case kPropFocusRect:
      // Below version 6 this is the player-wide setting as a number. Buttons report that setting
      // as a boolean, and other clips report their own setting, with -1 meaning unset and read as
      // null.
      if (rt_.version() < 6) {
        out = ScriptValue::number(p.input().focusRectSetting ? 1 : 0);
      } else if (kind() == ClipKind::Button) {
        out = ScriptValue::boolean(p.input().focusRectSetting);
      } else if (i.focusRect >= 0) {
        out = ScriptValue::boolean(i.focusRect != 0);
      } else {
        out = ScriptValue::null();
      }
      return true;
    case kPropSoundBufTime: out = ScriptValue::number(scripts_.soundBufferTime); return true;
    case kPropQuality: out = rt_.text(qualityName(p.quality())); return true;
    case kPropXMouse:
    case kPropYMouse: {
      const Point pointer = p.input().pointer();
      // The pointer is taken from stage coordinates into the clip's own space.
      const Point local = transformPoint(stageToClip(i), p.input().stagePoint(pointer.x, pointer.y));
      out = pixels(index == kPropXMouse ? local.x : local.y);
      return true;
    }
    default: return false;
  }
}

// ---- set ----

void InstanceClip::rename(const ScriptValue& value) {
  AtomRef key = toKey(rt_, value);
  instance_.name = std::string(key->name());
}

void InstanceClip::setProperty(int index, const ScriptValue& value) {
  Player& p = player();
  Instance& i = instance_;
  switch (index) {
    case kPropName: rename(value); return;
    case kPropQuality:
      // Everything is redrawn only when the name is accepted.
      if (p.quality().setByName(toText(rt_, value).c_str())) p.displayList().markAllChanged();
      return;
    case kPropFocusRect:
      if (rt_.version() >= 6 && kind() != ClipKind::Button) {
        // Nullish values reset the clip to unset (-1); anything else stores 1 or 0.
        i.focusRect = value.isNullish() ? int8_t(-1) : int8_t(toBoolean(rt_, value) ? 1 : 0);
      } else {
        const double v = toNumber(rt_, value);
        if (std::isnan(v)) return;
        p.input().focusRectSetting = v != 0;
      }
      return;
    default: break;
  }
  const double v = toNumber(rt_, value);
  // NaN leaves every numeric property unchanged.
  if (std::isnan(v)) return;
  switch (index) {
    case kPropX:
    case kPropY: {
      Matrix m = i.matrix;
      int32_t& at = index == kPropX ? m.tx : m.ty;
      // The text origin is taken off, mirroring the read. An unchanged position writes nothing and
      // so leaves scriptTransformed as it was.
      const int32_t twips = saturate(v * 20.0) - (index == kPropX ? textOrigin(i).x : textOrigin(i).y);
      if (twips == at) return;
      at = twips;
      setMatrix(m);
      return;
    }
    case kPropXScale:
    case kPropYScale:
    case kPropRotation: writeScaled(index, v); return;
    case kPropAlpha: {
      ColorTransform cx = i.colorTransform;
      // 100 becomes 256. The value is clamped into int16, and the multiply flag is set so that it
      // takes effect.
      const int32_t mul = saturate(v * 2.56);
      cx.alphaMul = int16_t(std::clamp(mul, -32768, 32767));
      cx.flags |= ColorTransform::kHasMultiply;
      setColorTransform(cx);
      return;
    }
    case kPropVisible: {
      const bool show = v != 0;
      // Only a real change reaches the display list, and only hiding releases input.
      if (show == i.visible) return;
      p.displayList().setVisible(i, show);
      if (!show) releaseInputOnHide();
      return;
    }
    case kPropWidth:
    case kPropHeight:
      // Negative sizes are ignored.
      if (v >= 0) setSize(index, v);
      return;
    case kPropHighQuality:
      // 0 selects low and anything else high; above 1.5 also selects best, so 2 gives best.
      p.quality().set(v == 0 ? QualityState::Low : QualityState::High, false, v > 1.5);
      p.displayList().markAllChanged();
      return;
    case kPropSoundBufTime: scripts_.soundBufferTime = saturate(v); return;
    // Properties not handled above are read-only, so writing them does nothing.
    default: return;  // read-only
  }
}

// A hidden clip can hold neither the keyboard focus nor the pointer.
void InstanceClip::releaseInputOnHide() {
  Player& p = player();
  // Focus and button tracking are cleared only when this clip holds them.
  if (p.input().focus() == &instance_) p.input().setFocus(nullptr);
  DisplayList& list = p.displayList();
  if (list.trackedButton() == &instance_) list.setTracking(nullptr, DisplayList::kIdle);
}

}  // namespace lumora
