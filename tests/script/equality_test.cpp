#include <gtest/gtest.h>

#include <limits>

#include "base/code_page.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

TEST(EqualityTest, AbstractAndStrictEquality) {
  ScriptEnv env(7);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    ScriptValue a, b;
    bool equal, strict;
  };
  ScriptValue o = env.obj();
  const Case cases[] = {
      {ScriptValue::null(), ScriptValue(), true, false},
      {ScriptValue(), ScriptValue(), true, true},
      {env.str("1"), ScriptValue::boolean(true), true, false},
      {env.str("1"), ScriptValue::number(1), true, false},
      {env.str("abc"), env.str("abc"), true, true},
      {env.str("abc"), env.str("abd"), false, false},
      {ScriptValue::number(nan), ScriptValue::number(nan), false, false},
      {ScriptValue::number(inf), ScriptValue::number(inf), true, true},
      {ScriptValue::number(inf), ScriptValue::number(-inf), false, false},
      {ScriptValue::number(0), ScriptValue::number(-0.0), true, true},
      {ScriptValue::null(), ScriptValue::number(0), false, false},
      {ScriptValue(), env.str(""), false, false},
      {ScriptValue::boolean(false), env.str("0"), true, false},
      {o, o, true, true},
      {o, env.obj(), false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(equals(env.rt, cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(equals(env.rt, cases[i].b, cases[i].a), cases[i].equal) << "case " << i << " reversed";
    EXPECT_EQ(strictEquals(cases[i].a, cases[i].b), cases[i].strict) << "case " << i;
  }
}

TEST(EqualityTest, ObjectsCompareThroughValueOf) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "valueOf", env.returning(ScriptValue::number(5)));
  EXPECT_TRUE(equals(env.rt, o, ScriptValue::number(5)));
  EXPECT_TRUE(equals(env.rt, env.str("5"), o));
  EXPECT_FALSE(strictEquals(o, ScriptValue::number(5)));
  // A plain object without a usable valueOf equals nothing but itself.
  EXPECT_FALSE(equals(env.rt, env.obj(), ScriptValue::number(5)));
}

TEST(EqualityTest, UndefinedAndEmptyTextByVersion) {
  // Before version 6 both operands become primitives first; undefined is
  // still only equal to null and undefined.
  for (int version : {5, 6, 7}) {
    ScriptEnv env(version);
    EXPECT_FALSE(equals(env.rt, ScriptValue(), env.str(""))) << version;
    EXPECT_TRUE(equals(env.rt, ScriptValue(), ScriptValue::null())) << version;
  }
}

TEST(EqualityTest, StringsOfDifferentOriginMatchOnlyWhenAscii) {
  ScriptEnv env(7);
  ScriptValue pageAbc = ScriptValue::string(ScriptString::make("abc", 5));
  ScriptValue unicodeAbc = ScriptValue::string(ScriptString::make("abc", 6));
  ScriptValue pageE = ScriptValue::string(ScriptString::make("\xE9", 5));
  ScriptValue unicodeE = ScriptValue::string(ScriptString::make("\xC3\xA9", 6));
  ASSERT_EQ(pageE.asString()->units(), unicodeE.asString()->units());  // both hold 0xE9
  EXPECT_TRUE(equals(env.rt, pageAbc, unicodeAbc));
  EXPECT_FALSE(equals(env.rt, pageE, unicodeE));
  EXPECT_FALSE(strictEquals(pageE, unicodeE));
  // In ordering the first of two incomparable strings is the greater.
  EXPECT_EQ(lessThan(env.rt, pageE, unicodeE), LessResult::False);
  EXPECT_EQ(lessThan(env.rt, unicodeE, pageE), LessResult::False);
}

TEST(EqualityTest, Ordering) {
  ScriptEnv env(7);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ScriptValue a, b;
    LessResult expected;
  };
  const Case cases[] = {
      {ScriptValue::number(1), ScriptValue::number(2), LessResult::True},
      {ScriptValue::number(2), ScriptValue::number(1), LessResult::False},
      {ScriptValue::number(nan), ScriptValue::number(1), LessResult::Undefined},
      {env.str("abc"), env.str("abd"), LessResult::True},
      {env.str("ab"), env.str("abc"), LessResult::True},
      {env.str("B"), env.str("a"), LessResult::True},
      {env.str("10"), env.str("9"), LessResult::True},  // as text
      {env.str("10"), ScriptValue::number(9), LessResult::False},
      {env.str("x"), ScriptValue::number(9), LessResult::Undefined},
      {ScriptValue::boolean(false), ScriptValue::boolean(true), LessResult::True},
      {ScriptValue(), ScriptValue::number(1), LessResult::Undefined},  // NaN in version 7
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lessThan(env.rt, cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
  env.setVersion(6);
  EXPECT_EQ(lessThan(env.rt, ScriptValue(), ScriptValue::number(1)), LessResult::True);  // 0 < 1
}

TEST(EqualityTest, ByteCodeStringComparison) {
  // Version 6: UTF-8 decoded, compared by unsigned units.
  EXPECT_LT(stringCompare("a", "\xC3\xA9", 6), 0);
  EXPECT_EQ(stringCompare("\xC3\xA9", "\xC3\xA9", 6), 0);
  EXPECT_GT(stringCompare("abc", "ab", 6), 0);
  // Version 5, single-byte code page: bytes 0x80-0xFF are sign extended, so
  // they still sort above ASCII as 0xFF80-0xFFFF.
  EXPECT_LT(stringCompare("a", "\xE9", 5), 0);
  EXPECT_GT(stringCompare("\xE9", "z", 5), 0);
}

TEST(EqualityTest, DoubleByteCodePageCharactersSortBelowSingleHighBytes) {
  setSystemCodePage("CP932");
  // 0x82 0xA0 is one double-byte character (0x82A0); 0xA1 alone is a
  // single-byte character that sign-extends to 0xFFA1.
  EXPECT_LT(stringCompare("\x82\xA0", "\xA1", 5), 0);
  setSystemCodePage(kDefaultSystemCodePage);
  // In Windows-1252 0x82 is a character of its own: 0xFF82 < 0xFFA1.
  EXPECT_LT(stringCompare("\x82\xA0", "\xA1", 5), 0);
  EXPECT_GT(stringCompare("\x82\xA0", "\x82", 5), 0);
}

}  // namespace
}  // namespace lumora
