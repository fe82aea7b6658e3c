/*
 * Implements date arithmetic on doubles by converting whole days to and from civil dates in 64-bit
 * integers, plus a local zone with one rule. systemZoneRule looks for that rule in three places in
 * turn: the POSIX rule at the end of the zone file, TZ itself read as a POSIX rule, and finally
 * the C library's standard offset. parsePosixZone reads a rule with PosixReader. LocalZone places
 * each year's transitions with transitionTime, and parseIsoDate uses it for dates written without
 * an offset.
 */
#include "base/date_time.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace lumora {
namespace {

constexpr double kMsPerHour = 3600000.0;
constexpr double kMaxTime = 8.64e15;
// Beyond this many years from 1970 every result clips to NaN anyway; the
// limit keeps the day arithmetic in 64-bit integers.
constexpr double kYearLimit = 400000.0;

// Days from 1970-01-01 to year-month-day (month 1-12), proleptic Gregorian.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts years from March, so February's leap day is the last day of the year, and 400-year eras
  // of 146097 days repeat exactly. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
  // 135080, and 4 * 146097 + 135080 = 719468, so subtracting that constant makes the date day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int32_t month;  // 1-12
  int32_t day;    // 1-31
};

// Undoes daysFromCivil: finds the era, removes leap days to get the year within the era, then
// derives the month counted from March (mp 0 is March, 10 is January) and the day.
Civil civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int32_t d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

Civil civilOf(double t) { return civilFromDays(int64_t(dayOf(t))); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

double integerOf(double x) { return std::trunc(x); }

}  // namespace

double dayOf(double t) { return std::floor(t / kMsPerDay); }

double timeWithinDay(double t) {
  double r = std::fmod(t, kMsPerDay);
  // fmod keeps the sign of t, so t = -1 gives -1, which becomes 86399999, the last millisecond of
  // the previous day.
  return r < 0 ? r + kMsPerDay : r;
}

int32_t yearFromTime(double t) { return int32_t(civilOf(t).year); }
int32_t monthFromTime(double t) { return civilOf(t).month - 1; }
int32_t dateFromTime(double t) { return civilOf(t).day; }

int32_t weekDay(double t) {
  // Day 0 was a Thursday (4). % keeps the sign, so for day -5, (-5 + 4) % 7 is -1, which becomes 6
  // (Saturday).
  int64_t w = (int64_t(dayOf(t)) + 4) % 7;
  return int32_t(w < 0 ? w + 7 : w);
}

int32_t hourFromTime(double t) { return int32_t(timeWithinDay(t) / kMsPerHour); }
int32_t minFromTime(double t) { return int32_t(std::fmod(timeWithinDay(t) / 60000.0, 60.0)); }
int32_t secFromTime(double t) { return int32_t(std::fmod(timeWithinDay(t) / 1000.0, 60.0)); }
int32_t msFromTime(double t) { return int32_t(std::fmod(timeWithinDay(t), 1000.0)); }

int32_t daysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 0 || month > 11) return 0;
  return month == 1 && isLeap(year) ? 29 : kDays[month];
}

double makeTime(double hour, double min, double sec, double ms) {
  if (!std::isfinite(hour) || !std::isfinite(min) || !std::isfinite(sec) || !std::isfinite(ms))
    return std::nan("");
  return integerOf(hour) * kMsPerHour + integerOf(min) * 60000.0 + integerOf(sec) * 1000.0 + integerOf(ms);
}

double makeDay(double year, double month, double date) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return std::nan("");
  // Whole years carried by the month move into the year first. Month 12 becomes January of the
  // next year; month -1 (floor -1, fmod -1, then 11) becomes December of the previous year.
  const double y = integerOf(year) + std::floor(integerOf(month) / 12.0);
  // Checked before the int64_t conversions below. A date this far from 1970 would clip to NaN in
  // timeClip in any case.
  if (std::fabs(y - 1970.0) > kYearLimit || std::fabs(date) > kYearLimit * 366.0) return std::nan("");
  double m = std::fmod(integerOf(month), 12.0);
  if (m < 0) m += 12.0;
  // The date is added as a day count to the first of the month, so date 0 is the last day of the
  // previous month and date 32 spills into the next month.
  return double(daysFromCivil(int64_t(y), int64_t(m) + 1, 1)) + integerOf(date) - 1.0;
}

double makeDate(double day, double time) {
  if (!std::isfinite(day) || !std::isfinite(time)) return std::nan("");
  return day * kMsPerDay + time;
}

double timeClip(double t) {
  if (!std::isfinite(t) || std::fabs(t) > kMaxTime) return std::nan("");
  // Adding +0.0 turns a -0 result into +0.
  return integerOf(t) + 0.0;  // never -0
}

double transitionTime(int32_t year, const ZoneTransition& rule) {
  const int64_t first = daysFromCivil(year, rule.month, 1);
  const int64_t nextMonth = rule.month == 12 ? daysFromCivil(int64_t(year) + 1, 1, 1)
                                              : daysFromCivil(year, rule.month + 1, 1);
  // Normalises the weekday of the first to 0-6, then moves forward to the first rule.dayOfWeek on
  // or after the first.
  int64_t day = first + ((rule.dayOfWeek - ((first + 4) % 7 + 7) % 7) + 7) % 7;
  day += int64_t(rule.week - 1) * 7;
  while (day >= nextMonth) day -= 7;
  return double(day) * kMsPerDay + rule.timeOfDayMs;
}

double LocalZone::daylightSaving(double t) const {
  // Only a rule that is one hour ahead and has both transitions set is modelled; any other rule
  // gets no daylight saving.
  if (rule_.daylightBiasMinutes != -60 || rule_.daylightStart.month == 0 || rule_.standardStart.month == 0)
    return 0;
  if (!std::isfinite(t)) return 0;
  const int32_t year = yearFromTime(t);
  const double d = transitionTime(year, rule_.daylightStart);
  // The end is stated in daylight time, so one hour is taken off to compare it with the local
  // standard time s.
  const double e = transitionTime(year, rule_.standardStart) - kMsPerHour;
  const double s = t + localTZA();
  if (d < e) return d <= s && s < e ? kMsPerHour : 0;
  // When start falls after end within the year, daylight saving holds outside [e, d).
  return e <= s && s < d ? 0 : kMsPerHour;
}

// ---- POSIX TZ rules ----

namespace {

class PosixReader {
 public:
  explicit PosixReader(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // A zone name: three or more letters, or anything within < >.
  bool name() {
    if (take('<')) {
      while (!atEnd() && peek() != '>') ++at_;
      return take('>');
    }
    size_t start = at_;
    while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z'))) ++at_;
    return at_ - start >= 3;
  }

  // [+-]hh[:mm[:ss]] in seconds.
  bool clock(int32_t& seconds) {
    int32_t sign = 1;
    if (take('-')) sign = -1;
    else take('+');
    int32_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      if (i > 0 && !take(':')) break;
      if (!number(parts[i])) return false;
    }
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
  }

  bool number(int32_t& value) {
    size_t start = at_;
    value = 0;
    while (!atEnd() && peek() >= '0' && peek() <= '9' && at_ - start < 6) value = value * 10 + (text_[at_++] - '0');
    return at_ > start;
  }

  // Mm.w.d[/time]; false for the day-of-year forms.
  bool transition(ZoneTransition& t) {
    if (!take('M')) return false;
    if (!number(t.month) || !take('.') || !number(t.week) || !take('.') || !number(t.dayOfWeek)) return false;
    if (t.month < 1 || t.month > 12 || t.week < 1 || t.week > 5 || t.dayOfWeek > 6) return false;
    int32_t seconds = 7200;
    if (take('/') && !clock(seconds)) return false;
    t.timeOfDayMs = double(seconds) * 1000.0;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

std::string zoneFileFooter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must begin with TZif and end with a newline. The text between the last two newlines
  // is taken as the rule, such as CET-1CEST,M3.5.0,M10.5.0/3.
  if (data.size() < 6 || data.compare(0, 4, "TZif") != 0 || data.back() != '\n') return {};
  size_t start = data.rfind('\n', data.size() - 2);
  if (start == std::string::npos) return {};
  // Both newlines are stripped. A file ending in two newlines gives an empty string, and the
  // caller falls back to the next source.
  return data.substr(start + 1, data.size() - start - 2);
}

// The standard offset the C library reports for this year, for zones whose
// database entry carries no rule.
ZoneRule libraryRule() {
  ZoneRule rule;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return rule;
  // Probes January 1 and July 1 at noon of the current year. The first probe not in daylight
  // saving gives the standard offset, so zones with summer in January use July.
  for (int month : {0, 6}) {
    std::tm probe{};
    probe.tm_year = local.tm_year;
    probe.tm_mon = month;
    probe.tm_mday = 1;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    std::time_t at = std::mktime(&probe);
    std::tm seen{};
    if (at != -1 && localtime_r(&at, &seen) && seen.tm_isdst <= 0) {
      // tm_gmtoff counts seconds east of UTC, the opposite sign to the bias: 3600 gives -60.
      rule.biasMinutes = int32_t(-seen.tm_gmtoff / 60);
      break;
    }
  }
  return rule;
}

}  // namespace

bool parsePosixZone(std::string_view text, ZoneRule& rule) {
  PosixReader r(text);
  rule = ZoneRule();
  int32_t standard = 0;
  if (!r.name() || !r.clock(standard)) return false;
  // POSIX offsets, like the bias, are positive west of Greenwich: CET-1 reads -3600 seconds and
  // gives -60 minutes.
  rule.biasMinutes = standard / 60;
  if (r.atEnd()) return true;
  if (!r.name()) return false;
  // Without an explicit daylight offset, daylight time is one hour ahead. EST5EDT gives 18000 and
  // 14400, so daylightBiasMinutes is -60.
  int32_t daylight = standard - 3600;
  if (r.peek() != ',' && !r.atEnd() && !r.clock(daylight)) return false;
  rule.daylightBiasMinutes = (daylight - standard) / 60;
  if (r.atEnd()) {
    // A daylight zone without dates keeps the long-standing default rule.
    rule.daylightStart = {3, 2, 0, 7200000.0};
    rule.standardStart = {11, 1, 0, 7200000.0};
    return true;
  }
  if (!r.take(',')) return false;
  ZoneTransition start, end;
  if (!r.transition(start) || !r.take(',') || !r.transition(end) || !r.atEnd()) {
    // The rule's transitions stay at month 0 here, so daylightSaving returns 0 whatever text
    // follows.
    rule.daylightBiasMinutes = 0;  // rules by day of year are not modelled
    return true;
  }
  rule.daylightStart = start;
  rule.standardStart = end;
  return true;
}

namespace {

// Exactly `digits` decimal digits.
bool fixedNumber(std::string_view& text, size_t digits, int32_t& value) {
  if (text.size() < digits) return false;
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(digits);
  return true;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool parseIsoDate(std::string_view text, const LocalZone& zone, double& t) {
  int32_t year, month, day, hour = 0, minute = 0, second = 0, ms = 0;
  if (!fixedNumber(text, 4, year) || !takeChar(text, '-') || !fixedNumber(text, 2, month) ||
      !takeChar(text, '-') || !fixedNumber(text, 2, day))
    return false;
  // Month and day are checked against the real calendar, so 2021-02-29 is rejected instead of
  // rolling over as makeDay would.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month - 1)) return false;
  if (takeChar(text, 'T')) {
    if (!fixedNumber(text, 2, hour) || !takeChar(text, ':') || !fixedNumber(text, 2, minute)) return false;
    if (takeChar(text, ':')) {
      if (!fixedNumber(text, 2, second)) return false;
      // Seconds may only follow minutes, and a fraction only follows seconds, in exactly three
      // digits.
      if (takeChar(text, '.') && !fixedNumber(text, 3, ms)) return false;
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
  }
  const double local = makeDate(makeDay(year, month - 1, day), makeTime(hour, minute, second, ms));
  if (text.empty()) {
    t = zone.utc(local);
    return true;
  }
  if (takeChar(text, 'Z')) {
    t = local;
    return text.empty();
  }
  const bool west = text[0] == '-';
  int32_t offsetHours, offsetMinutes;
  if ((!takeChar(text, '+') && !takeChar(text, '-')) || !fixedNumber(text, 2, offsetHours) ||
      !takeChar(text, ':') || !fixedNumber(text, 2, offsetMinutes) || !text.empty())
    return false;
  const double offset = (offsetHours * 60.0 + offsetMinutes) * 60000.0;
  // An east offset is subtracted from the written time: 2021-03-28T01:30+02:00 is 23:30 UTC the
  // day before.
  t = west ? local + offset : local - offset;
  return true;
}

ZoneRule systemZoneRule() {
  const char* tz = std::getenv("TZ");
  std::string name = tz ? tz : "";
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  ZoneRule rule;
  // TZ set to an empty string, or to ':' alone, gives UTC, the default rule; only an unset TZ uses
  // /etc/localtime.
  if (tz && name.empty()) return rule;  // TZ set but empty: UTC
  std::string path;
  if (name.empty()) {
    path = "/etc/localtime";
  } else if (name[0] == '/') {
    path = name;
  } else if (name.find("..") == std::string::npos) {
    const char* dir = std::getenv("TZDIR");
    path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  }
  std::string footer = path.empty() ? std::string() : zoneFileFooter(path);
  if (!footer.empty() && parsePosixZone(footer, rule)) return rule;
  if (!name.empty() && parsePosixZone(name, rule)) return rule;
  return libraryRule();
}

}  // namespace lumora
