#pragma once
// The --audio-out file of a headless run: 44,100 Hz, 16-bit stereo, from
// time 0 of the run to the end of the last frame shown. Each buffer the
// null device consumes lands at the time it played, silence fills the
// time nothing played, so frame k of the PNG files starts at sample
// k × frame delay × 44.1 of the sound.
#include <cstdint>
#include <string>

#include "sound/wav_writer.h"

namespace lumora {

class AlignedAudioFile {
 public:
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kBytesPerFrame = 4;

  // False when the file cannot be created. `runStart` is the clock at
  // which the run's first frame is shown.
  bool open(const std::string& path, int32_t runStart);
  bool isOpen() const { return wav_.isOpen(); }
  // The file ends after `ms` milliseconds of the run; what plays later
  // is dropped.
  void setLength(int64_t ms) { limitFrames_ = ms * kRate / 1000; }
  // A buffer the device consumed (see NullAudioOutput::Sink).
  void played(const uint8_t* data, int32_t bytes, int32_t runStart, int64_t framesBefore);
  // Silence up to the length, then the header's sizes; false when any
  // write failed.
  bool finish();

 private:
  void silence(int64_t frames);
  void append(const uint8_t* data, int64_t frames);

  WavWriter wav_;
  int32_t runStart_ = 0;
  int64_t written_ = 0;  // sample frames in the file
  int64_t limitFrames_ = INT64_MAX;
};

}  // namespace lumora
