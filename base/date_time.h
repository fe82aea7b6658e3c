#pragma once
// Time values and local time for Date. A time value is a double counting
// milliseconds since 1970-01-01 00:00:00 UTC on the proleptic Gregorian
// calendar; NaN is the invalid date. The day arithmetic is that of the
// classic script date model: Day(t) = floor(t / 86400000), weekday
// (Day + 4) mod 7, MakeDay/MakeTime/MakeDate from possibly out-of-range
// fields (month 13 is January of the next year, date 0 the last day of the
// previous month), and TimeClip to integers within +-8.64e15.
//
// Local time follows one zone rule for every year: a standard bias and at
// most one yearly daylight-saving rule (a start and an end given as "the
// n-th weekday of a month at a local time", n = 5 meaning the last), taken
// from the zone's current rule. Past years therefore get today's rule, not
// their historical one, so a date converts the same way on every machine
// whose zone has the same current rule.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

constexpr double kMsPerDay = 86400000.0;

double dayOf(double t);
double timeWithinDay(double t);
int32_t yearFromTime(double t);
int32_t monthFromTime(double t);  // 0-11
int32_t dateFromTime(double t);   // 1-31
int32_t weekDay(double t);        // 0 = Sunday
int32_t hourFromTime(double t);
int32_t minFromTime(double t);
int32_t secFromTime(double t);
int32_t msFromTime(double t);
int32_t daysInMonth(int32_t year, int32_t month);  // month 0-11

double makeTime(double hour, double min, double sec, double ms);
double makeDay(double year, double month, double date);
double makeDate(double day, double time);
double timeClip(double t);

// One transition of a daylight rule. month 0 means "no rule".
struct ZoneTransition {
  int32_t month = 0;      // 1-12
  int32_t week = 1;       // 1-5, 5: the last such weekday of the month
  int32_t dayOfWeek = 0;  // 0 = Sunday
  double timeOfDayMs = 2 * 3600000.0;  // local time at which it happens
};

struct ZoneRule {
  // Minutes to add to local standard time to get UTC (west of Greenwich
  // positive), and the change in daylight time (-60 for one hour ahead).
  int32_t biasMinutes = 0;
  int32_t daylightBiasMinutes = 0;
  ZoneTransition daylightStart;
  ZoneTransition standardStart;
};

// The instant of a transition in `year`, as a local time value.
double transitionTime(int32_t year, const ZoneTransition& rule);

class LocalZone {
 public:
  explicit LocalZone(const ZoneRule& rule) : rule_(rule) {}
  double localTZA() const { return -double(rule_.biasMinutes) * 60000.0; }
  // 3600000 while daylight saving applies at UTC time t, else 0.
  double daylightSaving(double t) const;
  double localTime(double t) const { return t + localTZA() + daylightSaving(t); }
  double utc(double local) const { return local - localTZA() - daylightSaving(local - localTZA()); }
  const ZoneRule& rule() const { return rule_; }

 private:
  ZoneRule rule_;
};

// A POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3" or "EST5EDT"
// (daylight rules written Mm.w.d; other forms give no daylight rule).
// False when the text is not one.
bool parsePosixZone(std::string_view text, ZoneRule& rule);
// An ISO 8601 date or date and time: "2021-03-28", "2021-03-28T01:30",
// "2021-03-28T01:30:15.250", with "Z" or "+02:00" for UTC or an offset and
// in the zone's local time without one. False when the text is not one.
bool parseIsoDate(std::string_view text, const LocalZone& zone, double& t);

// The current rule of the zone named by TZ (the system's zone when unset),
// read from the zone database or from a POSIX rule in TZ itself; UTC when
// neither gives one.
ZoneRule systemZoneRule();

}  // namespace lumora
