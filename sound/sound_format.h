#pragma once
// The one-byte sound format shared by sound characters, stream heads and the
// mixer's output: bits 7-4 the format code, 3-2 the rate code, 1 16-bit
// samples, 0 stereo. Every count in the sound code is in sample frames (one
// sample per channel). Positions kept "in 44.1 kHz units" are frames at the
// sound's own rate shifted left by its rate shift.
#include <cstdint>

namespace lumora {

enum SoundFormatCode : uint8_t {
  kSoundRawNative = 0,
  kSoundAdpcm = 1,
  kSoundMp3 = 2,
  kSoundRawLittleEndian = 3,
  kSoundBlockCodec5 = 5,
  kSoundBlockCodec6 = 6,
};

constexpr int soundFormatCode(uint32_t format) { return int(format >> 4 & 15); }
constexpr int soundRateCode(uint32_t format) { return int(format >> 2 & 3); }
// 5512 Hz (exactly) shifts by 3, 11025 by 2, 22050 by 1, 44100 by 0.
constexpr int soundRateShift(uint32_t format) { return 3 - soundRateCode(format); }
constexpr int32_t soundRateHz(uint32_t format) {
  constexpr int32_t kRates[] = {5512, 11025, 22050, 44100};
  return kRates[soundRateCode(format)];
}
constexpr bool soundIs16Bit(uint32_t format) { return format & 2; }
constexpr bool soundIsStereo(uint32_t format) { return format & 1; }
constexpr int soundBytesPerFrame(uint32_t format) {
  return (soundIs16Bit(format) ? 2 : 1) * (soundIsStereo(format) ? 2 : 1);
}
// The byte of silence: 8-bit samples are unsigned around 128.
constexpr uint8_t soundZeroByte(uint32_t format) { return soundIs16Bit(format) ? 0 : 128; }

constexpr uint32_t makeSoundFormat(int code, int rateCode, bool is16Bit, bool stereo) {
  return uint32_t(code) << 4 | uint32_t(rateCode) << 2 | (is16Bit ? 2u : 0u) | (stereo ? 1u : 0u);
}

// The mixer's usual output: 44,100 Hz, 16-bit, stereo.
constexpr uint32_t kStandardOutputFormat = makeSoundFormat(0, 3, true, true);

}  // namespace lumora
