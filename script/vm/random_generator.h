#pragma once
// The pseudo-random generator behind A_RANDOM and Math.random.
//
// The state is a 32-bit word stepped as a Galois shift register with the
// feedback mask 0x48000000; it is seeded on the first draw from the
// millisecond clock masked to 31 bits, so it never reaches bit 31 and a
// headless run, whose clock is virtual, draws the same numbers every time.
// Each step's state, times 71, goes through an integer noise function whose
// result has 31 bits. All arithmetic wraps at 32 bits: it is done on
// uint32_t (no signed overflow) and the two right shifts of signed words are
// written out as arithmetic shifts.
#include <cstdint>
#include <functional>

namespace lumora {

class RandomGenerator {
 public:
  // The clock gives milliseconds; only its low 31 bits seed the state.
  using Clock = std::function<int32_t()>;

  explicit RandomGenerator(Clock clock) : clock_(std::move(clock)) {}

  // The next draw, in [0, 2^31).
  int32_t next();
  // A_RANDOM: a draw modulo max when max > 0, otherwise 0 (no draw made).
  int32_t below(int32_t max);

  bool seeded() const { return seeded_; }
  // Fixes the state as a seed would (for tests and for restarts).
  // A zero state would shift to zero for ever and repeat one draw, so a
  // clock that reads 0 (a host without a clock) seeds 1 instead.
  void seed(uint32_t state) {
    state_ = state & 0x7FFFFFFFu;
    if (state_ == 0) state_ = 1;
    seeded_ = true;
  }
  uint32_t state() const { return state_; }

  // The noise function of one shifted state, exposed so it can be checked
  // on its own.
  static int32_t noise(uint32_t n);

 private:
  Clock clock_;
  uint32_t state_ = 0;
  bool seeded_ = false;
};

}  // namespace lumora
