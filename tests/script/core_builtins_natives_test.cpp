// The core built-ins called directly: split, the escape byte rules, the
// System.useCodepage switch, Math.random, wrappers and the case tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/lib/boolean_natives.h"
#include "script/lib/case_mapping.h"
#include "script/lib/case_tables.h"
#include "script/lib/global_functions.h"
#include "script/lib/math_natives.h"
#include "script/lib/number_natives.h"
#include "script/lib/string_natives.h"
#include "tests/script/script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

// Wraps the dispatcher and method number in a new native function and calls it with self as this,
// returning only what it wrote to result; whether the call itself succeeded is not checked.
ScriptValue callNative(ScriptEnv& env, NativeDispatcher dispatcher, int method, const ScriptValue& self,
                       std::vector<ScriptValue> args) {
  ScriptValue result;
  callFunction(env.rt, ScriptValue::object(makeNativeFunction(env.rt, std::move(dispatcher), -1, method)), self,
               args, result);
  return result;
}

// The elements of an array-like object joined by "|", after their count.
std::string elements(ScriptEnv& env, const ScriptValue& array) {
  // Prints "count:" and then the elements as text joined by "|", so splitting "a,b,,c" prints
  // "4:a|b||c"; a non-object prints "not an array".
  if (!array.isObject()) return "not an array";
  int32_t length = toInteger(env.rt, env.get(array, "length"));
  std::string out = std::to_string(length) + ":";
  for (int32_t i = 0; i < length; ++i) out += (i ? "|" : "") + env.text(env.get(array, std::to_string(i)));
  return out;
}

// One split call; separator and limit are encoded so a missing argument can be told apart from an
// undefined one.
struct SplitCase {
  const char* name;
  int version;
  const char* text;
  const char* separator;  // null: no argument; "<undefined>": an undefined one
  int limit;              // -1: no argument
  const char* pieces;
};

// In version 5 an empty or multi-unit separator leaves the text whole, and a missing separator
// splits at commas. From version 6 an empty separator splits into units, and a missing or
// undefined one gives a single piece. The limit caps the piece count, and 0 gives none. An empty
// text gives one empty piece at "," but no pieces at "".
const SplitCase kSplitCases[] = {
    {"comma_with_empty_piece", 7, "a,b,,c", ",", -1, "4:a|b||c"},
    {"empty_separator_v6", 6, "abc", "", -1, "3:a|b|c"},
    {"empty_separator_v5", 5, "abc", "", -1, "1:abc"},
    {"empty_string_at_comma", 7, "", ",", -1, "1:"},
    {"empty_string_empty_separator", 7, "", "", -1, "0:"},
    {"long_separator_v6", 6, "a--b", "--", -1, "2:a|b"},
    {"long_separator_never_matches_v5", 5, "a--b", "--", -1, "1:a--b"},
    {"no_separator_v6", 6, "a,b", nullptr, -1, "1:a,b"},
    {"no_separator_v5_is_comma", 5, "a,b", nullptr, -1, "2:a|b"},
    {"undefined_separator_v6", 7, "a,b", "<undefined>", -1, "1:a,b"},
    {"limit", 7, "a,b,c", ",", 2, "2:a|b"},
    {"limit_zero", 7, "a,b,c", ",", 0, "0:"},
    {"limit_on_units", 7, "abc", "", 2, "2:a|b"},
    {"separator_cut_off_by_end", 6, "ab-", "--", -1, "1:ab-"},
    {"separator_at_end", 7, "a,", ",", -1, "2:a|"},
    {"old_mode_empty_string", 5, "", ",", -1, "1:"},
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, Pieces) {
  const SplitCase& c = GetParam();
  ScriptEnv env(c.version);
  std::vector<ScriptValue> args;
  if (c.separator) args.push_back(std::string(c.separator) == "<undefined>" ? ScriptValue() : env.str(c.separator));
  if (c.limit >= 0) {
    // A limit is the second argument, so an undefined separator fills the first slot when none is
    // given.
    if (args.empty()) args.push_back(ScriptValue());
    args.push_back(ScriptValue::number(c.limit));
  }
  // Method 12 is split, by the order addCoreBuiltIns gives the String prototype natives, counted
  // from 1.
  EXPECT_EQ(elements(env, callNative(env, stringNatives, 12, env.str(c.text), args)), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, Split, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeBytes, EveryByteButLettersAndDigits) {
  // Letters and digits stay as they are; every other byte, space and % included, becomes % and two
  // upper-case hex digits.
  EXPECT_EQ(escapeBytes("Az9 %\x01\xFF"), "Az9%20%25%01%FF");
}

// A bad escape drops the % and the characters read up to and including the first non-hex one, so
// "%4zq" leaves "q", and an escape cut off by the end is dropped. With keepUtf8 a multi-byte
// sequence is copied as it stands, and a sequence cut off by the end is dropped.
TEST(UnescapeBytes, Rules) {
  struct Case {
    const char* text;
    bool keepUtf8;
    const char* bytes;
  } cases[] = {
      {"%41%4a%4A", false, "AJJ"},
      {"a+b", false, "a b"},
      {"%zz", false, "z"},         // "%z" dropped
      {"%4zq", false, "q"},        // "%4z" dropped
      {"ab%", false, "ab"},        // cut off
      {"ab%4", false, "ab"},       // cut off
      {"\xC3%41", false, "\xC3" "A"},
      {"\xC3%41", true, "\xC3%41"},  // the sequence is copied as it stands
      {"x\xE2\x82", true, "x"},      // a sequence cut off by the end
      {"%E2%82%AC", true, "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(unescapeBytes(c.text, c.keepUtf8), c.bytes) << c.text;
}

// escape and unescape are global methods 0 and 1. Without System.useCodepage they work on UTF-8
// bytes, so é is %C3%A9. Once the flag is true they use one code-page byte per unit, so é is %E9
// and %E9 decodes to the single unit U+00E9.
TEST(GlobalFunctionsTest, UseCodepageEscapesCodePageBytes) {
  ScriptEnv env(6);
  ScriptValue system = env.obj();
  env.put(ScriptValue::object(env.rt.global()), "System", system);
  ScriptValue none;
  ScriptValue eAcute = env.str("\xC3\xA9");
  EXPECT_EQ(env.text(callNative(env, globalFunctions, 0, none, {eAcute})), "%C3%A9");
  EXPECT_EQ(env.text(callNative(env, globalFunctions, 1, none, {env.str("%C3%A9")})), "\xC3\xA9");
  env.put(system, "useCodepage", ScriptValue::boolean(true));
  EXPECT_EQ(env.text(callNative(env, globalFunctions, 0, none, {eAcute})), "%E9");
  ScriptValue decoded = callNative(env, globalFunctions, 1, none, {env.str("%E9")});
  EXPECT_EQ(decoded.asString()->units(), u"\u00E9");
}

// Math.random, method 11, draws from the runtime's generator: seeded alike, it matches a separate
// RandomGenerator draw for draw. Each draw is divided by 2^31, so every tested draw lies in [0,
// 1).
TEST(MathNativesTest, RandomDrawsFromTheSharedGenerator) {
  ScriptEnv env(7);
  env.rt.random().seed(1000);
  RandomGenerator expected([] { return 0; });
  expected.seed(1000);
  for (int i = 0; i < 3; ++i) {
    double r = callNative(env, mathNatives, 11, ScriptValue(), {}).asNumber();
    EXPECT_EQ(r, expected.next() / 2147483648.0);
    EXPECT_TRUE(r >= 0 && r < 1);
  }
}

// The result must equal floor(x + 0.5) computed exactly in long double. For 4503599627370497 the
// double sum 4503599627370497.5 rounds to the even 4503599627370498, but the exact floor is
// 4503599627370497.
TEST(MathNativesTest, RoundIsFloorOfHalfMoreWithoutItsRounding) {
  for (double x : {-0.5, 0.5, 2.5, -2.5, 1.4999999999999998, 0.49999999999999994, 4503599627370497.0, -1e300}) {
    long double exact = std::floor(static_cast<long double>(x) + 0.5L);
    EXPECT_EQ(roundHalfUp(x), static_cast<double>(exact)) << x;
  }
}

// Number and Boolean valueOf and toString (0 and 1), and String toString (2), return undefined
// when this is not their own wrapper kind; that includes a Number wrapper given to Boolean's
// toString.
TEST(WrapperNativesTest, MethodsAnswerOnlyForTheirWrappers) {
  ScriptEnv env(7);
  ScriptValue plain = env.obj();
  EXPECT_TRUE(callNative(env, numberNatives, 0, plain, {}).isUndefined());
  EXPECT_TRUE(callNative(env, numberNatives, 1, plain, {}).isUndefined());
  EXPECT_TRUE(callNative(env, booleanNatives, 0, plain, {}).isUndefined());
  EXPECT_TRUE(callNative(env, booleanNatives, 1, ScriptValue::object(toObject(env.rt, env.num(1))), {}).isUndefined());
  EXPECT_TRUE(callNative(env, stringNatives, 2, plain, {}).isUndefined());
  // valueOf and the other methods read any object as text.
  EXPECT_EQ(env.text(callNative(env, stringNatives, 1, plain, {})), "[type Object]");
}

TEST(WrapperNativesTest, NewStringReplacesTheWrappedValue) {
  ScriptEnv env(7);
  ScriptValue self = env.obj();
  ScriptValue result;
  ScriptValue ctor = ScriptValue::object(makeNativeFunction(env.rt, stringNatives, 251, 0, true));
  // Constructing with "abcd" gives a kStringObject whose length of 4 is neither enumerable nor
  // removable.
  ASSERT_TRUE(construct(env.rt, ctor, std::vector<ScriptValue>{env.str("abcd")}, result));
  ScriptObject* o = result.asObject();
  EXPECT_EQ(o->kind(), kStringObject);
  EXPECT_EQ(env.get(result, "length").asNumber(), 4);
  EXPECT_FALSE(o->isPropertyEnumerable(env.rt, Atom::intern("length").get()));
  EXPECT_FALSE(o->remove(env.rt, Atom::intern("length").get()));
  // Calling the constructor again on the same object, as a subclass would.
  std::vector<ScriptValue> args{env.str("xy")};
  // The record is filled in by hand so that the constructor runs again on the existing wrapper in
  // result; both the text and the length are replaced.
  NativeCallRecord call{env.rt, nullptr, args, result, 0, ScriptValue(), nullptr, true};
  stringNatives(call);
  EXPECT_EQ(env.text(result), "xy");
  EXPECT_EQ(env.get(result, "length").asNumber(), 2);
}

TEST(WrapperNativesTest, StringMethodAsToStringOfItsOwnObjectStops) {
  // o.toString = String.prototype.valueOf makes string(o) ask itself again.
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "toString", ScriptValue::object(makeNativeFunction(env.rt, stringNatives, 251, 1)));
  // toUpperCase (3) converts o to text, which calls o.toString, here String valueOf (1), which
  // converts o to text again. The runtime has to end this cycle by aborting, with nativeDepth back
  // at 0.
  callNative(env, stringNatives, 3, o, {});
  EXPECT_TRUE(env.rt.aborted());
  EXPECT_EQ(env.rt.nativeDepth, 0);
}

TEST(CaseMappingTest, TablesAndUnits) {
  // Both tables hold more than 600 pairs, sorted strictly by from.
  for (auto pairs : {case_tables::toUpperPairs(), case_tables::toLowerPairs()}) {
    ASSERT_GT(pairs.size(), 600u);
    for (size_t i = 1; i < pairs.size(); ++i) EXPECT_LT(pairs[i - 1].from, pairs[i].from);
  }
  EXPECT_EQ(case_tables::toUpperPairs().front().from, 0x61);
  EXPECT_EQ(case_tables::toUpperPairs().back().from, 0xFF5A);
  EXPECT_EQ(case_tables::toLowerPairs().front().from, 0x41);
  EXPECT_EQ(case_tables::toLowerPairs().back().from, 0xFF3A);
  // Letters map across Latin, Greek, Cyrillic and full-width ranges, while ß, digits and
  // punctuation pass through unchanged.
  EXPECT_EQ(upperCased(u"az\u00E9\u00FF\u03C3\u0451\uFF41\u00DF1"), u"AZ\u00C9\u0178\u03A3\u0401\uFF21\u00DF1");
  EXPECT_EQ(lowerCased(u"AZ\u00C9\u0178\u03A3\u0401\uFF21["), u"az\u00E9\u00FF\u03C3\u0451\uFF41[");
}

}  // namespace
}  // namespace lumora
