#pragma once
// Uncompressed samples (formats 0 and 3, both little-endian): a copy.
#include "sound/sound_decoder.h"

namespace lumora {

class RawDecoder final : public SoundDecoder {
 public:
  int32_t decode(uint8_t* destination, int32_t frames) override;

 private:
  void init(const SoundDefinition& definition, bool reset) override;

  int32_t bytesPerFrame_ = 1;
  int64_t position_ = 0;  // frames
};

}  // namespace lumora
