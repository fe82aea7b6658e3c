/*
 * Builds script values that each take one reference on a string, object or clip handle. Retain and
 * releasePayload keep that count matched across copies and destruction.
 */
#include "script/vm/script_value.h"

#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"

namespace lumora {

ScriptValue ScriptValue::string(ScriptStringRef s) {
  ScriptValue v;
  // A null string ref becomes the empty string, so a string value never holds a null pointer.
  if (!s) s = ScriptString::empty(7);
  v.kind_ = ValueKind::String;
  v.u_.string = s.get();
  v.u_.string->retain();
  return v;
}

ScriptValue ScriptValue::object(ScriptObject* o) {
  if (!o) return null();
  ScriptValue v;
  v.kind_ = ValueKind::Object;
  v.u_.object = o;
  o->retainValue();
  return v;
}

ScriptValue ScriptValue::clip(ClipHandle* h) {
  ScriptValue v;
  if (!h) return v;
  v.kind_ = ValueKind::MovieClip;
  v.u_.clip = h;
  h->retain();
  return v;
}

// A clip is held through its handle, and asClip answers null once the handle no longer has a clip.
ScriptValue ScriptValue::clip(MovieClip* c) { return c ? clip(c->handle()) : ScriptValue(); }

MovieClip* ScriptValue::asClip() const { return isClip() ? u_.clip->clip() : nullptr; }

ScriptObject* ScriptValue::objectOrClipObject() const {
  if (isObject()) return u_.object;
  if (MovieClip* c = asClip()) return c->scriptObject();
  return nullptr;
}

void ScriptValue::retain() const {
  switch (kind_) {
    case ValueKind::String: u_.string->retain(); break;
    case ValueKind::Object: u_.object->retainValue(); break;
    case ValueKind::MovieClip: u_.clip->retain(); break;
    default: break;
  }
}

void ScriptValue::releasePayload() {
  ValueKind k = kind_;
  // The value is marked undefined before the release, so it no longer claims the payload while its
  // count drops.
  kind_ = ValueKind::Undefined;
  switch (k) {
    case ValueKind::String: u_.string->release(); break;
    case ValueKind::Object: u_.object->releaseValue(); break;
    case ValueKind::MovieClip: u_.clip->release(); break;
    default: break;
  }
}

}  // namespace lumora
