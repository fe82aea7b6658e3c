#pragma once
// Script strings: immutable, reference-counted arrays of 16-bit units that
// remember their origin. Strings made from movies of version 5 or lower are
// code-page strings whose units hold the source bytes (a double-byte
// character as lead * 256 + trail); strings from version 6 and later hold
// UTF-16 units decoded from UTF-8. The narrow (byte) form and the property
// name atom are made on first request and cached.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/code_page.h"
#include "base/utf8.h"
#include "script/vm/atom.h"
#include "script/vm/ref_ptr.h"

namespace lumora {

class ScriptString;
using ScriptStringRef = RefPtr<ScriptString>;

class ScriptString {
 public:
  // The string of a movie's bytes: code page for version <= 5, UTF-8 after.
  static ScriptStringRef make(std::string_view bytes, int version);
  static ScriptStringRef fromUnits(std::u16string units, bool codePage);
  // Text known to be ASCII (number formats, type names, literals): the
  // units are the same in both encodings.
  static ScriptStringRef ascii(std::string_view text, int version) { return make(text, version); }
  static ScriptStringRef empty(int version);

  const std::u16string& units() const { return units_; }
  size_t length() const { return units_.size(); }
  bool isEmpty() const { return units_.empty(); }
  bool isCodePage() const { return codePage_; }

  // Bytes: code-page units packed back, or UTF-8 with each unit encoded by
  // itself (surrogates are not paired; see base/utf8.h).
  const std::string& narrow() const;
  // The property name atom of the narrow form.
  Atom* atom() const;

  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }

  ScriptString(const ScriptString&) = delete;
  ScriptString& operator=(const ScriptString&) = delete;

 private:
  static ScriptString* makeEmptyForever(bool codePage);
  ScriptString(std::u16string units, bool codePage) : units_(std::move(units)), codePage_(codePage) {}
  ~ScriptString() = default;

  std::u16string units_;
  bool codePage_;
  uint32_t refs_ = 0;
  mutable bool narrowMade_ = false;
  mutable std::string narrow_;
  mutable AtomRef atom_;
};

// The decoders behind make() and narrow() are those of base/code_page.h
// (code-page units) and base/utf8.h.

// Equality and ordering of two strings' units (see compareStrings).
bool stringsEqual(const ScriptString& a, const ScriptString& b);
// Negative, zero or positive. Strings of different origin compare by units
// only when both are pure ASCII; otherwise they are unequal and the first is
// taken as the greater.
int compareStrings(const ScriptString& a, const ScriptString& b);

}  // namespace lumora
