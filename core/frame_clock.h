#pragma once
// The frame clock. Clock values are milliseconds masked to 31 bits and are
// always compared as signed 32-bit numbers, so that a clock that wraps past
// 0x7FFFFFFF still orders correctly for intervals below 2^30 ms.
#include <cstdint>

namespace lumora {

constexpr int32_t kCaretPeriodMs = 400;

inline int32_t maskClock(uint32_t raw) { return int32_t(raw & 0x7FFFFFFFu); }

// a - b as a signed 32-bit difference (negative when a is earlier than b).
inline int32_t clockDifference(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) - uint32_t(b));
}

inline bool clockBefore(int32_t a, int32_t b) { return clockDifference(a, b) < 0; }

// The tick runs ten times per frame, so a frame starts within a tenth of a
// frame of its due time.
inline int32_t timerIntervalForDelay(int32_t frameDelay) {
  int32_t interval = frameDelay / 10;
  return interval < 1 ? 1 : interval;
}

}  // namespace lumora
