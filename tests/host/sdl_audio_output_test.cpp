// The SDL device against SDL's dummy driver: no sound card needed.
#include "host/gtk/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace lumora {
namespace {

class Feeder final : public AudioOutputClient {
 public:
  // Four buffers of 8192 bytes, the size written on each pass; free_ marks which ones the device
  // has handed back.
  explicit Feeder(AudioOutput& device) : device_(device), buffers_(4, std::vector<uint8_t>(8192)) {}
  void bufferCompleted(int index) override {
    free_[size_t(index)] = true;
    ++completions;
  }
  // Writes every free buffer, so up to four stay queued; with closeAfter positive and enough
  // completions, it closes the device from within the device's own pass.
  void service() override {
    ++passes;
    for (int i = 0; i < 4; ++i) {
      if (!free_[size_t(i)]) continue;
      free_[size_t(i)] = false;
      device_.write(i, buffers_[size_t(i)].data(), 8192);
    }
    if (closeAfter > 0 && completions >= closeAfter) device_.close();
  }
  // The device drops what it held when it closed.
  void forgetQueued() {
    // Without this, buffers still queued at close would stay marked busy, and the reopened device
    // would never be fed.
    for (bool& f : free_) f = true;
  }
  std::atomic<int> completions{0};
  std::atomic<int> passes{0};
  int closeAfter = 0;

 private:
  AudioOutput& device_;
  std::vector<std::vector<uint8_t>> buffers_;
  bool free_[4] = {true, true, true, true};
};

bool waitFor(const std::function<bool()>& done) {
  // Polls up to 300 times at 10 ms, about three seconds, then checks once more.
  for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(SdlAudioOutput, ReportsPlayedBuffersAndClosesFromItsOwnPass) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioOutput device;
  Feeder feeder(device);
  feeder.closeAfter = 6;
  ASSERT_TRUE(device.open(0x0F, 8192, 23, &feeder));
  EXPECT_TRUE(device.isOpen());
  EXPECT_TRUE(waitFor([&] { return !device.isOpen(); }));
  EXPECT_GE(feeder.completions.load(), 6);
  // Opens again after closing itself.
  feeder.closeAfter = 0;
  feeder.forgetQueued();
  ASSERT_TRUE(device.open(0x0F, 8192, 23, &feeder));
  const int before = feeder.completions.load();
  // Two further completions after reopening show the device plays again after closing itself.
  EXPECT_TRUE(waitFor([&] { return feeder.completions.load() >= before + 2; }));
  device.shutdown();
  EXPECT_FALSE(device.isOpen());
}

}  // namespace
}  // namespace lumora
