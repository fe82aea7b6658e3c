/*
 * Implements Date's natives. Each prototype call reads `this` as a Date object holding a numeric
 * time value and converts it to local or UTC fields with the zone from currentLocalZone. Setters
 * write the recomputed, clipped value back as both the object's primitive and the call result.
 * Method numbers from 128 select the UTC forms, while 256 and 257, the constructor and Date.UTC,
 * need no Date `this`. The zone is kept in statics and rebuilt when the TZ environment variable
 * changes.
 */
#include "script/lib/date_natives.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "script/vm/conversions.h"
#include "base/date_time.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

const double kNaN = std::nan("");

// The seven fields of a date in the order the constructor and the setters
// take their arguments.
enum Field { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kFieldCount };

struct Fields {
  double f[kFieldCount];
};

Fields fieldsOf(double t) {
  return {{double(yearFromTime(t)), double(monthFromTime(t)), double(dateFromTime(t)), double(hourFromTime(t)),
           double(minFromTime(t)), double(secFromTime(t)), double(msFromTime(t))}};
}

double timeOf(const Fields& x) {
  return makeDate(makeDay(x.f[kYear], x.f[kMonth], x.f[kDate]),
                  makeTime(x.f[kHours], x.f[kMinutes], x.f[kSeconds], x.f[kMs]));
}

// The arguments up to the first undefined one, as numbers.
size_t readArguments(NativeCallRecord& call, double* out, size_t max) {
  size_t n = 0;
  // Stopping at the first undefined argument ignores later ones: setHours(1, undefined, 5) changes
  // only the hours.
  while (n < max && n < call.args.size() && !call.args[n].isUndefined()) {
    out[n] = toNumber(call.rt, call.args[n]);
    ++n;
  }
  return n;
}

// The wall clock is floored so the current time is always whole milliseconds.
double now(ScriptRuntime& rt) { return std::floor(rt.wallClock()); }

// Year, month [, date, hours, minutes, seconds, ms] in the given frame;
// a year below 100 counts from 1900.
double timeFromArguments(const double* args, size_t n) {
  // Missing fields default to the first day at midnight, so (2000, 0) gives 1 Jan 2000
  // 00:00:00.000, and (99, 11, 31) becomes 31 Dec 1999.
  Fields x{{0, 0, 1, 0, 0, 0, 0}};
  for (size_t i = 0; i < n; ++i) x.f[i] = args[i];
  if (x.f[kYear] < 100) x.f[kYear] += 1900;
  return timeOf(x);
}

std::optional<double> timeValueOf(const NativeCallRecord& call) {
  ScriptObject* self = call.thisValue.asObject();
  // Null for anything but a Date object holding a number, which makes dateNatives return with the
  // result untouched.
  if (!self || self->kind() != kDateObject || !self->primitive().isNumber()) return std::nullopt;
  return self->primitive().asNumber();
}

void construct(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  const LocalZone& zone = currentLocalZone();
  if (!call.construct) {
    // Called as a function, Date ignores its arguments and returns the current time as text.
    call.result = rt.text(dateText(now(rt), zone));
    return;
  }
  ScriptObject* self = call.thisValue.asObject();
  if (!self) return;
  double args[kFieldCount];
  const size_t n = readArguments(call, args, kFieldCount);
  double t;
  // One argument is a time value in milliseconds, stored unclipped; two or more are local fields,
  // converted to UTC and clipped.
  if (n == 0) t = now(rt);
  else if (n == 1) t = args[0];
  else t = timeClip(zone.utc(timeFromArguments(args, n)));
  self->setKind(kDateObject);
  self->setPrimitive(ScriptValue::number(t));
}

void utc(NativeCallRecord& call) {
  double args[kFieldCount];
  const size_t n = readArguments(call, args, kFieldCount);
  // Fewer than two leading defined arguments leave the result undefined; unlike the constructor,
  // the fields are taken as UTC with no zone conversion.
  if (n < 2) return;
  call.result = ScriptValue::number(timeClip(timeFromArguments(args, n)));
}

double getter(int n, double t, const LocalZone& zone, bool inUtc) {
  if (std::isnan(t)) return kNaN;
  const double x = inUtc ? t : zone.localTime(t);
  switch (n) {
    case 0: return yearFromTime(x);
    // The two-digit form is the full year minus 1900, so 2005 gives 105.
    case 1: return yearFromTime(x) - 1900;
    case 2: return monthFromTime(x);
    case 3: return dateFromTime(x);
    case 4: return weekDay(x);
    case 5: return hourFromTime(x);
    case 6: return minFromTime(x);
    case 7: return secFromTime(x);
    case 8: return msFromTime(x);
    default: return kNaN;
  }
}

struct SetterShape {
  Field first;
  size_t count;
};

// Methods 9-15 and 20 (setYear, shaped as setFullYear).
SetterShape setterShape(int n) {
  // count is how many leading fields a setter may take: setHours reads hours, minutes, seconds and
  // ms, and the default serves method 15, ms only.
  switch (n) {
    case 9:
    case 20: return {kYear, 3};
    case 10: return {kMonth, 2};
    case 11: return {kDate, 1};
    case 12: return {kHours, 4};
    case 13: return {kMinutes, 3};
    case 14: return {kSeconds, 2};
    default: return {kMs, 1};
  }
}

double setter(NativeCallRecord& call, int n, double t, const LocalZone& zone, bool inUtc) {
  // A date that is already NaN stays NaN whatever the setter is given.
  if (std::isnan(t)) return kNaN;
  const SetterShape shape = setterShape(n);
  Fields x = fieldsOf(inUtc ? t : zone.localTime(t));
  double args[4];
  const size_t given = readArguments(call, args, shape.count);
  for (size_t i = 0; i < given; ++i) x.f[shape.first + i] = args[i];
  // setYear shifts only 0-99 into 1900-1999, so setYear(5) gives 1905 while setYear(-5) keeps -5.
  if (n == 20 && x.f[kYear] >= 0 && x.f[kYear] <= 99) x.f[kYear] += 1900;
  // From version 7, a month set without a date keeps within the month: the
  // 31st moved to February becomes its last day instead of a March day.
  if (n == 10 && given == 1 && call.rt.version() >= 7) {
    const double month = std::trunc(x.f[kMonth]);
    if (month >= 0 && month <= 11) {
      const int32_t days = daysInMonth(int32_t(x.f[kYear]), int32_t(month));
      // For 31 Mar 2001, setMonth(1) finds 28 days in February, so the date becomes 28 instead of
      // rolling into March.
      if (x.f[kDate] >= days) x.f[kDate] = days;
    }
  }
  const double local = timeOf(x);
  return timeClip(inUtc ? local : zone.utc(local));
}

}  // namespace

const LocalZone& currentLocalZone() {
  static std::optional<std::string> tzSeen;
  static LocalZone zone{ZoneRule()};
  static bool loaded = false;
  // The environment is read on every call, so a changed TZ takes effect on the next Date
  // operation.
  const char* tz = std::getenv("TZ");
  std::optional<std::string> tzNow = tz ? std::optional<std::string>(tz) : std::nullopt;
  if (!loaded || tzNow != tzSeen) {
    zone = LocalZone(systemZoneRule());
    tzSeen = tzNow;
    loaded = true;
  }
  return zone;
}

std::string dateText(double t, const LocalZone& zone) {
  if (std::isnan(t)) return "Invalid Date";
  const double local = zone.localTime(t);
  const int32_t month = monthFromTime(local), day = weekDay(local);
  // Keeps the name lookups below on one of the three-letter entries.
  if (month < 0 || month > 11 || day < 0 || day > 6) return "Invalid Date";
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // The offset is local minus UTC in whole minutes, so local time 3,600,000 ms ahead gives 60,
  // printed as +0100.
  const int32_t offset = int32_t(std::trunc((local - t) / 60000.0));
  const int32_t magnitude = offset < 0 ? -offset : offset;
  char text[96];
  std::snprintf(text, sizeof text, "%.3s %.3s %d %02d:%02d:%02d GMT%c%02d%02d %d", kDays + day * 3,
                kMonths + month * 3, dateFromTime(local), hourFromTime(local), minFromTime(local),
                secFromTime(local), offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60, yearFromTime(local));
  return text;
}

void dateNatives(NativeCallRecord& call) {
  if (call.method == 256) return construct(call);
  if (call.method == 257) return utc(call);
  std::optional<double> t = timeValueOf(call);
  if (!t) return;
  const LocalZone& zone = currentLocalZone();
  const bool inUtc = call.method >= 128;
  const int n = inUtc ? call.method - 128 : call.method;
  // Local numbers run to 20 (setYear) and UTC ones only to 15, so 144 and above do nothing.
  if (n > (inUtc ? 15 : 20)) return;
  auto store = [&](double value) {
    call.thisValue.asObject()->setPrimitive(ScriptValue::number(value));
    call.result = ScriptValue::number(value);
  };
  if (n <= 8) {
    call.result = ScriptValue::number(getter(n, *t, zone, inUtc));
  } else if (n <= 15 || n == 20) {
    store(setter(call, n, *t, zone, inUtc));
  } else if (n == 16) {
    call.result = ScriptValue::number(*t);
  } else if (n == 17) {
    // A missing argument gives NaN, which invalidates the date.
    store(timeClip(numberArgument(call, 0, kNaN)));
  } else if (n == 18) {
    // UTC minus local in minutes, so a zone one hour ahead of UTC gives -60.
    call.result = ScriptValue::number(std::isnan(*t) ? kNaN : (*t - zone.localTime(*t)) / 60000.0);
  } else if (n == 19) {
    call.result = call.rt.text(dateText(*t, zone));
  }
}

}  // namespace lumora
