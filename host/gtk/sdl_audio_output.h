#pragma once
// The mixer's output device in a window: SDL2 audio. The mixer writes whole
// buffers; SDL's callback takes their bytes in order (silence when none is
// queued) and notes each buffer it has finished taking. A buffer counts as
// played once the callback after the one that took its last bytes has run,
// and the device's service thread reports it to the mixer then, followed by
// the mixer's service pass, every half buffer. The callback never calls the
// mixer, and the device is never opened or closed from the callback.
//
// Use: make one per player, hand it to PlayerSound, which opens it when the
// first sound starts and closes it after a stretch of silence; call
// shutdown() before the player goes (the destructor does it too).
#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/audio_output.h"

namespace lumora {

class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput() = default;
  ~SdlAudioOutput() override { shutdown(); }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool open(uint32_t format, int32_t bufferBytes, int32_t servicePeriodMs, AudioOutputClient* client) override;
  void write(int index, const uint8_t* data, int32_t bytes) override;
  void close() override;
  bool isOpen() const override { return open_; }

  // Closes the device and ends the service thread; safe to call twice.
  void shutdown() override;
  // Buffers reported played so far (for tests).
  int64_t completedBuffers() const { return completed_; }

 private:
  struct Queued {
    int index;
    const uint8_t* data;
    int32_t bytes;
  };

  static void callback(void* self, Uint8* stream, int len);
  void fill(Uint8* stream, int len);
  void serviceLoop();
  void stopThread();
  void closeDevice();

  AudioOutputClient* client_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  uint8_t silence_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<int64_t> completed_{0};

  // Shared with the callback.
  std::mutex queueLock_;
  std::deque<Queued> queue_;
  int32_t frontOffset_ = 0;
  std::vector<int> taken_;  // finished in the last callback: played by the next one
  std::vector<int> played_;

  std::thread thread_;
  std::mutex threadLock_;
  std::condition_variable wake_;
  bool stop_ = false;
  int32_t periodMs_ = 23;
};

}  // namespace lumora
