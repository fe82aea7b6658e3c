#include "script/vm/number_format.h"

#include <cmath>
#include <cstdint>

namespace lumora {

// The floating path, in steps:
//   e = round(k * log10(2)) from the binary exponent k (x = m * 2^(k+1),
//   0.5 <= m < 1), adjusted once down and once up so that v = x / 10^e has
//   an integer part 1..9. Digits are peeled from v one at a time (digit =
//   int(v), v = (v - digit) * 10): fifteen are written, a sixteenth rounds.
//   The layouts are
//     form 1, -6 < e < 0:   "00." (-e-1 zeros) d1..d15
//     form 2, 0 <= e < 15:  "0" d1 [e digits] "." [14-e digits]
//             e <= -6:      "0" d1 "." d2..d15 and exponent e
//     form 3, e >= 15:      d1 "." d2..d15 and exponent e
//   where a leading "0" is a slot for the rounding carry.
double powerOfTen(int n) {
  double result = 1.0, base = 10.0;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

namespace {

// x * 10^-e. Below about 1e-308 the power itself would overflow to
// infinity, so the scaling is done in two steps there.
double scaleByPowerOfTen(double x, int e) {
  if (e >= 0) return x / powerOfTen(e);
  if (-e > 300) return x * 1e300 * powerOfTen(-e - 300);
  return x * powerOfTen(-e);
}

class DigitSource {
 public:
  explicit DigitSource(double v) : v_(v) {}
  char next() {
    int d = static_cast<int>(v_);
    if (d < 0) d = 0;
    if (d > 9) d = 9;
    v_ = (v_ - d) * 10.0;
    return static_cast<char>('0' + d);
  }

 private:
  double v_;
};

// Adds one to the last digit, carrying over 9s and skipping the point; a
// carry out of the first digit is lost (the exponent fix-up restores it).
void roundUp(std::string& text, size_t firstDigit) {
  for (size_t i = text.size(); i-- > firstDigit;) {
    if (text[i] == '.') continue;
    if (text[i] == '9') {
      text[i] = '0';
      continue;
    }
    ++text[i];
    return;
  }
}

std::string formatFloating(double x) {
  std::string text;
  if (x < 0) {
    text.push_back('-');
    x = -x;
  }
  const size_t digitsStart = text.size();

  int binaryExponent = 0;
  std::frexp(x, &binaryExponent);
  int k = binaryExponent - 1;
  int e = static_cast<int>(std::round(k * 0.301029995663981));
  double v = scaleByPowerOfTen(x, e);
  if (static_cast<int64_t>(v) == 0) v = scaleByPowerOfTen(x, --e);
  if (static_cast<int64_t>(v) > 9) v = scaleByPowerOfTen(x, ++e);

  DigitSource digits(v);
  bool hasExponent = false;
  if (e < 0 && e > -6) {
    text += "00.";
    text.append(static_cast<size_t>(-e - 1), '0');
    for (int i = 0; i < 15; ++i) text.push_back(digits.next());
  } else if (e < 15) {
    text.push_back('0');
    char first = digits.next();
    if (first != '0') text.push_back(first);
    int whole = e > 0 ? e : 0;
    for (int i = 0; i < whole; ++i) text.push_back(digits.next());
    text.push_back('.');
    for (int i = 0; i < 14 - whole; ++i) text.push_back(digits.next());
    hasExponent = e < 0;
  } else {
    text.push_back(digits.next());
    text.push_back('.');
    for (int i = 0; i < 14; ++i) text.push_back(digits.next());
    hasExponent = true;
  }
  if (digits.next() >= '5') roundUp(text, digitsStart);

  while (text.size() > digitsStart && text.back() == '0') text.pop_back();
  if (text.size() > digitsStart && text.back() == '.') text.pop_back();

  if (hasExponent) {
    std::string mantissa = text.substr(digitsStart);
    size_t nonZero = mantissa.find_first_not_of('0');
    if (nonZero == std::string::npos) {
      mantissa = "1";
      ++e;
    } else if (mantissa.find_first_not_of('0', nonZero + 1) == std::string::npos) {
      size_t removed = mantissa.size() - (nonZero + 1);
      mantissa.resize(nonZero + 1);
      e += static_cast<int>(removed);
    }
    text.resize(digitsStart);
    text += mantissa;
  }
  if (text.size() > digitsStart + 1 && text[digitsStart] == '0' && text[digitsStart + 1] != '.')
    text.erase(digitsStart, 1);
  if (hasExponent) {
    text.push_back('e');
    if (e > 0) text.push_back('+');
    text += std::to_string(e);
  }
  return text;
}

}  // namespace

std::string formatInteger(int32_t i) { return std::to_string(i); }

std::string formatIntegerInRadix(int32_t i, int radix) {
  if (radix < 2 || radix > 36) return formatInteger(i);
  // The magnitude as unsigned, so that -2^31 has one.
  uint32_t magnitude = i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i);
  std::string digits;
  do {
    digits.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % static_cast<uint32_t>(radix)]);
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude != 0);
  if (i < 0) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

std::string formatNumber(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x > -2147483648.0 && x < 2147483648.0) {
    int32_t i = static_cast<int32_t>(x);
    if (static_cast<double>(i) == x) return formatInteger(i);
  }
  return formatFloating(x);
}

}  // namespace lumora
