#include "sound/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sound/mpeg_frame_header.h"
#include "sound/sound_format.h"

namespace lumora {

namespace {

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3Decoder::Mp3Decoder() {
  initLibrary();
  int error = 0;
  handle_ = mpg123_new(nullptr, &error);
  if (handle_) {
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every frame's samples count: the movie's own seek samples say what
    // to drop, not an encoder's gapless note.
    mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  }
}

Mp3Decoder::~Mp3Decoder() { destroyHandle(); }

void Mp3Decoder::destroyHandle() {
  if (!handle_) return;
  mpg123_close(handle_);
  mpg123_delete(handle_);
  handle_ = nullptr;
}

// The output always has the channels the format declares (the library
// mixes down or duplicates when the frames differ) and 16-bit samples at
// whatever rate the frames carry.
bool Mp3Decoder::openHandle() {
  const int channels = soundIsStereo(definition_->format) ? MPG123_STEREO : MPG123_MONO;
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], channels, MPG123_ENC_SIGNED_16);
  return mpg123_open_feed(handle_) == MPG123_OK;
}

void Mp3Decoder::resetHandle() {
  mpg123_close(handle_);
  if (!openHandle()) destroyHandle();
  pcmFill_ = 0;
}

void Mp3Decoder::setup(const SoundDefinition& definition, bool reset) {
  definition_ = &definition;
  bytesPerFrame_ = soundBytesPerFrame(definition.format);
  if (!handle_) {
    pending_ = definition.seekSamples;
    return;
  }
  data_ = definition.data;
  inputOffset_ = 0;
  if (reset) resetHandle();
  pending_ = definition.seekSamples;
}

int32_t Mp3Decoder::decode(uint8_t* destination, int32_t frames) {
  if (!destination) {
    pending_ += frames > 0 ? frames : 0;
    return 0;
  }
  if (pending_ > 0) decodeInternal(nullptr, pending_, definition_->seekSamples);
  const int32_t produced = decodeInternal(destination, frames, definition_->seekSamples);
  pending_ = 0;
  return produced;
}

int32_t Mp3Decoder::skipWholeFrames(int32_t framesToSkip, int32_t seek) {
  int32_t skipped = 0;
  const int32_t length = definition_->dataLength;
  while (length - inputOffset_ >= 4) {
    MpegFrameHeader h;
    if (!parseMpegFrameHeader(data_ + inputOffset_, size_t(length - inputOffset_), h)) break;
    if (int64_t(h.samplesPerFrame) + seek >= framesToSkip - skipped) break;
    if (inputOffset_ + h.frameBytes > length) break;
    inputOffset_ += h.frameBytes;
    skipped += h.samplesPerFrame;
  }
  // Only a jump in the input needs a fresh decoder; resetting it when no
  // frame was stepped over would throw away the input it already holds
  // each time it asks for more, and the skip would never end.
  if (skipped > 0) {
    pcmFill_ = 0;
    resetHandle();
  }
  return skipped;
}

int32_t Mp3Decoder::takePcm(uint8_t* destination, int32_t wanted) {
  const int32_t n = std::min(wanted, pcmFill_);
  if (n <= 0) return 0;
  if (destination) std::memcpy(destination, pcm_.data(), size_t(n));
  std::memmove(pcm_.data(), pcm_.data() + n, size_t(pcmFill_ - n));
  pcmFill_ -= n;
  return n;
}

int32_t Mp3Decoder::decodeInternal(uint8_t* destination, int32_t frames, int32_t seek) {
  if (!handle_ || frames < 1 || !data_) return 0;
  const int64_t wantedTotal = int64_t(frames) * bytesPerFrame_;
  int64_t wanted = wantedTotal;
  int32_t skippedFrames = 0;
  // 1. Skipping: step over whole frames first.
  if (!destination) {
    skippedFrames = skipWholeFrames(frames, seek);
    wanted -= int64_t(skippedFrames) * bytesPerFrame_;
  }
  auto delivered = [&] { return int32_t((wantedTotal - wanted) / bytesPerFrame_); };
  auto take = [&] {
    const int32_t n = takePcm(destination, int32_t(std::min<int64_t>(wanted, kPcmBytes)));
    if (destination) destination += n;
    wanted -= n;
  };
  auto silenceRest = [&] {
    if (destination && wanted > 0) std::memset(destination, 0, size_t(wanted));
  };
  // 2. What the PCM buffer already holds.
  take();
  if (wanted <= 0) return frames;
  // 4. Feed and decode until the request is met or the data runs out.
  while (wanted > 0) {
    if (!handle_) {
      silenceRest();
      return delivered();
    }
    const int32_t left = definition_->dataLength - inputOffset_;
    if (left > 0) {
      const int32_t offer = std::min(left, kFeedBytes);
      if (mpg123_feed(handle_, data_ + inputOffset_, size_t(offer)) != MPG123_OK) {
        destroyHandle();
        silenceRest();
        return delivered();
      }
      inputOffset_ += offer;
    }
    size_t done = 0;
    const int status = mpg123_read(handle_, pcm_.data() + pcmFill_, size_t(kPcmBytes - pcmFill_), &done);
    pcmFill_ += int32_t(done);
    switch (status) {
      case MPG123_OK:
      case MPG123_NEW_FORMAT:
        if (done > 0) {
          take();
        } else if (status == MPG123_OK && pcmFill_ == kPcmBytes) {
          return delivered();
        }
        break;
      case MPG123_NEED_MORE:
        if (done > 0) take();
        if (!destination && wanted > 0 && definition_->dataLength - inputOffset_ >= 4) {
          // Skipping again whole frames as far as the margin allows.
          const int32_t more = skipWholeFrames(int32_t(wanted / bytesPerFrame_), seek);
          wanted -= int64_t(more) * bytesPerFrame_;
        }
        if (left <= 0) return delivered();
        break;
      case MPG123_DONE:
        if (done > 0) take();
        return delivered();
      default:
        destroyHandle();
        silenceRest();
        return delivered();
    }
  }
  return delivered();
}

}  // namespace lumora
