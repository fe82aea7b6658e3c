#pragma once
// Applying a channel's envelope to a buffer already in the output format.
//
// Levels are held as value × 32768 (points give 0..32768), so a segment
// between points a and b steps by (b.level − a.level) × 32768 ÷ L per frame,
// L being the segment's length in output frames. A sample s becomes
// (s × (level >> 15)) >> 15 (8-bit samples around 128). Before the first
// point the first point's levels hold, after the last the last point's.
// Mono output takes the averages of the two sides' levels and slopes.
#include <cstdint>

#include "sound/sound_info.h"

namespace lumora {

// `position` is the envelope position of the buffer's first frame in
// 44.1 kHz units.
void applyEnvelope(uint8_t* buffer, int32_t frames, uint32_t outputFormat, const EnvelopePoint* points,
                   int pointCount, int64_t position);

}  // namespace lumora
