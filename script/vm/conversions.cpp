/*
 * Implements value conversions, equality and ordering, choosing rules by the runtime's version and
 * CodeVersion. Strings become numbers through parseNumberText, which picks hexadecimal, octal or
 * decimal parsing. Objects are first reduced by toPrimitive, which calls their valueOf or
 * toString. equals and lessThan build on these conversions. toKey reuses the integer atom cache,
 * and wrappers for primitives are made by newObject followed by setWrapperValue.
 */
#include "script/vm/conversions.h"

#include <cmath>
#include <limits>

#include "base/code_page.h"
#include "base/utf8.h"
#include "script/vm/common_names.h"
#include "script/vm/function_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/number_format.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a failed number conversion gives: 0 in version-4 timeline code.
double failedNumber(const CodeVersion& code) { return code.belowFive ? 0.0 : kNaN; }

// Only these four characters count as leading blanks; a form feed or any other blank stops the
// parse.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseDecimalText(std::string_view s, bool lenient, double& out) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  size_t wholeDigits = 0;
  while (i < s.size() && isDigit(s[i])) digits.push_back(s[i++]);
  // wholeDigits marks where the decimal point falls among the collected digits.
  wholeDigits = digits.size();
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) digits.push_back(s[i++]);
  }
  long exponent = 0;
  // An 'e' with no digits after it is left unread: "1e" fails in strict mode and gives 1 in
  // lenient mode.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) {
        // Digits past 100000 are still read but no longer added, so the exponent cannot overflow.
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  // Strict mode also rejects trailing blanks, since only leading ones were skipped.
  if (i < s.size() && !lenient) return false;
  // Text with no mantissa digit at all, such as "." or "-e5", fails in either mode.
  if (digits.empty()) return false;
  // Digit by digit from the most significant, each scaled by its power of ten.
  double sum = 0.0;
  for (size_t k = 0; k < digits.size(); ++k) {
    int d = digits[k] - '0';
    if (d == 0) continue;
    // Worked case "12.5e1": the digits are "125" with two whole digits and exponent 1, so
    // positions 2, 1 and 0 give 100 + 20 + 5 = 125.
    long position = static_cast<long>(wholeDigits) - 1 - static_cast<long>(k) + exponent;
    // Positions beyond 400 in either direction are clamped before powerOfTen is called.
    if (position >= 0) {
      sum += d * powerOfTen(static_cast<int>(std::min(position, 400L)));
    } else {
      sum += d / powerOfTen(static_cast<int>(std::min(-position, 400L)));
    }
  }
  out = negative ? -sum : sum;
  return true;
}

namespace {

// Compares values already known to share a kind. NaN never equals itself. Two clips are equal when
// their handles match or their dot paths do, and a missing clip gives the empty path.
bool sameKindEquals(const ScriptValue& a, const ScriptValue& b) {
  switch (a.kind()) {
    case ValueKind::Number: return numberEquals(a.asNumber(), b.asNumber());
    case ValueKind::Boolean: return a.asBoolean() == b.asBoolean();
    case ValueKind::String: return stringsEqual(*a.asString(), *b.asString());
    case ValueKind::Object: return a.asObject() == b.asObject();
    case ValueKind::MovieClip: {
      if (a.asClipHandle() == b.asClipHandle()) return true;
      MovieClip* ca = a.asClip();
      MovieClip* cb = b.asClip();
      return (ca ? ca->dotPath() : std::string()) == (cb ? cb->dotPath() : std::string());
    }
    case ValueKind::Null:
    case ValueKind::Undefined: return true;
  }
  return false;
}

}  // namespace

// Accumulates in uint32_t, so long inputs wrap modulo 2^32. "ff" in base 16 gives 255. A trailing
// blank, an out-of-base character or having no digits makes the parse fail.
bool parseIntegerText(std::string_view s, int base, int32_t& value) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t acc = 0;
  size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    char c = s[i];
    // Non-alphanumeric characters map to 99, which is above every base, so they end the digit run.
    int d = isDigit(c) ? c - '0' : (c >= 'a' && c <= 'z') ? c - 'a' + 10 : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : 99;
    if (d >= base) break;
    acc = acc * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);  // wraps like a 32-bit register
  }
  if (i != s.size() || digits == 0) return false;
  // Negation is done on the unsigned value, so "-80000000" in base 16 gives INT32_MIN.
  value = static_cast<int32_t>(negative ? 0u - acc : acc);
  return true;
}

double parseNumberText(std::string_view text, const CodeVersion& code) {
  // From version 6, text that starts with 0x, or with 0 followed only by octal digits, bypasses
  // the decimal parser.
  if (code.version >= 6) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    int32_t n = 0;
    if (text.size() >= i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      // The hexadecimal digits are taken after the first two characters of
      // the whole text, so a signed hexadecimal text never parses.
      return parseIntegerText(text.substr(2), 16, n) ? n : failedNumber(code);
    }
    // Example: "017" and "-017" parse in base 8 as 15 and -15. "08" holds a non-octal digit and
    // falls through to decimal, giving 8.
    if (i < text.size() && text[i] == '0' &&
        text.find_first_not_of("01234567", i + 1) == std::string_view::npos) {
      return parseIntegerText(text, 8, n) ? n : failedNumber(code);
    }
  }
  double d = 0;
  // Only code below version 5 outside functions parses leniently, so there "12px" gives 12;
  // elsewhere the same text gives NaN.
  return parseDecimalText(text, code.belowFive, d) ? d : failedNumber(code);
}

double toNumber(ScriptRuntime& rt, const ScriptValue& v) {
  const CodeVersion& code = rt.code();
  switch (v.kind()) {
    case ValueKind::Number: return v.asNumber();
    case ValueKind::Boolean: return v.asBoolean() ? 1.0 : 0.0;
    case ValueKind::String: return parseNumberText(v.asString()->narrow(), code);
    case ValueKind::Object: {
      ScriptValue p;
      // An object whose valueOf is missing or returns an object converts as a failed number;
      // otherwise its primitive is converted in turn.
      if (!toPrimitive(rt, v, PrimitiveHint::Number, p) || p.isObject()) return failedNumber(code);
      return toNumber(rt, p);
    }
    case ValueKind::Null:
    // null and undefined give 0 before version 7 and NaN from version 7.
    case ValueKind::Undefined: return code.version < 7 ? 0.0 : failedNumber(code);
    case ValueKind::MovieClip: return failedNumber(code);
  }
  return failedNumber(code);
}

bool toBoolean(ScriptRuntime& rt, const ScriptValue& v) {
  switch (v.kind()) {
    case ValueKind::Number: return !(std::isnan(v.asNumber()) || v.asNumber() == 0.0);
    case ValueKind::Boolean: return v.asBoolean();
    case ValueKind::String: {
      // Before version 7 a string is true only when its number is nonzero, so "abc" and "0" are
      // false and "1" is true.
      if (rt.version() >= 7) return !v.asString()->isEmpty();
      double d = toNumber(rt, v);
      return !(std::isnan(d) || d == 0.0);
    }
    case ValueKind::Object:
    case ValueKind::MovieClip: return true;
    case ValueKind::Null:
    case ValueKind::Undefined: return false;
  }
  return false;
}

ScriptStringRef toScriptString(ScriptRuntime& rt, const ScriptValue& v) {
  const int version = rt.version();
  switch (v.kind()) {
    case ValueKind::Number: return ScriptString::ascii(formatNumber(v.asNumber()), version);
    case ValueKind::Boolean:
      if (rt.code().belowFive) return ScriptString::ascii(v.asBoolean() ? "1" : "0", version);
      return ScriptString::ascii(v.asBoolean() ? "true" : "false", version);
    case ValueKind::String: return ScriptStringRef(v.asString());
    case ValueKind::Object: {
      ScriptObject* o = v.asObject();
      // A String wrapper yields its own string without calling toString, so a toString defined on
      // it is not consulted.
      if (o->kind() == kStringObject && o->primitive().isString()) return ScriptStringRef(o->primitive().asString());
      ScriptValue result;
      if (callMethod(rt, v, names::toString(), {}, result) && result.isString())
        return ScriptStringRef(result.asString());
      // When toString is missing or does not return a string, a fixed label stands in.
      return ScriptString::ascii(o->isFunction() ? "[type Function]" : "[type Object]", version);
    }
    case ValueKind::MovieClip: {
      MovieClip* clip = v.asClip();
      return ScriptString::make(clip ? clip->dotPath() : std::string(), version);
    }
    case ValueKind::Null: return ScriptString::ascii("null", version);
    // undefined prints as an empty string before version 7.
    case ValueKind::Undefined: return ScriptString::ascii(version >= 7 ? "undefined" : "", version);
  }
  return ScriptString::empty(version);
}

std::string toText(ScriptRuntime& rt, const ScriptValue& v) {
  if (v.isString()) return v.asString()->narrow();
  return toScriptString(rt, v)->narrow();
}

bool toPrimitive(ScriptRuntime& rt, const ScriptValue& v, PrimitiveHint hint, ScriptValue& out) {
  if (!v.isObject()) {
    out = v;
    return true;
  }
  bool useToString = hint == PrimitiveHint::String ||
                     (hint == PrimitiveHint::Default && v.asObject()->kind() == kDateObject);
  ScriptValue result;
  if (!callMethod(rt, v, useToString ? names::toString() : names::valueOf(), {}, result)) return false;
  if (result.isObject()) return false;
  out = std::move(result);
  return true;
}

AtomRef toKey(ScriptRuntime& rt, const ScriptValue& v) {
  if (v.isString()) return AtomRef(v.asString()->atom());
  if (v.isNumber()) {
    double d = v.asNumber();
    // Integral numbers in int32 range reuse the integer atom cache: 3.0 and -0.0 become the atoms
    // "3" and "0", while 1.5 goes through its text.
    if (d > -2147483649.0 && d < 2147483648.0 && d == std::trunc(d)) return Atom::fromInteger(static_cast<int32_t>(d));
  }
  return Atom::intern(toText(rt, v));
}

int32_t toInteger(ScriptRuntime& rt, const ScriptValue& v) {
  double x = toNumber(rt, v);
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  uint64_t bits;
  // Below 9.2e18 the cast to int64 is defined; larger magnitudes take the modulo path. Example:
  // 4294967297.9 truncates to 4294967297, whose low 32 bits give 1.
  if (std::fabs(t) < 9.2e18) {
    bits = static_cast<uint64_t>(static_cast<int64_t>(t));
  } else {
    // Out of range of a 64-bit integer: wrap modulo 2^64 (fmod is exact).
    double r = std::fmod(std::fabs(t), 18446744073709551616.0);
    bits = static_cast<uint64_t>(r);
    // Negating in uint64 gives the two's-complement bits of the negative value.
    if (t < 0) bits = 0 - bits;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

uint32_t toUint32(double x) {
  if (!std::isfinite(x)) return 0;
  // Flooring the magnitude and restoring the sign truncates toward zero. -1 then wraps to
  // 4294967295, and 4294967296 reduces to 0.
  double t = std::floor(std::fabs(x));
  if (x < 0) t = -t;
  if (std::fabs(t) > 4294967295.0) t = std::fmod(t, 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}

// Reinterprets the 32 bits, so 4294967295.0 gives -1.
int32_t toInt32(double x) { return static_cast<int32_t>(toUint32(x)); }

ScriptObject* newObject(ScriptRuntime& rt, Atom* constructorName) {
  ScriptObject* o = rt.heap().create(rt.global());
  if (!o) return nullptr;
  // The prototype is set only when globalPrototype finds one for the name.
  if (ScriptObject* proto = globalPrototype(rt, constructorName)) o->setPrototype(rt, ScriptValue::object(proto));
  return o;
}

ScriptObject* toObject(ScriptRuntime& rt, const ScriptValue& v) {
  Atom* ctor = nullptr;
  switch (v.kind()) {
    case ValueKind::Object: return v.asObject();
    case ValueKind::MovieClip: return v.objectOrClipObject();
    case ValueKind::Number: ctor = names::number(); break;
    case ValueKind::Boolean: ctor = names::boolean(); break;
    case ValueKind::String: ctor = names::string(); break;
    case ValueKind::Null:
    case ValueKind::Undefined: return nullptr;
  }
  ScriptObject* o = newObject(rt, ctor);
  if (!o) return nullptr;
  // o is held while setWrapperValue defines its properties, and unholdNew ends that hold before o
  // is returned.
  o->hold();
  setWrapperValue(rt, o, v);
  o->unholdNew();
  return o;
}

void setWrapperValue(ScriptRuntime& rt, ScriptObject* o, const ScriptValue& v) {
  switch (v.kind()) {
    case ValueKind::Number: o->setKind(kNumberObject); break;
    case ValueKind::Boolean: o->setKind(kBooleanObject); break;
    case ValueKind::String:
      o->setKind(kStringObject);
      o->define(rt, names::length(), ScriptValue::number(double(v.asString()->length())), kDontEnum | kDontDelete);
      break;
    // Other kinds return before setPrimitive, leaving o unchanged.
    default: return;
  }
  o->setPrimitive(v);
}

const char* typeName(const ScriptValue& v) {
  switch (v.kind()) {
    case ValueKind::Number: return "number";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::String: return "string";
    case ValueKind::Object: return v.asObject()->isFunction() ? "function" : "object";
    case ValueKind::MovieClip: {
      MovieClip* clip = v.asClip();
      // A handle to a clip that is not a sprite reports "object"; a handle with no clip behind it
      // still reports "movieclip".
      if (clip && clip->kind() != ClipKind::Sprite) return "object";
      return "movieclip";
    }
    case ValueKind::Null: return "null";
    case ValueKind::Undefined: return "undefined";
  }
  return "undefined";
}

bool numberEquals(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return false;
  return a == b;  // infinities compare equal only with the same sign
}

bool strictEquals(const ScriptValue& a, const ScriptValue& b) {
  return a.kind() == b.kind() && sameKindEquals(a, b);
}

bool equals(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b) {
  ScriptValue x = a, y = b;
  // Before version 6 both sides are reduced to primitives up front; a failed conversion leaves
  // that side as it was.
  if (rt.version() < 6) {
    ScriptValue p;
    if (toPrimitive(rt, x, PrimitiveHint::Number, p)) x = std::move(p);
    if (toPrimitive(rt, y, PrimitiveHint::Number, p)) y = std::move(p);
  }
  // Each round removes a boolean or an object, so three rounds settle it.
  for (int round = 0; round < 4; ++round) {
    if (x.kind() == y.kind()) return sameKindEquals(x, y);
    if (x.isNullish() && y.isNullish()) return true;
    if ((x.isNumber() && y.isString()) || (x.isString() && y.isNumber()))
      return numberEquals(toNumber(rt, x), toNumber(rt, y));
    // Example: for true == "1", true becomes 1, and the next round compares 1 with the number of
    // "1".
    if (x.isBoolean()) {
      x = ScriptValue::number(x.asBoolean() ? 1 : 0);
      continue;
    }
    if (y.isBoolean()) {
      y = ScriptValue::number(y.asBoolean() ? 1 : 0);
      continue;
    }
    if (x.isObject() || y.isObject()) {
      ScriptValue px, py;
      // If either conversion fails, the values are unequal; a side that is already a primitive
      // passes through unchanged.
      if (!toPrimitive(rt, x, PrimitiveHint::Number, px) || !toPrimitive(rt, y, PrimitiveHint::Number, py)) return false;
      x = std::move(px);
      y = std::move(py);
      continue;
    }
    return false;
  }
  return false;
}

LessResult lessThan(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b) {
  auto numeric = [](double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return LessResult::Undefined;
    return x < y ? LessResult::True : LessResult::False;
  };
  if (a.isNumber() && b.isNumber()) return numeric(a.asNumber(), b.asNumber());
  ScriptValue pa, pb;
  if (!toPrimitive(rt, a, PrimitiveHint::Number, pa) || !toPrimitive(rt, b, PrimitiveHint::Number, pb))
    return LessResult::False;
  if (pa.isString() && pb.isString())
    return compareStrings(*pa.asString(), *pb.asString()) < 0 ? LessResult::True : LessResult::False;
  return numeric(toNumber(rt, pa), toNumber(rt, pb));
}

int stringCompare(std::string_view a, std::string_view b, int version) {
  // From version 6 both texts are decoded to UTF-16 units and compared unit by unit.
  if (version >= 6) {
    std::u16string ua = decodeUtf8Units(a), ub = decodeUtf8Units(b);
    return ua.compare(ub) < 0 ? -1 : ua == ub ? 0 : 1;
  }
  if (!codePageInfoAvailable()) {
    // Without code-page data, bytes compare as signed chars, so 0x80-0xFF sort below ASCII and a
    // shorter prefix sorts first.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      auto ca = static_cast<signed char>(a[i]), cb = static_cast<signed char>(b[i]);
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
  }
  // A lead byte and its trail make one character; a single byte is sign
  // extended, so bytes 0x80-0xFF sort above every double-byte character.
  auto next = [](std::string_view s, size_t& i) -> uint16_t {
    uint8_t b0 = static_cast<uint8_t>(s[i++]);
    // A lead byte at the very end has no trail byte and is read as a single byte.
    if (isLeadByte(b0) && i < s.size()) return static_cast<uint16_t>(b0 * 256 + static_cast<uint8_t>(s[i++]));
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b0)));
  };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint16_t ca = next(a, i), cb = next(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text runs out first, the longer one sorts after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace lumora
