/*
 * Dispatches the Math methods and the global isNaN and isFinite by method number. The first two
 * arguments are read as numbers up front, whatever the method needs. Each numeric case leaves its
 * value in r, which becomes a number result; the two tests set a boolean and return early, and an
 * unknown method leaves the result untouched.
 */
#include "script/lib/math_natives.h"

#include <cmath>
#include <limits>

#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double minimum(size_t count, double a, double b) {
  // With no arguments min gives Infinity and max gives -Infinity; with one, b is NaN, so min(5)
  // and max(5) give NaN.
  if (count == 0) return kInfinity;
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  return a < b ? a : b;
}

double maximum(size_t count, double a, double b) {
  if (count == 0) return -kInfinity;
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  // On equal values both branches give b.
  return a <= b ? b : a;
}

// A draw of the shared generator scaled by 2^-31 into [0, 1).
double randomFraction(ScriptRuntime& rt) { return std::ldexp(static_cast<double>(rt.random().next()), -31); }

}  // namespace

double roundHalfUp(double x) {
  // For -2.5, floor gives -3 and the difference 0.5 is not below a half, so the result is -2.
  double whole = std::floor(x);
  // x - floor(x) is exact, where x + 0.5 may round up.
  return x - whole >= 0.5 ? whole + 1 : whole;
}

void mathNatives(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  const size_t count = call.args.size();
  const double a = numberArgument(call, 0, kNaN);
  const double b = numberArgument(call, 1, kNaN);
  double r;
  switch (call.method) {
    case 0: r = std::fabs(a); break;
    case 1: r = minimum(count, a, b); break;
    case 2: r = maximum(count, a, b); break;
    case 3: r = std::sin(a); break;
    case 4: r = std::cos(a); break;
    case 5: r = std::atan2(a, b); break;
    case 6: r = std::tan(a); break;
    case 7: r = std::exp(a); break;
    case 8: r = std::log(a); break;
    case 9: r = std::sqrt(a); break;
    case 10: r = roundHalfUp(a); break;
    case 11: r = randomFraction(rt); break;
    case 12: r = std::floor(a); break;
    case 13: r = std::ceil(a); break;
    case 14: r = std::atan(a); break;
    case 15: r = std::asin(a); break;
    case 16: r = std::acos(a); break;
    case 17: r = std::pow(a, b); break;
    case 18: call.result = ScriptValue::boolean(std::isnan(a)); return;
    case 19: call.result = ScriptValue::boolean(std::isfinite(a)); return;
    default: return;
  }
  call.result = ScriptValue::number(r);
}

}  // namespace lumora
