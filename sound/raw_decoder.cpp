#include "sound/raw_decoder.h"

#include <algorithm>
#include <cstring>

#include "sound/sound_format.h"

namespace lumora {

void RawDecoder::init(const SoundDefinition& definition, bool reset) {
  bytesPerFrame_ = soundBytesPerFrame(definition.format);
  position_ = 0;
}

// Frames past the end of the data (a damaged movie whose sample count
// promises more) come out as silence.
int32_t RawDecoder::decode(uint8_t* destination, int32_t frames) {
  if (frames <= 0) return 0;
  if (destination) {
    const int64_t available = definition_->dataLength / bytesPerFrame_ - position_;
    const int64_t copied = std::clamp<int64_t>(available, 0, frames);
    if (copied > 0) std::memcpy(destination, data_ + position_ * bytesPerFrame_, size_t(copied * bytesPerFrame_));
    std::memset(destination + copied * bytesPerFrame_, soundZeroByte(definition_->format),
                size_t((frames - copied) * bytesPerFrame_));
  }
  position_ += frames;
  return frames;
}

}  // namespace lumora
