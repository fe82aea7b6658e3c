/*
 * Tests the script Date natives against fixed POSIX zones: local and UTC getters around daylight
 * changes, setters that carry out-of-range fields, invalid dates, text output, the UTC and now
 * paths, ISO parsing with a captured zone, and transition-day arithmetic. Each native is reached
 * by its method index through dateNative, so construction, calls and getters share one path.
 * ZoneScope must be declared before the ScriptEnv it affects so that TZ is set first and restored
 * last. Script months are zero-based here, while ZoneRule and transitionTime months are one-based.
 */
#include "script/lib/date_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;
using Values = std::vector<ScriptValue>;

// POSIX TZ rule: standard time one hour east of UTC, with daylight time from the last Sunday of
// March at the default 02:00 to the last Sunday of October at 03:00.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours west of UTC, with daylight time from the second Sunday of March to the first Sunday
// of November, both at the default 02:00.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// Sets TZ for one test and puts the old value back.
class ZoneScope {
 public:
  // An unset TZ leaves old_ empty, which the destructor turns back into unsetenv rather than
  // setting an empty string.
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
  }
  ~ZoneScope() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  // Holds a copy, because the pointer from getenv may be overwritten by the following setenv.
  std::optional<std::string> old_;
};

// Only index 256 passes true as the last argument, and newDate uses that same index as the
// constructor.
ScriptValue dateNative(ScriptEnv& env, int method) {
  return ScriptValue::object(makeNativeFunction(env.rt, dateNatives, kDateNativeClass, method, method == 256));
}

ScriptValue newDate(ScriptEnv& env, Values args) {
  ScriptValue d;
  construct(env.rt, dateNative(env, 256), args, d);
  return d;
}

// self becomes the receiver of the call; static methods such as 257 are given an undefined self.
ScriptValue call(ScriptEnv& env, int method, const ScriptValue& self, Values args = {}) {
  ScriptValue result;
  callFunction(env.rt, dateNative(env, method), self, args, result);
  return result;
}

double num(ScriptEnv& env, int method, const ScriptValue& self, Values args = {}) {
  return call(env, method, self, args).asNumber();
}

Values numbers(std::initializer_list<double> list) {
  Values v;
  for (double d : list) v.push_back(ScriptValue::number(d));
  return v;
}

// Local fields as "YYYY-MM-DD hh:mm" through the getters.
std::string localText(ScriptEnv& env, const ScriptValue& d, bool utc = false) {
  // Offset 128 selects the UTC counterparts of the same getters; the month getter is zero-based,
  // so 1 is added for the text. For example, a Berlin winter 10:00 local reads as 09:00 with utc
  // set.
  const int base = utc ? 128 : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", int(num(env, base + 0, d)),
                int(num(env, base + 2, d)) + 1, int(num(env, base + 3, d)), int(num(env, base + 5, d)),
                int(num(env, base + 6, d)));
  return text;
}

TEST(DateTest, LocalTimesAroundDaylightChanges) {
  struct Case {
    const char* zone;
    double y, m, d, h, min;
    const char* utc;       // the instant, in UTC
    const char* readBack;  // the local time the getters give for it
    double offset;         // getTimezoneOffset
  };
  const Case cases[] = {
      {kBerlin, 2021, 2, 28, 1, 30, "2021-03-28 00:30", "2021-03-28 01:30", -60},
      {kBerlin, 2021, 2, 28, 3, 30, "2021-03-28 01:30", "2021-03-28 03:30", -120},
      // The hour that does not exist is read in daylight time.
      {kBerlin, 2021, 2, 28, 2, 30, "2021-03-28 00:30", "2021-03-28 01:30", -60},
      // The hour that happens twice is read in standard time.
      {kBerlin, 2021, 9, 31, 2, 30, "2021-10-31 01:30", "2021-10-31 02:30", -60},
      {kBerlin, 2021, 9, 31, 1, 30, "2021-10-30 23:30", "2021-10-31 01:30", -120},
      // Every year gets the current rule, whatever the zone did then.
      {kBerlin, 1990, 9, 1, 12, 0, "1990-10-01 10:00", "1990-10-01 12:00", -120},
      {kNewYork, 2021, 2, 14, 1, 30, "2021-03-14 06:30", "2021-03-14 01:30", 300},
      {kNewYork, 2021, 2, 14, 3, 30, "2021-03-14 07:30", "2021-03-14 03:30", 240},
      {kNewYork, 2021, 10, 7, 1, 30, "2021-11-07 06:30", "2021-11-07 01:30", 300},
      {kNewYork, 2021, 10, 7, 0, 30, "2021-11-07 04:30", "2021-11-07 00:30", 240},
  };
  for (const Case& c : cases) {
    ZoneScope zone(c.zone);
    // Declared after zone, so the env is destroyed before TZ is restored.
    ScriptEnv env(7);
    // Month 2 is March, so the first case is 28 March 2021 01:30 in Berlin, one hour east of UTC:
    // 00:30 UTC and offset -60.
    ScriptValue d = newDate(env, numbers({c.y, c.m, c.d, c.h, c.min}));
    EXPECT_EQ(localText(env, d, true), c.utc) << c.zone << " " << c.readBack;
    EXPECT_EQ(localText(env, d), c.readBack) << c.zone << " " << c.utc;
    // Method 18 returns the offset in minutes west of UTC, so Berlin summer gives -120 and New
    // York winter gives 300.
    EXPECT_EQ(num(env, 18, d), c.offset) << c.zone << " " << c.utc;
    // Setting the local fields that were read gives the same instant back.
    ScriptValue again = newDate(env, numbers({num(env, 0, d), num(env, 2, d), num(env, 3, d), num(env, 5, d),
                                              num(env, 6, d)}));
    // This round trip holds even for the skipped hour, because 02:30 is read back as 01:30 and
    // 01:30 builds the same instant.
    EXPECT_EQ(num(env, 16, again), num(env, 16, d)) << c.zone << " " << c.utc;
  }
}

TEST(DateTest, TheZoneDatabaseGivesTheCurrentRule) {
  ZoneScope zone("Europe/Berlin");
  ZoneRule rule;
  // Confirms only that the POSIX form of the Berlin rule parses.
  ASSERT_TRUE(parsePosixZone(kBerlin, rule));
  ZoneRule system = systemZoneRule();
  // A month of 0 in daylightStart means no daylight rule was found for the zone name, so the test
  // is skipped rather than failed.
  if (system.daylightStart.month == 0) GTEST_SKIP() << "no zone database";
  EXPECT_EQ(system.biasMinutes, -60);
  EXPECT_EQ(system.daylightBiasMinutes, -60);
  EXPECT_EQ(system.daylightStart.month, 3);
  EXPECT_EQ(system.standardStart.week, 5);
  // 03:00 is stored as milliseconds from midnight: 3 × 3600000.
  EXPECT_EQ(system.standardStart.timeOfDayMs, 3 * 3600000.0);
}

TEST(DateTest, SettersCarryOutOfRangeFields) {
  ZoneScope zone(kNewYork);
  struct Case {
    int method;
    std::vector<double> args;
    const char* local;
  };
  // From Monday 2000-01-31 10:20 local.
  const Case cases[] = {
      {10, {13}, "2001-03-03 10:20"},          // month 13 of 2000, day 31
      {11, {0}, "1999-12-31 10:20"},           // date 0: the day before the 1st
      {12, {25}, "2000-02-01 01:20"},          // hour 25
      {13, {-1}, "2000-01-31 09:59"},          // minute -1
      {9, {2000, 1, 30}, "2000-03-01 10:20"},  // 30 February
      {20, {99}, "1999-01-31 10:20"},          // setYear counts from 1900
      {20, {100}, "0100-01-31 10:20"},
      {140, {15, 5}, "2000-01-31 10:05"},      // UTC hours in winter: -5
      {14, {3600}, "2000-01-31 11:20"},
  };
  for (const Case& c : cases) {
    ScriptEnv env(7);
    ScriptValue d = newDate(env, numbers({2000, 0, 31, 10, 20}));
    Values args;
    for (double a : c.args) args.push_back(ScriptValue::number(a));
    ScriptValue result = call(env, c.method, d, args);
    // Each setter returns the new time value, which must match what method 16 then reads.
    EXPECT_EQ(result.asNumber(), num(env, 16, d)) << c.method;
    EXPECT_EQ(localText(env, d), c.local) << c.method;
  }
  ScriptEnv env(7);
  ScriptValue d = newDate(env, numbers({2000, 0, 31, 10, 20}));
  // Setting a NaN field makes the whole date NaN, and the next line shows the date stays NaN after
  // the call.
  EXPECT_TRUE(std::isnan(num(env, 12, d, numbers({12, NAN}))));  // a NaN field
  EXPECT_TRUE(std::isnan(num(env, 16, d)));
}

TEST(DateTest, SetMonthKeepsWithinTheMonthFromVersion7) {
  ZoneScope zone(kBerlin);
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    ScriptValue d = newDate(env, numbers({2000, 0, 31, 12}));
    call(env, 10, d, numbers({1}));
    // Version 7 clamps 31 January plus one month to the last day of February (29 in 2000). Version
    // 6 keeps day 31, which carries into 2 March.
    EXPECT_EQ(localText(env, d), version >= 7 ? "2000-02-29 12:00" : "2000-03-02 12:00");
    // With the date given, it always carries over.
    ScriptValue e = newDate(env, numbers({2000, 0, 31, 12}));
    call(env, 10, e, numbers({1, 31}));
    EXPECT_EQ(localText(env, e), "2000-03-02 12:00");
  }
}

TEST(DateTest, InvalidDates) {
  ZoneScope zone(kBerlin);
  ScriptEnv env(7);
  ScriptValue d = newDate(env, numbers({NAN}));
  EXPECT_TRUE(std::isnan(num(env, 0, d)));
  EXPECT_TRUE(std::isnan(num(env, 132, d)));
  EXPECT_TRUE(std::isnan(num(env, 18, d)));
  EXPECT_EQ(env.text(call(env, 19, d)), "Invalid Date");
  // Setting a year on an invalid date does not revive it; method 17 below is the path that does.
  EXPECT_TRUE(std::isnan(num(env, 9, d, numbers({2000}))));  // stays invalid
  EXPECT_TRUE(std::isnan(num(env, 16, d)));
  // The time value is truncated toward zero: 86400000.5 becomes 86400000, one day after the epoch.
  EXPECT_EQ(num(env, 17, d, numbers({86400000.5})), 86400000);
  EXPECT_EQ(localText(env, d, true), "1970-01-02 00:00");
  // 8.64e15 milliseconds is the largest allowed time value, so one more makes the date invalid.
  EXPECT_TRUE(std::isnan(num(env, 17, d, numbers({8.64e15 + 1}))));
  EXPECT_TRUE(std::isnan(num(env, 17, d)));
  // Arguments stop at the first undefined one.
  ScriptValue y = newDate(env, Values{ScriptValue::number(2000), ScriptValue::number(5), ScriptValue(),
                                      ScriptValue::number(9)});
  // Month 5 is June; the arguments after the undefined one are ignored, so date defaults to 1 and
  // hours to 0.
  EXPECT_EQ(localText(env, y), "2000-06-01 00:00");
  // A getter on something that is not a Date gives nothing.
  EXPECT_TRUE(call(env, 0, env.obj()).isUndefined());
}

TEST(DateTest, TextUtcAndNow) {
  ZoneScope zone(kBerlin);
  ScriptEnv env(7);
  const double y2k = 946684800000.0;
  ScriptValue d = newDate(env, numbers({y2k}));
  EXPECT_EQ(env.text(call(env, 19, d)), "Sat Jan 1 01:00:00 GMT+0100 2000");
  // With an undefined receiver, method 257 returns UTC milliseconds; 2000-01-01 00:00 UTC is
  // 946684800000.
  EXPECT_EQ(num(env, 257, ScriptValue(), numbers({2000, 0})), y2k);
  // A year of 99 is read as 1999, so one millisecond before midnight ends just before y2k.
  EXPECT_EQ(num(env, 257, ScriptValue(), numbers({99, 11, 31, 23, 59, 59, 999})), y2k - 1);
  // With fewer than two arguments the result is undefined, not a number.
  EXPECT_TRUE(call(env, 257, ScriptValue(), numbers({2000})).isUndefined());
  EXPECT_EQ(localText(env, newDate(env, numbers({99, 0}))), "1999-01-01 00:00");
  // This getter counts years from 1900: 2005 gives 105.
  EXPECT_EQ(num(env, 1, newDate(env, numbers({2005, 0}))), 105);
  {
    ZoneScope west(kNewYork);
    // The same env follows TZ at the time of the call, so y2k reads as the evening before in New
    // York.
    EXPECT_EQ(env.text(call(env, 19, d)), "Fri Dec 31 19:00:00 GMT-0500 1999");
    EXPECT_EQ(env.text(call(env, 19, newDate(env, numbers({2021, 6, 4, 9, 5, 7})))),
              "Sun Jul 4 09:05:07 GMT-0400 2021");
  }
  env.rt.fixWallClockStart(y2k);
  ScriptValue now = newDate(env, {});
  // With the wall-clock start fixed, a Date built without arguments is that start plus the
  // runtime's elapsed time.
  EXPECT_EQ(num(env, 16, now), y2k + env.rt.timeSinceStart());
  // Called as a plain function, the constructor index gives a string for the current time; the
  // arguments do not change it, so the text is still y2k in Berlin.
  ScriptValue text = call(env, 256, ScriptValue(), numbers({1, 2, 3}));
  ASSERT_TRUE(text.isString());
  EXPECT_NE(env.text(text).find("GMT+0100 2000"), std::string::npos);
}

TEST(DateTest, IsoDatesOfTheCommandLine) {
  LocalZone berlin{ZoneRule()};
  {
    ZoneScope zone(kBerlin);
    // The zone is captured while TZ is Berlin and kept after TZ is restored, so parseIsoDate uses
    // this value and not the environment.
    berlin = currentLocalZone();
  }
  const double y2k = 946684800000.0;
  struct Case {
    const char* text;
    bool ok;
    double t;
  };
  const Case cases[] = {
      {"2000-01-01T00:00:00Z", true, y2k},
      {"2000-01-01", true, y2k - 3600000},
      {"2000-01-01T01:00:00.250", true, y2k + 250},
      {"2021-07-01T12:00+02:00", true, 1625133600000.0},
      {"1999-12-31T19:00-05:00", true, y2k},
      {"2000-13-01", false, 0},
      {"2000-02-30", false, 0},
      {"2000-01-01T24:00", false, 0},
      {"2000-1-1", false, 0},
      {"2000-01-01T10:00Zx", false, 0},
      {"2000-01-01T10", false, 0},
  };
  for (const Case& c : cases) {
    double t = 0;
    // The result in t is checked only for accepted texts; rejected texts may leave it unspecified.
    EXPECT_EQ(parseIsoDate(c.text, berlin, t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t, c.t) << c.text;
    }
  }
}

TEST(DateTest, TransitionRuleTakesTheLastWeekdayForWeekFive) {
  // The last Sunday of October 2021 is the 31st, of March 2021 the 28th;
  // the second Sunday of March 2021 is the 14th.
  const double october = transitionTime(2021, {10, 5, 0, 3 * 3600000.0});
  EXPECT_EQ(dateFromTime(october), 31);
  EXPECT_EQ(hourFromTime(october), 3);
  EXPECT_EQ(dateFromTime(transitionTime(2021, {3, 5, 0, 0})), 28);
  EXPECT_EQ(dateFromTime(transitionTime(2021, {3, 2, 0, 0})), 14);
  // February 2021 starts on a Monday and has 28 days, so its last Monday is the 22nd.
  EXPECT_EQ(dateFromTime(transitionTime(2021, {2, 5, 1, 0})), 22);
  // Weekday 5 is Friday, and 31 December 2021 is a Friday, so week 5 lands on the last day of the
  // month.
  EXPECT_EQ(dateFromTime(transitionTime(2021, {12, 5, 5, 0})), 31);
}

}  // namespace
}  // namespace lumora
