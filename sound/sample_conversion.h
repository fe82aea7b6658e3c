#pragma once
// Converting a channel's decoded buffer to the output format, in place:
// rate by halving or doubling, then sample size, then channel count. The
// buffer must hold the largest intermediate (4 bytes per 44.1 kHz frame).
//
// Doubling works from the end: output frame 2j+1 is input frame j and
// output frame 2j the average of input frames j-1 and j, where input frame
// -1 is the last frame of the previous buffer; so the buffers join without
// a click. Halving keeps the first of each pair (mono) or averages pairs
// (stereo). Averages are integer divisions of 8-bit values as unsigned and
// of 16-bit values as signed.
#include <array>
#include <cstdint>

namespace lumora {

// Converts `frames` frames of `from` into `to` format; `previous` is the
// last source frame of the previous buffer. Returns the frames now held.
int32_t convertSamples(uint8_t* buffer, int32_t frames, uint32_t from, uint32_t to,
                       const std::array<uint8_t, 4>& previous);

}  // namespace lumora
