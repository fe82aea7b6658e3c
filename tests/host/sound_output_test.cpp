// Headless runs write what the null device consumed as a WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/host/lumora_program.h"
#include "tests/sound/mp3_reference.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return fs::path(LUMORA_BINARY_DIR) / "fixtures" / "sound" / name; }

fs::path tempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("lumora_sound_" + name + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// The samples of a 16-bit WAV file after its 44-byte header.
std::vector<int16_t> wavSamples(const std::string& bytes) {
  std::vector<int16_t> s;
  if (bytes.size() < 44) return s;
  s.resize((bytes.size() - 44) / 2);
  std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
  return s;
}

// The file starts at time 0 of the run; the device gets its first buffer
// at the first tick, a tenth of the frame delay (8 ms at 12 frames per
// second) in.
constexpr size_t kFirstTick = 8 * 44100 / 1000;

TEST(SoundOutput, AnEventToneComesOutOnBothChannelsToTheSample) {
  fs::path dir = tempDir("plain");
  test::ProgramRun run = test::runLumora(
      "--headless --frames 12 --audio-out " + (dir / "out.wav").string() + " " + fixture("plain_tone.qmv").string(), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string wav = test::slurp(dir / "out.wav");
  ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
  std::vector<int16_t> out = wavSamples(wav);
  std::vector<int16_t> tone =
      wavSamples(test::slurp(fs::path(LUMORA_SOURCE_DIR) / "tests/fixtures/sound/tone_44k_16bit_mono.wav"));
  ASSERT_GT(out.size(), (kFirstTick + tone.size()) * 2);
  for (size_t i = 0; i < kFirstTick * 2; ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
  for (size_t i = 0; i < tone.size(); ++i) {
    ASSERT_EQ(out[2 * (kFirstTick + i)], tone[i]) << "frame " << i;
    ASSERT_EQ(out[2 * (kFirstTick + i) + 1], tone[i]) << "frame " << i;
  }
  for (size_t i = (kFirstTick + tone.size()) * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
  fs::remove_all(dir);
}

std::vector<int16_t> monoToStereo(const std::vector<int16_t>& mono) {
  std::vector<int16_t> out;
  for (int16_t s : mono) out.insert(out.end(), {s, s});
  return out;
}

// A fixture's headless WAV against its source decoded on its own: stereo
// frames [from, to) of the output equal the reference's frames at the same
// index. The first buffer of a stream fades in, so the stream row starts
// after it and ends with the last MPEG frame its blocks carry.
TEST(SoundOutput, EventAndStreamSoundsComeOutAsTheirSourcesDecode) {
  const fs::path sources = fs::path(LUMORA_SOURCE_DIR) / "tests/fixtures/sound";
  struct Row {
    const char* kind;
    const char* movie;
    std::vector<int16_t> reference;  // stereo
    size_t from, to;
  };
  const std::string mp3 = test::slurp(sources / "tone_44k_stereo.mp3");
  const Row rows[] = {
      {"event", "plain_tone.qmv", monoToStereo(wavSamples(test::slurp(sources / "tone_44k_16bit_mono.wav"))), 0,
       22050},
      {"stream", "stream_mp3.qmv", test::referenceMp3Decode(std::vector<uint8_t>(mp3.begin(), mp3.end()), true),
       11025, 35 * 1152},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    fs::path dir = tempDir(std::string("decode_") + row.kind);
    const std::string wav = (dir / "out.wav").string();
    test::ProgramRun run = test::runLumora("--headless --frames 14 --audio-out " + wav + " " + fixture(row.movie).string(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> out = wavSamples(test::slurp(wav));
    fs::remove_all(dir);
    ASSERT_GE(out.size(), (kFirstTick + row.to) * 2);
    ASSERT_GE(row.reference.size(), row.to * 2);
    for (size_t i = row.from * 2; i < row.to * 2; ++i) {
      ASSERT_EQ(out[kFirstTick * 2 + i], row.reference[i]) << "sample " << i;
    }
  }
}

TEST(SoundOutput, RunsRepeatToTheSample) {
  fs::path dir = tempDir("repeat");
  std::string wavs[2];
  for (int i = 0; i < 2; ++i) {
    fs::path wav = dir / ("out" + std::to_string(i) + ".wav");
    test::ProgramRun run = test::runLumora(
        "--headless --frames 20 --audio-out " + wav.string() + " " + fixture("event_sounds.qmv").string(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    wavs[i] = test::slurp(wav);
  }
  EXPECT_GT(wavs[0].size(), 100000u);
  EXPECT_EQ(wavs[0], wavs[1]);
  fs::remove_all(dir);
}

TEST(SoundOutput, AButtonPressPlaysItsSound) {
  fs::path dir = tempDir("button");
  std::ofstream(dir / "input.txt") << "1 move 50 50\n2 down\n";
  std::string wavPath = (dir / "out.wav").string();
  test::ProgramRun run = test::runLumora("--headless --frames 12 --input " + (dir / "input.txt").string() +
                                             " --audio-out " + wavPath + " " + fixture("button_tone.qmv").string(),
                                         dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<int16_t> out = wavSamples(test::slurp(wavPath));
  int loud = 0;
  for (int16_t s : out) loud += s > 8000 || s < -8000;
  EXPECT_GT(loud, 1000);
  fs::remove_all(dir);
}

// The sound file lines up with the frames: it starts at time 0 of the
// run, silence included, and runs to the end of the last frame shown. A
// short run at 12 frames per second lasts frames times the frame delay
// (83 ms); the frames come at the first tick past their time (frame 1 at
// the first tick, 8 ms in, then every eleven ticks of 8 ms).
TEST(SoundOutput, TheFileCoversEveryFrameShownFromTheStart) {
  constexpr int64_t kDelayMs = 83;
  const struct {
    const char* name;
    fs::path movie;
    int frames;
    const char* input;   // scripted input, "" for none
    int64_t silentMs;    // at least this long silent from the start
    bool heard;          // anything but silence after it
  } cases[] = {
      {"silent", fs::path(LUMORA_BINARY_DIR) / "fixtures/shapes.qmv", 3, "", 3 * kDelayMs, false},
      {"tone", fixture("plain_tone.qmv"), 12, "", 8, true},
      {"pressed", fixture("button_tone.qmv"), 12, "1 move 50 50\n4 down\n", 8 + 3 * 88, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = tempDir(std::string("aligned_") + c.name);
    std::string args = "--headless --frames " + std::to_string(c.frames) + " --audio-out " + (dir / "out.wav").string();
    if (*c.input) {
      std::ofstream(dir / "input.txt") << c.input;
      args += " --input " + (dir / "input.txt").string();
    }
    test::ProgramRun run = test::runLumora(args + " " + c.movie.string(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wav = test::slurp(dir / "out.wav");
    fs::remove_all(dir);
    const int64_t frames = c.frames * kDelayMs * 44100 / 1000;
    ASSERT_EQ(int64_t(wav.size()), 44 + frames * 4);
    const std::vector<int16_t> out = wavSamples(wav);
    const size_t silent = size_t(c.silentMs * 44100 / 1000 * 2);
    for (size_t i = 0; i < silent; ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
    const bool heard = std::any_of(out.begin() + std::ptrdiff_t(silent), out.end(), [](int16_t v) { return v != 0; });
    EXPECT_EQ(heard, c.heard);
  }
}

// The "QMZ" form of an uncompressed movie, its zlib stream cut `cut` bytes
// short, as a transfer that breaks off leaves it.
std::string compressedCutShort(const std::string& movie, size_t cut) {
  const std::string body = movie.substr(8);
  uLongf size = compressBound(uLong(body.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
           uLong(body.size()));
  packed.resize(size > cut ? size - cut : 0);
  return "QMZ" + movie.substr(3, 5) + packed;
}

// A header that promises 6000 frames and 100 MB over a file of eleven
// frames of streaming sound: once the file has ended the frames that
// arrived play with their sound, the movie counts them as its frames and
// loops like a complete one; the tags of the frame cut off never run.
TEST(SoundOutput, AMovieThatEndsBeforeItsDeclaredLengthPlaysWhatArrived) {
  fs::path dir = tempDir("cut_short");
  const std::string plain = test::slurp(fixture("stream_cut_short.qmv"));
  ASSERT_GT(plain.size(), 8u);
  std::ofstream(dir / "compressed.qmv", std::ios::binary) << compressedCutShort(plain, 6);
  const std::string movies[] = {fixture("stream_cut_short.qmv").string(), (dir / "compressed.qmv").string()};
  for (const std::string& movie : movies) {
    SCOPED_TRACE(movie);
    const std::string wav = (dir / "out.wav").string();
    test::ProgramRun run = test::runLumora("--headless --trace --frames 30 --audio-out " + wav + " " + movie, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("did not arrive"), std::string::npos) << run.out;
    // "frame I of N" for I = 0 .. N - 1, then again from 0. Frame 0 runs
    // while the file is still arriving and sees the declared count.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(run.out.substr(at, end - at));
    ASSERT_GE(lines.size(), 13u) << run.out;
    EXPECT_EQ(lines[0], "frame 0 of 6000");
    const std::string total = lines[1].substr(lines[1].rfind(' ') + 1);
    const int frames = std::atoi(total.c_str());
    EXPECT_GE(frames, 10) << run.out;
    EXPECT_LE(frames, 11) << run.out;
    for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], "frame " + std::to_string(int(i) % frames) + " of " + total) << run.out;
    int loud = 0;
    for (int16_t sample : wavSamples(test::slurp(wav))) loud += sample > 4000 || sample < -4000;
    EXPECT_GT(loud, 10000);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumora
