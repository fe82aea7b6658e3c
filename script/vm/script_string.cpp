/*
 * Builds immutable 16-bit-unit strings from movie bytes, decoded as code page up to version 5 and
 * as UTF-8 after. Empty units and failed allocations both fall back to a shared, permanent empty
 * string. The byte form and the atom are filled in mutable fields on first request.
 */
#include "script/vm/script_string.h"

#include <new>

namespace lumora {

namespace {

// Running out of memory while making a string gives the empty string; these
// two are made up front and never freed, so that answer is always there.
ScriptString* preallocatedEmpty(bool codePage, ScriptString* (*make)(bool)) {
  // Both empty strings are made on the first call, whichever encoding that call asks for.
  static ScriptString* page = make(true);
  static ScriptString* unicode = make(false);
  return codePage ? page : unicode;
}

}  // namespace

ScriptString* ScriptString::makeEmptyForever(bool codePage) {
  auto* s = new ScriptString(std::u16string(), codePage);
  // This one reference is never released, so the count cannot fall to zero and the string is never
  // deleted.
  s->retain();
  return s;
}

ScriptStringRef ScriptString::make(std::string_view bytes, int version) {
  bool codePage = version <= 5;
  try {
    return fromUnits(codePage ? decodeCodePage(bytes) : decodeUtf8Units(bytes), codePage);
  } catch (const std::bad_alloc&) {
    return empty(version);
  }
}

ScriptStringRef ScriptString::fromUnits(std::u16string units, bool codePage) {
  if (units.empty()) return ScriptStringRef(preallocatedEmpty(codePage, makeEmptyForever));
  auto* s = new (std::nothrow) ScriptString(std::move(units), codePage);
  // A failed allocation gives the shared empty string of the same origin rather than null.
  return ScriptStringRef(s ? s : preallocatedEmpty(codePage, makeEmptyForever));
}

ScriptStringRef ScriptString::empty(int version) { return ScriptStringRef(preallocatedEmpty(version <= 5, makeEmptyForever)); }

const std::string& ScriptString::narrow() const {
  // A separate flag marks the cache, so an empty narrow form is not re-encoded on every call.
  if (!narrowMade_) {
    narrow_ = codePage_ ? encodeCodePageUnits(units_) : encodeUtf8Units(units_);
    narrowMade_ = true;
  }
  return narrow_;
}

Atom* ScriptString::atom() const {
  if (!atom_) atom_ = Atom::intern(narrow());
  return atom_.get();
}

namespace {

bool allAscii(const std::u16string& units) {
  for (char16_t u : units)
    if (u >= 0x80) return false;
  return true;
}

int compareUnits(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // When one string is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
  // -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int compareStrings(const ScriptString& a, const ScriptString& b) {
  if (a.isCodePage() != b.isCodePage() && !(allAscii(a.units()) && allAscii(b.units()))) return 1;
  return compareUnits(a.units(), b.units());
}

bool stringsEqual(const ScriptString& a, const ScriptString& b) {
  if (&a == &b) return true;
  if (a.isCodePage() != b.isCodePage() && !(allAscii(a.units()) && allAscii(b.units()))) return false;
  return a.units() == b.units();
}

}  // namespace lumora
