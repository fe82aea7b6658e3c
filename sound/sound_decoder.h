#pragma once
// The decoders that turn a sound's encoded data into PCM in the sound's own
// format. A caller sets a decoder up (with reset), may skip frames by
// decoding with no destination right after, then decodes into its buffer;
// a loop restart or a new stream block sets it up again. Decoders write
// straight into the caller's buffer and never read past the data length.
#include <cstdint>
#include <memory>

#include "sound/sound_definition.h"

namespace lumora {

class SoundDecoder {
 public:
  virtual ~SoundDecoder();
  // Remembers the definition (which must outlive the decoder's use of it;
  // streams change its data between blocks) and resets the format state.
  virtual void setup(const SoundDefinition& definition, bool reset);
  // Writes up to `frames` sample frames to `destination`, or skips them
  // when it is null; returns the frames produced.
  virtual int32_t decode(uint8_t* destination, int32_t frames) = 0;

 protected:
  virtual void init(const SoundDefinition& definition, bool reset) = 0;

  const SoundDefinition* definition_ = nullptr;
  const uint8_t* data_ = nullptr;
};

enum class DecoderStatus {
  Ready,
  CodecNotBuilt,  // the block codec of formats 5 and 6
  Unsupported,    // formats 4 and 7-15
};

// A decoder for the format byte, or null with the reason in `status`.
std::unique_ptr<SoundDecoder> createSoundDecoder(uint32_t format, DecoderStatus* status = nullptr);

const char* decoderStatusText(DecoderStatus status);

}  // namespace lumora
