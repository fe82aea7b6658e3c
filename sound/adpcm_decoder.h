#pragma once
// The movie's ADPCM: an IMA-style coder with a per-sound code size of 2 to 5
// bits, read as one bit stream, most significant bit first. A 2-bit field at
// the start gives the code size minus 2. Samples come in packets of 4096
// frames; the first frame of a packet carries, per channel (left, then
// right), a 16-bit sample and a 6-bit step index; each other frame carries
// one code per channel.
//
// Decoding a code c of b bits: diff sums the step halved once per magnitude
// bit, taking the terms whose bit is set, plus the final halved step; the
// sign bit subtracts it. The step index moves by the table of b bits at the
// magnitude, clamped to 0..88, and the sample is clamped to 16 bits.
#include <array>

#include "sound/sound_decoder.h"

namespace lumora {

class AdpcmDecoder final : public SoundDecoder {
 public:
  static constexpr int kPacketFrames = 4096;
  static constexpr int kSkipScratchSamples = 1024;

  int32_t decode(uint8_t* destination, int32_t frames) override;

  int codeSize() const { return codeSize_; }
  int32_t frameCounter() const { return frameCounter_; }

 private:
  struct Channel {
    int32_t predicted = 0;
    int32_t index = 0;
  };

  void init(const SoundDefinition& definition, bool reset) override;
  bool exhausted() const { return read_ >= end_ && bitCount_ == 0; }
  void fill();
  uint32_t readBits(int n);
  int32_t readSigned(int n);
  void skipBits(uint64_t bits);
  int16_t decodeCode(Channel& channel, uint32_t code);
  // Decodes frames into 16-bit samples; stops early at the end of the data.
  int32_t decodeFrames(int16_t* out, int32_t frames);
  void skipFrames(int32_t frames);

  const uint8_t* read_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  int codeSize_ = 0;  // 0 until the field is read
  bool stereo_ = false;
  std::array<Channel, 2> channels_{};
  int32_t frameCounter_ = 0;
  std::array<int16_t, kSkipScratchSamples> scratch_{};
};

}  // namespace lumora
