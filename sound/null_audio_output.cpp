/*
 * Times buffer playback on an injected clock and reports each buffer as done once enough frames
 * would have played.
 */
#include "sound/null_audio_output.h"

#include "sound/sound_format.h"

namespace lumora {

bool NullAudioOutput::open(uint32_t format, int32_t bufferBytes, int32_t servicePeriodMs, AudioOutputClient* client) {
  rate_ = soundRateHz(format);
  bytesPerFrame_ = soundBytesPerFrame(format);
  queue_.clear();
  client_ = client;
  // Opening succeeds only with a client; isOpen and every later call depend on one being set.
  return client_ != nullptr;
}

void NullAudioOutput::write(int index, const uint8_t* data, int32_t bytes) {
  if (!client_) return;
  if (queue_.empty()) {
    startTime_ = clock_();
    framesDone_ = 0;
  }
  queue_.push_back({index, data, bytes});
}

void NullAudioOutput::close() {
  queue_.clear();
  client_ = nullptr;
}

void NullAudioOutput::pump() {
  if (!client_) return;
  // The 32-bit difference is masked to 31 bits, so it stays non-negative even when the clock
  // wraps.
  const int64_t elapsedMs = int64_t(uint32_t(clock_() - startTime_) & 0x7FFFFFFF);
  // For example, 50 ms at 44100 Hz gives 2205 played frames; a buffer completes only once all of
  // its frames fit within that count.
  const int64_t playedFrames = elapsedMs * rate_ / 1000;
  while (!queue_.empty() && client_) {
    const Queued q = queue_.front();
    const int64_t frames = q.bytes / bytesPerFrame_;
    if (framesDone_ + frames > playedFrames) break;
    queue_.pop_front();
    if (sink_) sink_(q.data, q.bytes, startTime_, framesDone_);
    framesDone_ += frames;
    // A client callback can close the device, so the loop and the service call check client_
    // again.
    client_->bufferCompleted(q.index);
  }
  if (client_) client_->service();
}

}  // namespace lumora
