#include "host/headless/aligned_audio_file.h"

#include <algorithm>

namespace lumora {

bool AlignedAudioFile::open(const std::string& path, int32_t runStart) {
  runStart_ = runStart;
  written_ = 0;
  return wav_.open(path, kRate, 2, 16);
}

void AlignedAudioFile::played(const uint8_t* data, int32_t bytes, int32_t runStart, int64_t framesBefore) {
  if (!wav_.isOpen()) return;
  // The clock is 31 bits wide and wraps.
  const int64_t sinceStart = int64_t(uint32_t(runStart - runStart_) & 0x7FFFFFFFu);
  const int64_t at = sinceStart * kRate / 1000 + framesBefore;
  if (at > written_) silence(at - written_);
  // A buffer that starts before the end of the last one (rounding of the
  // clock's milliseconds) goes on from there.
  append(data, bytes / kBytesPerFrame);
}

bool AlignedAudioFile::finish() {
  if (!wav_.isOpen()) return true;
  if (limitFrames_ != INT64_MAX && written_ < limitFrames_) silence(limitFrames_ - written_);
  return wav_.close();
}

void AlignedAudioFile::silence(int64_t frames) {
  static constexpr uint8_t kZeros[4096] = {};
  frames = std::min(frames, limitFrames_ - written_);
  while (frames > 0) {
    const int64_t n = std::min<int64_t>(frames, sizeof kZeros / kBytesPerFrame);
    wav_.write(kZeros, size_t(n * kBytesPerFrame));
    written_ += n;
    frames -= n;
  }
}

void AlignedAudioFile::append(const uint8_t* data, int64_t frames) {
  frames = std::min(frames, limitFrames_ - written_);
  if (frames <= 0) return;
  wav_.write(data, size_t(frames * kBytesPerFrame));
  written_ += frames;
}

}  // namespace lumora
