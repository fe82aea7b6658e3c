// The Sound object by trace, and a streaming sound pacing its timeline.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("lumora_sound_object_" + name + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

std::string movie(const char* name) { return std::string(LUMORA_BINARY_DIR) + "/fixtures/sound/" + name + ".qmv"; }

TEST(SoundObject, MethodsTrace) {
  fs::path dir = scratch("trace");
  test::ProgramRun r = test::runLumora("--headless --trace --frames 12 " + movie("sound_object"), dir);
  fs::remove_all(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "-100\n50\n-50\n30\n42\n50\n42\nundefined\n250\n250\n"
            "id3 Sine Song by Lumora Tones, track 7\n"
            "loaded true 575 ms, 2559 bytes\n"
            "complete at 250\n");
}

// Samples of a headless run's WAV output louder than a quiet level.
int loudSamples(const std::string& wav) {
  int loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    const int16_t s = int16_t(uint8_t(wav[i]) | uint8_t(wav[i + 1]) << 8);
    loud += s > 4000 || s < -4000;
  }
  return loud;
}

TEST(SoundObject, AStreamingLoadPlaysOnItsOwn) {
  fs::path dir = scratch("stream_load");
  test::ProgramRun r = test::runLumora(
      "--headless --trace --frames 20 --audio-out " + (dir / "out.wav").string() + " " + movie("stream_load"), dir);
  const std::string wav = test::slurp(dir / "out.wav");
  fs::remove_all(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "loaded true\n574\n");
  EXPECT_GT(loudSamples(wav), 20000);
}

// start(0, 3) on a streaming load plays it over as many times as an event
// sound would: three times the sound of a single play.
TEST(SoundObject, AStreamingStartHonoursItsLoopCount) {
  int loud[2] = {};
  const char* movies[2] = {"stream_load", "stream_loops"};
  for (int i = 0; i < 2; ++i) {
    fs::path dir = scratch(movies[i]);
    test::ProgramRun r = test::runLumora(
        "--headless --frames 40 --audio-out " + (dir / "out.wav").string() + " " + movie(movies[i]), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    loud[i] = loudSamples(test::slurp(dir / "out.wav"));
    fs::remove_all(dir);
  }
  EXPECT_GT(loud[1], loud[0] * 5 / 2);
}

// Each frame prints the virtual clock; the stream of 1837 frames at
// 22,050 Hz per frame (83 ms) paces the frames once it plays.
TEST(StreamingSound, FramesKeepPaceWithTheSound) {
  fs::path dir = scratch("stream");
  test::ProgramRun r = test::runLumora(
      "--headless --trace --frames 8 --audio-out " + (dir / "out.wav").string() + " " + movie("stream_raw"), dir);
  const std::string wav = test::slurp(dir / "out.wav");
  fs::remove_all(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<int> times;
  std::string word, at;
  int frame = 0, time = 0;
  while (lines >> word >> frame >> at >> time) times.push_back(time);
  ASSERT_EQ(times.size(), 7u) << r.out;
  for (size_t i = 3; i < times.size(); ++i) {
    const int step = times[i] - times[i - 1];
    EXPECT_GE(step, 70) << r.out;
    EXPECT_LE(step, 100) << r.out;
  }
  // The tone itself comes out: about half a second of loud samples.
  int loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 4) {
    const int16_t left = int16_t(uint8_t(wav[i]) | uint8_t(wav[i + 1]) << 8);
    loud += left > 4000 || left < -4000;
  }
  EXPECT_GT(loud, 8000);
}

}  // namespace
}  // namespace lumora
