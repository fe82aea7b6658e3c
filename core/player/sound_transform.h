#pragma once
// How loud a clip's sounds play and how their channels mix: volume and the
// four shares ll (left input to left output), lr (right to left), rl (left
// to right), rr (right to right), all percentages. Every sprite instance
// holds one; the player holds a movie-wide one as well.
#include <cstdint>

namespace lumora {

struct SoundTransform {
  int32_t volume = 100;
  int32_t ll = 100;
  int32_t lr = 0;
  int32_t rl = 0;
  int32_t rr = 100;

  bool isIdentity() const { return volume == 100 && ll == 100 && lr == 0 && rl == 0 && rr == 100; }
  bool operator==(const SoundTransform&) const = default;
};

// The accumulated transform `x` followed by the next one out, `y`; every
// division truncates toward zero.
inline SoundTransform combineSoundTransforms(const SoundTransform& x, const SoundTransform& y) {
  SoundTransform r;
  r.volume = int32_t(int64_t(x.volume) * y.volume / 100);
  r.ll = int32_t((int64_t(y.ll) * x.ll + int64_t(y.lr) * x.rl) / 100);
  r.lr = int32_t((int64_t(y.ll) * x.lr + int64_t(y.lr) * x.rr) / 100);
  r.rl = int32_t((int64_t(y.rl) * x.ll + int64_t(y.rr) * x.rl) / 100);
  r.rr = int32_t((int64_t(y.rl) * x.lr + int64_t(y.rr) * x.rr) / 100);
  return r;
}

}  // namespace lumora
