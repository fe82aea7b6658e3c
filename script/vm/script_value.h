#pragma once
// A script value: a small tagged struct of seven kinds. Strings, objects and
// clip handles are shared by reference; copies count references, moves leave
// undefined behind.
#include <cstdint>
#include <utility>

#include "script/vm/script_string.h"

namespace lumora {

class ScriptObject;
class ClipHandle;
class MovieClip;

enum class ValueKind : uint32_t { Number = 0, Boolean = 1, String = 2, Object = 3, MovieClip = 4, Null = 5, Undefined = 6 };

class ScriptValue {
 public:
  ScriptValue() = default;
  ScriptValue(const ScriptValue& o) : kind_(o.kind_), u_(o.u_) {
    if (holdsReference()) retain();
  }
  ScriptValue(ScriptValue&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = ValueKind::Undefined; }
  ScriptValue& operator=(const ScriptValue& o) {
    ScriptValue(o).swap(*this);
    return *this;
  }
  ScriptValue& operator=(ScriptValue&& o) noexcept {
    ScriptValue(std::move(o)).swap(*this);
    return *this;
  }
  ~ScriptValue() {
    if (holdsReference()) releasePayload();
  }

  static ScriptValue number(double d) {
    ScriptValue v;
    v.kind_ = ValueKind::Number;
    v.u_.number = d;
    return v;
  }
  static ScriptValue boolean(bool b) {
    ScriptValue v;
    v.kind_ = ValueKind::Boolean;
    v.u_.boolean = b ? 1 : 0;
    return v;
  }
  static ScriptValue string(ScriptStringRef s);
  static ScriptValue object(ScriptObject* o);  // null gives null
  static ScriptValue clip(ClipHandle* h);      // null gives undefined
  static ScriptValue clip(MovieClip* c);
  static ScriptValue null() {
    ScriptValue v;
    v.kind_ = ValueKind::Null;
    return v;
  }
  static ScriptValue undefined() { return ScriptValue(); }

  ValueKind kind() const { return kind_; }
  bool isNumber() const { return kind_ == ValueKind::Number; }
  bool isBoolean() const { return kind_ == ValueKind::Boolean; }
  bool isString() const { return kind_ == ValueKind::String; }
  bool isObject() const { return kind_ == ValueKind::Object; }
  bool isClip() const { return kind_ == ValueKind::MovieClip; }
  bool isNull() const { return kind_ == ValueKind::Null; }
  bool isUndefined() const { return kind_ == ValueKind::Undefined; }
  bool isNullish() const { return isNull() || isUndefined(); }

  // Each accessor of a pointer answers for its own kind only: any other
  // kind gives null, so a caller that skipped the kind test reads nothing
  // rather than a pointer of another type.
  double asNumber() const { return u_.number; }
  bool asBoolean() const { return u_.boolean != 0; }
  ScriptString* asString() const { return kind_ == ValueKind::String ? u_.string : nullptr; }
  ScriptObject* asObject() const { return kind_ == ValueKind::Object ? u_.object : nullptr; }
  ClipHandle* asClipHandle() const { return kind_ == ValueKind::MovieClip ? u_.clip : nullptr; }
  // The clip, or null when it is gone.
  MovieClip* asClip() const;

  // The object behind an object value or a live clip value, else null.
  ScriptObject* objectOrClipObject() const;

  void clear() { ScriptValue().swap(*this); }
  void swap(ScriptValue& o) noexcept {
    std::swap(kind_, o.kind_);
    std::swap(u_, o.u_);
  }

 private:
  // Strings, objects and clips (kinds 2 to 4) count references; numbers and
  // the other kinds are copied and dropped without a call.
  bool holdsReference() const { return uint32_t(kind_) - uint32_t(ValueKind::String) < 3u; }
  void retain() const;
  void releasePayload();

  ValueKind kind_ = ValueKind::Undefined;
  union Payload {
    double number;
    int32_t boolean;
    ScriptString* string;
    ScriptObject* object;
    ClipHandle* clip;
  } u_{};
};

}  // namespace lumora
