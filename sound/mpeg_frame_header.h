#pragma once
// The 4-byte header of an MPEG audio frame: 11 sync bits, version (1, 2 or
// 2.5), layer, bit-rate index, sample-rate index, padding and channel mode.
// Enough to step over frames without decoding them and to describe a file.
#include <cstddef>
#include <cstdint>

namespace lumora {

struct MpegFrameHeader {
  int version = 0;          // 1, 2, or 25 for 2.5
  int layer = 0;            // 1..3
  int32_t bitRate = 0;      // bits per second
  int32_t sampleRate = 0;   // Hz
  bool padding = false;
  bool mono = false;        // channel mode 3 (single channel)
  int32_t frameBytes = 0;
  int32_t samplesPerFrame = 0;
};

// False for anything that is not a frame header (no sync, a reserved
// version or layer, bit-rate index 0 or 15, sample-rate index 3).
bool parseMpegFrameHeader(const uint8_t* bytes, size_t size, MpegFrameHeader& header);

// The rate code a sound format declares for an MPEG file's rate.
int mpegRateCode(const MpegFrameHeader& header);

// The first offset at which a frame starts that fills the rest exactly or is
// followed by another frame; -1 when there is none.
int64_t findFirstMpegFrame(const uint8_t* bytes, size_t size, MpegFrameHeader* header = nullptr);

// The MPEG audio of a file: where its first frame starts (-1: none), that
// frame's header, and the whole frames that follow one another from there.
struct MpegAudioRun {
  int64_t start = -1;
  MpegFrameHeader first;
  int32_t frames = 0;
  int64_t samples = 0;
};
MpegAudioRun scanMpegAudio(const uint8_t* bytes, size_t size);

}  // namespace lumora
