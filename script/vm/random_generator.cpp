/*
 * Each draw steps the shift-register state and passes it, times 71, through the noise function.
 * next() seeds the state from the clock on its first call, and below() reduces a draw modulo a
 * limit.
 */
#include "script/vm/random_generator.h"

namespace lumora {

namespace {

constexpr uint32_t kFeedbackMask = 0x48000000u;

// The signed right shift of a 32-bit word, sign bits shifted in.
uint32_t shiftRightArithmetic(uint32_t v, int count) {
  uint32_t shifted = v >> count;
  // For a word with bit 31 set, ones fill the vacated top bits: 0x80000000 shifted by 21 gives
  // 0x400, then ORing ~0x7FF gives 0xFFFFFC00.
  if (v & 0x80000000u) shifted |= ~(0xFFFFFFFFu >> count);
  return shifted;
}

}  // namespace

int32_t RandomGenerator::noise(uint32_t n) {
  uint32_t x = (n << 13) ^ n;
  x = x - shiftRightArithmetic(n, 21);
  uint32_t t = ((x * x * 15731u + 789221u) * x - 771171059u) & 0x7FFFFFFFu;
  uint32_t y = t + x;
  uint32_t z = ((y << 13) ^ y) - shiftRightArithmetic(y, 21);
  return int32_t(z & 0x7FFFFFFFu);
}

int32_t RandomGenerator::next() {
  if (!seeded_) seed(uint32_t(clock_ ? clock_() : 0));
  state_ = (state_ & 1u) ? (state_ >> 1) ^ kFeedbackMask : state_ >> 1;
  return noise(state_ * 71u);
}

int32_t RandomGenerator::below(int32_t max) {
  if (max <= 0) return 0;
  // next() is in [0, 2^31), so the remainder stays in [0, max).
  return next() % max;
}

}  // namespace lumora
