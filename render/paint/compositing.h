#pragma once
// Premultiplied source-over, d := s + (d * (256 - s.alpha) >> 8) per lane.
// 256 - alpha rather than 255 - alpha keeps it a shift; an opaque source
// replaces the destination exactly.
//
// The fast form treats a PaintColor as two 32-bit words (blue | green << 16,
// red | alpha << 16), so one multiply serves two lanes: each lane product is
// at most 255 * 256 and stays inside its 16 bits, and the mask 0x00FF00FF
// drops what the shift moved into the neighbouring lane. `compositeOverScalar`
// is the lane-by-lane reference that tests compare it with.
#include <cstdint>

#include "base/geometry.h"
#include "render/paint/paint_color.h"

namespace lumora {

inline uint32_t scaleLanes(uint32_t word, uint32_t factor) {
  return ((word * factor) >> 8) & kPaintLaneMask;
}

inline PaintColor compositeOver(PaintColor src, PaintColor dst) {
  uint32_t inverse = 256 - src.alpha;
  PaintColorWords s = toWords(src), d = toWords(dst);
  d.word0 = (s.word0 + scaleLanes(d.word0, inverse)) & kPaintLaneMask;
  d.word1 = (s.word1 + scaleLanes(d.word1, inverse)) & kPaintLaneMask;
  return fromWords(d);
}

inline PaintColor compositeOverScalar(PaintColor src, PaintColor dst) {
  uint32_t inverse = 256 - src.alpha;
  auto lane = [inverse](uint16_t s, uint16_t d) { return uint16_t((s + ((d * inverse) >> 8)) & 0xFF); };
  return {lane(src.blue, dst.blue), lane(src.green, dst.green), lane(src.red, dst.red),
          lane(src.alpha, dst.alpha)};
}

// buffer[i] := color over buffer[i].
inline void blendSolidRun(PaintColor color, PaintColor* buffer, int count) {
  for (int i = 0; i < count; ++i) buffer[i] = compositeOver(color, buffer[i]);
}

}  // namespace lumora
