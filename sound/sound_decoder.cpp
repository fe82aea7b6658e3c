/*
 * Chooses a decoder class from the code in a format byte. setup stores the definition and its data
 * pointer, then lets the subclass reset its own state before any decoding.
 */
#include "sound/sound_decoder.h"

#include "sound/adpcm_decoder.h"
#include "sound/mp3_decoder.h"
#include "sound/raw_decoder.h"
#include "sound/sound_format.h"

namespace lumora {

SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::setup(const SoundDefinition& definition, bool reset) {
  definition_ = &definition;
  data_ = definition.data;
  init(definition, reset);
}

std::unique_ptr<SoundDecoder> createSoundDecoder(uint32_t format, DecoderStatus* status) {
  DecoderStatus result = DecoderStatus::Ready;
  std::unique_ptr<SoundDecoder> decoder;
  // Formats 0 and 3 share the raw decoder. When no decoder is made, the status tells a known but
  // absent codec from an unhandled format. `status` may be null.
  switch (soundFormatCode(format)) {
    case kSoundRawNative:
    case kSoundRawLittleEndian: decoder = std::make_unique<RawDecoder>(); break;
    case kSoundAdpcm: decoder = std::make_unique<AdpcmDecoder>(); break;
    case kSoundMp3: decoder = std::make_unique<Mp3Decoder>(); break;
    case kSoundBlockCodec5:
    case kSoundBlockCodec6: result = DecoderStatus::CodecNotBuilt; break;
    default: result = DecoderStatus::Unsupported; break;
  }
  if (status) *status = result;
  return decoder;
}

const char* decoderStatusText(DecoderStatus status) {
  switch (status) {
    case DecoderStatus::Ready: return "ready";
    case DecoderStatus::CodecNotBuilt: return "codec not built yet";
    case DecoderStatus::Unsupported: return "unsupported sound format";
  }
  // Reached only for a value outside the enumerators.
  return "unsupported sound format";
}

}  // namespace lumora
