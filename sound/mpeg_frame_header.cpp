/*
 * Reads MPEG audio frame headers to learn each frame's byte length and sample count, then uses
 * them to find where a file's audio begins and to walk its run of frames. parseMpegFrameHeader is
 * the base of the other functions: findFirstMpegFrame takes a candidate header only when the next
 * frame confirms it, and scanMpegAudio steps frame by frame from there, adding up frames and
 * samples.
 */
#include "sound/mpeg_frame_header.h"

namespace lumora {

namespace {

// Kilobits per second by [MPEG-1 ? 0 : 1][layer - 1][index].
constexpr int16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

constexpr int32_t kSampleRates[3] = {44100, 48000, 32000};

}  // namespace

bool parseMpegFrameHeader(const uint8_t* b, size_t size, MpegFrameHeader& h) {
  // The sync check covers b[0] plus the top three bits of b[1], which makes 11 set bits.
  if (size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
  const int versionBits = b[1] >> 3 & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layerBits = b[1] >> 1 & 3;    // 0: reserved, 1: III, 2: II, 3: I
  const int bitRateIndex = b[2] >> 4;
  const int rateIndex = b[2] >> 2 & 3;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
    return false;
  h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.layer = 4 - layerBits;
  h.bitRate = kBitRates[h.version == 1 ? 0 : 1][h.layer - 1][bitRateIndex] * 1000;
  // Rates for version 2 are halved and those for 2.5 quartered, so index 0 gives 44100, 22050 or
  // 11025 Hz. Index 3 was rejected above, so the rate is never zero in the divisions below.
  h.sampleRate = kSampleRates[rateIndex] >> (h.version == 1 ? 0 : h.version == 2 ? 1 : 2);
  h.padding = b[2] & 2;
  h.mono = (b[3] >> 6) == 3;
  if (h.layer == 1) {
    h.samplesPerFrame = 384;
    h.frameBytes = (12 * h.bitRate / h.sampleRate + (h.padding ? 1 : 0)) * 4;
  } else {
    const bool lowRateLayer3 = h.layer == 3 && h.version != 1;
    // Layer III in versions 2 and 2.5 has half as many samples per frame, so its factor is halved
    // as well. For example, MPEG-1 Layer III at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 =
    // 417 bytes, or 418 with padding.
    h.samplesPerFrame = lowRateLayer3 ? 576 : 1152;
    h.frameBytes = (lowRateLayer3 ? 72 : 144) * h.bitRate / h.sampleRate + (h.padding ? 1 : 0);
  }
  // A frame shorter than its own header is rejected, so every accepted frame moves a walker
  // forward by at least 4 bytes.
  return h.frameBytes >= 4;
}

int mpegRateCode(const MpegFrameHeader& h) {
  // Every MPEG-1 rate maps to 3; only the lower rates of versions 2 and 2.5 can give another code.
  if (h.version == 1) return 3;
  if (h.version == 2) return h.sampleRate == 22050 ? 2 : 3;
  if (h.sampleRate == 11025) return 1;
  return h.sampleRate == 12000 ? 2 : 3;
}

int64_t findFirstMpegFrame(const uint8_t* bytes, size_t size, MpegFrameHeader* found) {
  for (size_t at = 0; at + 4 <= size; ++at) {
    MpegFrameHeader h;
    if (!parseMpegFrameHeader(bytes + at, size - at, h)) continue;
    const size_t next = at + size_t(h.frameBytes);
    MpegFrameHeader following;
    // A frame that runs past the end is not accepted; one that ends exactly at the end needs no
    // following header.
    if (next == size || (next < size && parseMpegFrameHeader(bytes + next, size - next, following))) {
      if (found) *found = h;
      return int64_t(at);
    }
  }
  return -1;
}

MpegAudioRun scanMpegAudio(const uint8_t* bytes, size_t size) {
  MpegAudioRun run;
  run.start = findFirstMpegFrame(bytes, size, &run.first);
  if (run.start < 0) return run;
  // The count stops just below the int32 limit, while samples are summed in 64 bits.
  for (size_t at = size_t(run.start); at + 4 <= size && run.frames < 0x7FFFFFFF;) {
    MpegFrameHeader h;
    // The walk ends at the first bytes that are not a header or at a frame cut off by the end of
    // the data, so a truncated last frame is not counted.
    if (!parseMpegFrameHeader(bytes + at, size - at, h) || size_t(h.frameBytes) > size - at) break;
    run.samples += h.samplesPerFrame;
    ++run.frames;
    at += size_t(h.frameBytes);
  }
  return run;
}

}  // namespace lumora
