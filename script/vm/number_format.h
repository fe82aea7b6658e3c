#pragma once
// Number to text as scripts see it: integers through the integer path, every
// other finite number with fifteen significant digits, plain notation for
// decimal exponents -6 < e < 15 and exponent notation otherwise.
#include <cstdint>
#include <string>

namespace lumora {

std::string formatNumber(double x);

// 10^n for n >= 0 by repeated squaring of 10.0 (infinity past 1e308).
double powerOfTen(int n);

// The decimal text of a 32-bit integer (the integer path).
std::string formatInteger(int32_t i);

// A 32-bit integer in base 2 to 36 with lower-case digits and a leading "-"
// for negatives; other bases give the decimal text.
std::string formatIntegerInRadix(int32_t i, int radix);

}  // namespace lumora
