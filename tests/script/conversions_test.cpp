/*
 * Checks the script VM's conversions against tables of expected results: to number, text, boolean,
 * primitive, integer, key, type name and object. The version tables run each case once for every
 * script version from 4 to 7. Each run builds the value anew through its MakeValue factory in that
 * version's own ScriptEnv, then compares the converted result, as text, with the matching column.
 * The remaining tests cover objects converting through valueOf and toString, the Date order for
 * the default hint, 32-bit wrapping and key interning.
 */
#include "script/vm/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "script/vm/number_format.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;
using MakeValue = std::function<ScriptValue(ScriptEnv&)>;

// Returns a factory rather than a value, so the string is made inside the ScriptEnv of the version
// being checked; only the pointer s is captured, so it must outlive the case table, as the
// literals used here do.
MakeValue text(const char* s) {
  return [s](ScriptEnv& env) { return env.str(s); };
}
MakeValue number(double d) {
  return [d](ScriptEnv&) { return ScriptValue::number(d); };
}
// Factories for values that need no environment; undefined is the default-constructed ScriptValue.
const MakeValue kUndefined = [](ScriptEnv&) { return ScriptValue(); };
const MakeValue kNull = [](ScriptEnv&) { return ScriptValue::null(); };
const MakeValue kTrue = [](ScriptEnv&) { return ScriptValue::boolean(true); };

// Expected results for timeline code of versions 4, 5, 6 and 7.
struct VersionCase {
  const char* label;
  MakeValue make;
  // One expected text per version, indexed by version minus 4: entry 0 is version 4 and entry 3 is
  // version 7.
  const char* expected[4];
};

template <class Convert>
void checkOverVersions(const VersionCase& c, Convert convert) {
  // A new ScriptEnv per version keeps anything done in one version's run out of the next; the
  // failure message names both the case and the version.
  for (int version = 4; version <= 7; ++version) {
    ScriptEnv env(version);
    ScriptValue v = c.make(env);
    EXPECT_EQ(convert(env, v), c.expected[version - 4]) << c.label << " in version " << version;
  }
}

// Version 4 reads the leading number of a text and gives 0 when there is none, so "12abc" is 12
// and "" is 0. From version 5 the whole text must be a number (leading blanks allowed, trailing
// ones not), else NaN. From version 6 a leading 0 means octal ("017" is 15 but "018" stays 18),
// and unsigned hex is read as a signed 32-bit value, so 0xFFFFFFFF is -1. Undefined and null
// become NaN only in version 7.
TEST(ConversionsTest, NumberOfValuesByVersion) {
  const VersionCase cases[] = {
      {"0x1F", text("0x1F"), {"0", "NaN", "31", "31"}},
      {"0X1f", text("0X1f"), {"0", "NaN", "31", "31"}},
      {"-0x1F", text("-0x1F"), {"0", "NaN", "NaN", "NaN"}},
      {"017", text("017"), {"17", "17", "15", "15"}},
      {"-017", text("-017"), {"-17", "-17", "-15", "-15"}},
      {"018", text("018"), {"18", "18", "18", "18"}},
      {"0xFFFFFFFF wraps", text("0xFFFFFFFF"), {"0", "NaN", "-1", "-1"}},
      {"empty", text(""), {"0", "NaN", "NaN", "NaN"}},
      {"' 12 '", text(" 12 "), {"12", "NaN", "NaN", "NaN"}},
      {"'\\t\\n 12'", text("\t\n 12"), {"12", "12", "12", "12"}},
      {"12abc", text("12abc"), {"12", "NaN", "NaN", "NaN"}},
      {"+1.5e3", text("+1.5e3"), {"1500", "1500", "1500", "1500"}},
      {".5", text(".5"), {"0.5", "0.5", "0.5", "0.5"}},
      {"5.", text("5."), {"5", "5", "5", "5"}},
      {".", text("."), {"0", "NaN", "NaN", "NaN"}},
      {"e5", text("e5"), {"0", "NaN", "NaN", "NaN"}},
      {"1e", text("1e"), {"1", "NaN", "NaN", "NaN"}},
      {"0.3", text("0.3"), {"0.3", "0.3", "0.3", "0.3"}},
      {"1e400", text("1e400"), {"Infinity", "Infinity", "Infinity", "Infinity"}},
      {"Infinity text", text("Infinity"), {"0", "NaN", "NaN", "NaN"}},
      {"undefined", kUndefined, {"0", "0", "0", "NaN"}},
      {"null", kNull, {"0", "0", "0", "NaN"}},
      {"true", kTrue, {"1", "1", "1", "1"}},
  };
  // formatNumber turns the double into the script's text form, so NaN and Infinity compare as
  // strings.
  for (const auto& c : cases)
    checkOverVersions(c, [](ScriptEnv& env, const ScriptValue& v) { return formatNumber(toNumber(env.rt, v)); });
}

// Version 4 writes true as "1" and undefined as empty text; true becomes "true" from version 5,
// and only version 7 writes "undefined".
TEST(ConversionsTest, StringOfValuesByVersion) {
  const VersionCase cases[] = {
      {"undefined", kUndefined, {"", "", "", "undefined"}},
      {"null", kNull, {"null", "null", "null", "null"}},
      {"true", kTrue, {"1", "true", "true", "true"}},
      {"1e21", number(1e21), {"1e+21", "1e+21", "1e+21", "1e+21"}},
      {"123.456", number(123.456), {"123.456", "123.456", "123.456", "123.456"}},
      {"-0.000001", number(-0.000001), {"-1e-6", "-1e-6", "-1e-6", "-1e-6"}},
      {"100", number(100), {"100", "100", "100", "100"}},
      {"plain object", [](ScriptEnv& env) { return env.obj(); },
       {"[type Object]", "[type Object]", "[type Object]", "[type Object]"}},
      {"function", [](ScriptEnv& env) { return env.returning(ScriptValue()); },
       {"[type Function]", "[type Function]", "[type Function]", "[type Function]"}},
  };
  for (const auto& c : cases) checkOverVersions(c, [](ScriptEnv& env, const ScriptValue& v) { return env.text(v); });
}

// Before version 7 the table matches reading a text through its number conversion: " 2 " is true
// in version 4, where it reads as 2, and false in 5 and 6, where it is NaN. Version 7 makes any
// non-empty text true, "false" and "0" included.
TEST(ConversionsTest, BooleanOfValuesByVersion) {
  const VersionCase cases[] = {
      {"false", text("false"), {"false", "false", "false", "true"}},
      {"abc", text("abc"), {"false", "false", "false", "true"}},
      {"0", text("0"), {"false", "false", "false", "true"}},
      {"' 2 '", text(" 2 "), {"true", "false", "false", "true"}},
      {"1", text("1"), {"true", "true", "true", "true"}},
      {"empty", text(""), {"false", "false", "false", "false"}},
      {"NaN", number(std::numeric_limits<double>::quiet_NaN()), {"false", "false", "false", "false"}},
      {"-0", number(-0.0), {"false", "false", "false", "false"}},
      {"object", [](ScriptEnv& env) { return env.obj(); }, {"true", "true", "true", "true"}},
      {"undefined", kUndefined, {"false", "false", "false", "false"}},
  };
  for (const auto& c : cases)
    checkOverVersions(c, [](ScriptEnv& env, const ScriptValue& v) { return toBoolean(env.rt, v) ? "true" : "false"; });
}

// With inFunction set, version 4 converts like the later versions: true becomes "true" and "abc"
// becomes NaN. After setVersion(4) the same text gives 0 again.
TEST(ConversionsTest, VersionFourRulesApplyOnlyOutsideFunctions) {
  ScriptEnv env(4, /*inFunction=*/true);
  EXPECT_EQ(env.text(ScriptValue::boolean(true)), "true");
  EXPECT_TRUE(std::isnan(toNumber(env.rt, env.str("abc"))));
  env.setVersion(4);
  EXPECT_EQ(toNumber(env.rt, env.str("abc")), 0);
}

// Number conversion and the Default hint use valueOf first, so both give 42, while text conversion
// uses toString and gives "forty-two".
TEST(ConversionsTest, ObjectsConvertThroughValueOfAndToString) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "valueOf", env.returning(ScriptValue::number(42)));
  env.put(o, "toString", env.returning(env.str("forty-two")));
  EXPECT_EQ(toNumber(env.rt, o), 42);
  EXPECT_EQ(env.text(o), "forty-two");
  ScriptValue p;
  ASSERT_TRUE(toPrimitive(env.rt, o, PrimitiveHint::Default, p));
  EXPECT_EQ(p.asNumber(), 42);

  // A method returning an object makes the conversion fail.
  ScriptValue other = env.obj();
  env.put(other, "valueOf", env.returning(env.obj()));
  // Here toPrimitive reports failure with the Number hint, and toNumber then yields NaN.
  EXPECT_FALSE(toPrimitive(env.rt, other, PrimitiveHint::Number, p));
  EXPECT_TRUE(std::isnan(toNumber(env.rt, other)));
  // toString returning a non-string falls back to the type text.
  env.put(other, "toString", env.returning(ScriptValue::number(1)));
  EXPECT_EQ(env.text(other), "[type Object]");
}

// A kDateObject reverses the Default order and tries toString first, giving "Mon"; an explicit
// Number hint still uses valueOf and gives 1.
TEST(ConversionsTest, DateObjectsPreferToStringForTheDefaultHint) {
  ScriptEnv env(7);
  ScriptValue d = env.obj();
  d.asObject()->setKind(kDateObject);
  env.put(d, "valueOf", env.returning(ScriptValue::number(1)));
  env.put(d, "toString", env.returning(env.str("Mon")));
  ScriptValue p;
  ASSERT_TRUE(toPrimitive(env.rt, d, PrimitiveHint::Default, p));
  EXPECT_EQ(env.text(p), "Mon");
  ASSERT_TRUE(toPrimitive(env.rt, d, PrimitiveHint::Number, p));
  EXPECT_EQ(p.asNumber(), 1);
}

// All three truncate toward zero and wrap modulo 2^32, and NaN and both infinities give 0. For
// example 1e20 mod 4294967296 is 1661992960, -1.9 truncates to -1, which is 4294967295 unsigned,
// and 2147483648 is INT32_MIN signed but stays 2147483648u unsigned.
TEST(ConversionsTest, IntegerAndBitConversions) {
  ScriptEnv env(7);
  struct IntCase {
    double x;
    int32_t integer, int32;
    uint32_t uint32;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const IntCase cases[] = {
      {1.9, 1, 1, 1},
      {-1.9, -1, -1, 4294967295u},
      {4294967296.0 + 5, 5, 5, 5},
      {2147483648.0, INT32_MIN, INT32_MIN, 2147483648u},
      {-4294967297.0, -1, -1, 4294967295u},
      {1e20, 1661992960, 1661992960, 1661992960u},
      {nan, 0, 0, 0},
      {inf, 0, 0, 0},
      {-inf, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toInteger(env.rt, ScriptValue::number(c.x)), c.integer) << c.x;
    EXPECT_EQ(toInt32(c.x), c.int32) << c.x;
    EXPECT_EQ(toUint32(c.x), c.uint32) << c.x;
  }
}

// Number keys take their text form, so -0 gives "0" and 17 is flagged as an index. The text "007"
// is not an index, and a string key comes back as the same interned Atom, compared by pointer.
TEST(ConversionsTest, KeysOfValues) {
  ScriptEnv env(7);
  EXPECT_EQ(toKey(env.rt, ScriptValue::number(17))->name(), "17");
  EXPECT_TRUE(toKey(env.rt, ScriptValue::number(17))->isIndex());
  EXPECT_EQ(toKey(env.rt, ScriptValue::number(-0.0))->name(), "0");
  EXPECT_EQ(toKey(env.rt, ScriptValue::number(1.5))->name(), "1.5");
  EXPECT_EQ(toKey(env.rt, ScriptValue::boolean(true))->name(), "true");
  EXPECT_EQ(toKey(env.rt, env.str("abc")).get(), Atom::intern("abc").get());
  EXPECT_FALSE(toKey(env.rt, env.str("007"))->isIndex());
}

// typeName gives null and functions their own names, apart from "object".
TEST(ConversionsTest, TypeNames) {
  ScriptEnv env(7);
  EXPECT_STREQ(typeName(ScriptValue::number(1)), "number");
  EXPECT_STREQ(typeName(ScriptValue::boolean(false)), "boolean");
  EXPECT_STREQ(typeName(env.str("")), "string");
  EXPECT_STREQ(typeName(env.obj()), "object");
  EXPECT_STREQ(typeName(env.returning(ScriptValue())), "function");
  EXPECT_STREQ(typeName(ScriptValue::null()), "null");
  EXPECT_STREQ(typeName(ScriptValue()), "undefined");
}

// A string is wrapped in a kStringObject whose text is the original; undefined and null give
// nullptr.
TEST(ConversionsTest, ToObjectWrapsPrimitives) {
  ScriptEnv env(7);
  ScriptObject* o = toObject(env.rt, env.str("hi"));
  ASSERT_NE(o, nullptr);
  ScriptValue hold = ScriptValue::object(o);
  EXPECT_EQ(o->kind(), kStringObject);
  EXPECT_EQ(env.text(hold), "hi");
  EXPECT_EQ(toObject(env.rt, ScriptValue()), nullptr);
  EXPECT_EQ(toObject(env.rt, ScriptValue::null()), nullptr);
}

}  // namespace
}  // namespace lumora
