#pragma once
// The native methods of Date (native class 103), by method number: the
// constructor 256 and Date.UTC 257; the prototype getters and setters in
// local time 0-20 (getFullYear ... setYear) and their UTC forms at
// 128 + n (getUTCFullYear ... setUTCMilliseconds).
#include <string>

#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;
class LocalZone;

constexpr int kDateNativeClass = 103;

void dateNatives(NativeCallRecord& call);
inline constexpr NativeClass kDateNatives{kDateNativeClass, "Date", dateNatives};

// The zone rule in force, read again when TZ changes.
const LocalZone& currentLocalZone();
// The text of a time value: "Sat Jan 1 00:00:00 GMT+0100 2000", or
// "Invalid Date".
std::string dateText(double t, const LocalZone& zone);

}  // namespace lumora
