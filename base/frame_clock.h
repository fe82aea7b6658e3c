#pragma once
// The frame clock. Clock values are milliseconds masked to 31 bits. They
// are compared through their difference taken modulo 2^31 and read as a
// signed 31-bit number, so the order stays right across the wrap from
// 0x7FFFFFFF to 0 (every 24.8 days) for intervals below 2^30 ms. A plain
// signed comparison of the masked values would see the clock jump back at
// the wrap and wait 24.8 days for the next frame.
#include <cstdint>

namespace lumora {

constexpr int32_t kCaretPeriodMs = 400;

inline int32_t maskClock(uint32_t raw) { return int32_t(raw & 0x7FFFFFFFu); }

// a - b modulo 2^31, sign-extended from bit 30 (negative when a is earlier).
inline int32_t clockDifference(int32_t a, int32_t b) {
  return int32_t((uint32_t(a) - uint32_t(b)) << 1) >> 1;
}

inline bool clockBefore(int32_t a, int32_t b) { return clockDifference(a, b) < 0; }

// The tick runs ten times per frame, so a frame starts within a tenth of a
// frame of its due time.
inline int32_t timerIntervalForDelay(int32_t frameDelay) {
  int32_t interval = frameDelay / 10;
  return interval < 1 ? 1 : interval;
}

}  // namespace lumora
