#pragma once
// MPEG audio Layer III data through the system's MPEG decoder, fed from the
// definition's bytes. The decoder's output lags its input, so a definition
// names how many leading frames ("seek samples") to drop; skips are held as
// pending and carried out before the next real decode. Whole frames are
// stepped over by their headers, except the last ones before the target,
// which are decoded for real so the decoder's lag is filled.
#include <array>
#include <cstdint>

#include "sound/sound_decoder.h"

struct mpg123_handle_struct;

namespace lumora {

class Mp3Decoder final : public SoundDecoder {
 public:
  static constexpr int32_t kPcmBytes = 8192;
  // Input offered to the decoder per call.
  static constexpr int32_t kFeedBytes = 4096;

  Mp3Decoder();
  ~Mp3Decoder() override;
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  void setup(const SoundDefinition& definition, bool reset) override;
  int32_t decode(uint8_t* destination, int32_t frames) override;

  bool hasDecoder() const { return handle_ != nullptr; }
  int32_t pending() const { return pending_; }

 private:
  void init(const SoundDefinition& definition, bool reset) override {}
  bool openHandle();
  void resetHandle();
  void destroyHandle();
  int32_t decodeInternal(uint8_t* destination, int32_t frames, int32_t seek);
  // Steps over whole frames while one more frame plus the seek margin
  // stays below the frames left to skip; returns the frames stepped over.
  // The decoder is reset when any were.
  int32_t skipWholeFrames(int32_t framesToSkip, int32_t seek);
  // Moves up to `wanted` bytes from the front of the PCM buffer.
  int32_t takePcm(uint8_t* destination, int32_t wanted);

  mpg123_handle_struct* handle_ = nullptr;
  int32_t inputOffset_ = 0;
  std::array<uint8_t, kPcmBytes> pcm_{};
  int32_t pcmFill_ = 0;
  int32_t pending_ = 0;
  int32_t bytesPerFrame_ = 4;
};

}  // namespace lumora
