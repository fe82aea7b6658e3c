#pragma once
// The Math object (native class 200), by method number:
//   0 abs, 1 min, 2 max, 3 sin, 4 cos, 5 atan2, 6 tan, 7 exp, 8 log,
//   9 sqrt, 10 round, 11 random, 12 floor, 13 ceil, 14 atan, 15 asin,
//   16 acos, 17 pow; 18 isNaN and 19 isFinite are the global functions.
// The first two arguments are read as numbers (a missing one is NaN).
#include "script/vm/native_class_table.h"

namespace lumora {

struct NativeCallRecord;

constexpr int kMathClass = 200;

void mathNatives(NativeCallRecord& call);
inline constexpr NativeClass kMathNatives{kMathClass, "Math", mathNatives};

// floor(x + 0.5) without the rounding of the addition: 0.49999999999999994
// stays 0 and odd integers above 2^52 stay themselves.
double roundHalfUp(double x);

}  // namespace lumora
