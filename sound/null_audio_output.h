#pragma once
// The output of headless runs: plays nothing, but takes each written buffer
// for exactly as long as it would last on a device, measured on the
// player's clock (the virtual one in a headless run), so buffer completions
// and streaming-sound sync happen as in a window. What it consumes can go
// to a sink (the --audio-out WAV file). When the queue runs dry the next
// buffer starts at the time it is written, as a starved device would.
//
// It has no timer of its own: the host calls pump() on each tick, which
// completes the buffers whose time has passed and then runs the mixer's
// service pass.
#include <cstdint>
#include <deque>
#include <functional>

#include "sound/audio_output.h"

namespace lumora {

class NullAudioOutput final : public AudioOutput {
 public:
  using Clock = std::function<int32_t()>;
  // Each buffer as it is consumed, with the time it started playing: the
  // clock at which the device's current run of buffers began, and the
  // sample frames of that run before this buffer.
  using Sink = std::function<void(const uint8_t* data, int32_t bytes, int32_t runStart, int64_t framesBefore)>;

  explicit NullAudioOutput(Clock clock) : clock_(std::move(clock)) {}

  void setSink(Sink sink) { sink_ = std::move(sink); }

  bool open(uint32_t format, int32_t bufferBytes, int32_t servicePeriodMs, AudioOutputClient* client) override;
  void write(int index, const uint8_t* data, int32_t bytes) override;
  void close() override;
  bool isOpen() const override { return client_ != nullptr; }

  // Completes what has been played by now, then services the mixer.
  void pump() override;
  int queuedBuffers() const { return int(queue_.size()); }

 private:
  struct Queued {
    int index;
    const uint8_t* data;
    int32_t bytes;
  };

  Clock clock_;
  Sink sink_;
  AudioOutputClient* client_ = nullptr;
  int32_t rate_ = 44100;
  int32_t bytesPerFrame_ = 4;
  std::deque<Queued> queue_;
  int32_t startTime_ = 0;     // clock when the frames counted below began
  int64_t framesDone_ = 0;    // frames completed since startTime_
};

}  // namespace lumora
