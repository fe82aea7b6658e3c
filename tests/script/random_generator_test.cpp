/*
 * Pins the script random generator to known sequences. Fixed seeds are compared with precomputed
 * draws and with referenceDraws, a second implementation that uses signed 64-bit arithmetic folded
 * to 32 bits after every step. The constructor takes a clock callback. When nothing has been
 * seeded, the first draw reads that clock once to get a seed. below() derives bounded values from
 * the same draws.
 */
#include "script/vm/random_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

// The generator written a second way: signed 64-bit arithmetic folded back
// to 32 bits after every step, and the language's own signed shifts.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Keeps the low 31 bits of the seed. For each draw it shifts the state right, mixing in a constant
// when the shifted-out bit was 1, then hashes state*71 into a 31-bit result.
std::vector<int32_t> referenceDraws(uint32_t seed, int count) {
  int64_t state = seed & 0x7FFFFFFF;
  std::vector<int32_t> out;
  for (int i = 0; i < count; i++) {
    state = (state & 1) ? (state >> 1) ^ 0x48000000 : state >> 1;
    int32_t n = wrap(state * 71);
    int32_t x = wrap(int64_t(wrap(int64_t(n) << 13)) ^ n);
    x = wrap(int64_t(x) - (n >> 21));
    // Every wrap folds the intermediate value back to 32 bits, as an int32 multiply would
    // overflow, so no product grows past 64 bits.
    int32_t t = wrap(int64_t(wrap(int64_t(wrap(int64_t(x) * x) * int64_t(15731)) + 789221)) * x - 771171059) & 0x7FFFFFFF;
    int32_t y = wrap(int64_t(t) + x);
    int32_t z = wrap(int64_t(wrap(int64_t(wrap(int64_t(y) << 13)) ^ y)) - (y >> 21));
    out.push_back(z & 0x7FFFFFFF);
  }
  return out;
}

struct SeedCase {
  uint32_t seed;
  std::vector<int32_t> draws;  // worked out by a third, independent program
};

TEST(RandomGeneratorTest, DrawsTheKnownSequenceOfASeed) {
  const SeedCase cases[] = {
      {12345, {81666754, 1538388318, 922769477, 1491069488, 474929855, 2121471306, 89176970, 1777054356}},
      {1000, {1097476943, 832933212, 124650747, 2023090883}},
      {0x7FFFFFFF, {1341217435, 1966210026, 1899129074, 2134827320}},
  };
  for (const SeedCase& c : cases) {
    // A null clock is enough here because seed() is called before any draw.
    RandomGenerator generator(nullptr);
    generator.seed(c.seed);
    std::vector<int32_t> got;
    for (size_t i = 0; i < c.draws.size(); i++) got.push_back(generator.next());
    EXPECT_EQ(got, c.draws) << "seed " << c.seed;
    EXPECT_EQ(got, referenceDraws(c.seed, int(c.draws.size()))) << "seed " << c.seed;
  }
}

TEST(RandomGeneratorTest, MatchesTheSignedReferenceOverManySteps) {
  RandomGenerator generator(nullptr);
  generator.seed(0x2468ACE1);
  std::vector<int32_t> expected = referenceDraws(0x2468ACE1, 5000);
  for (int32_t want : expected) ASSERT_EQ(generator.next(), want);
}

TEST(RandomGeneratorTest, SeedsFromTheClockMaskedTo31BitsOnFirstDraw) {
  int reads = 0;
  RandomGenerator generator([&] {
    reads++;
    // With the top bit masked off, this clock value seeds 12345, so the draws match the first two
    // of that case and the clock is read only once.
    return int32_t(0x80000000u | 12345u);
  });
  EXPECT_FALSE(generator.seeded());
  EXPECT_EQ(generator.next(), 81666754);
  EXPECT_EQ(generator.next(), 1538388318);
  EXPECT_EQ(reads, 1);
}

TEST(RandomGeneratorTest, AZeroClockDoesNotFreezeTheSequence) {
  RandomGenerator generator([] { return 0; });
  // A zero seed taken from the clock still gives draws that change from one to the next.
  int32_t first = generator.next();
  EXPECT_NE(generator.next(), first);
}

TEST(RandomGeneratorTest, BelowTakesTheDrawModuloMax) {
  RandomGenerator a(nullptr), b(nullptr);
  a.seed(12345);
  b.seed(12345);
  EXPECT_EQ(a.below(10), 81666754 % 10);
  EXPECT_EQ(a.below(7), 1538388318 % 7);
  // For a max of 0 or below, below returns 0 without drawing, so b's next draw is still the seed's
  // first value.
  EXPECT_EQ(b.below(0), 0);
  EXPECT_EQ(b.below(-5), 0);
  EXPECT_EQ(b.next(), 81666754);  // no draw was spent on max <= 0
}

}  // namespace
}  // namespace lumora
