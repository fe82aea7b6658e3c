#pragma once
// The start record of an event sound (T_START_SOUND after the sound id, and
// each entry of T_BUTTON_SOUND): stop and no-multiple requests, in and out
// points and envelope marks in 44.1 kHz units, a loop count, and up to 8
// envelope points (more are read and dropped).
#include <array>
#include <cstdint>

namespace lumora {

class StreamCursor;

struct EnvelopePoint {
  uint32_t mark = 0;  // 44.1 kHz units from the start of playback
  uint16_t left = 0;  // 0 silent .. 32768 unchanged
  uint16_t right = 0;
};

struct SoundInfo {
  static constexpr int kMaxEnvelopePoints = 8;
  enum : uint8_t {
    kHasInPoint = 0x01,
    kHasOutPoint = 0x02,
    kHasLoops = 0x04,
    kHasEnvelope = 0x08,
    kNoMultiple = 0x10,
    kStop = 0x20,
  };

  uint8_t flags = 0;
  uint32_t inPoint = 0;
  uint32_t outPoint = 0x7FFFFFFF;
  uint16_t loops = 0;  // 0 and 1 both play once
  int pointCount = 0;
  std::array<EnvelopePoint, kMaxEnvelopePoints> points{};
};

// Reads a record at the cursor; the cursor's sticky error tells whether it
// ran past the data.
SoundInfo readSoundInfo(StreamCursor& cursor);

}  // namespace lumora
