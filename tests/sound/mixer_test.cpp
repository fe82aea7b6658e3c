/*
 * Drives SoundMixer through CaptureOutput, which keeps every written sample, and a clock read from
 * Rig::now, then compares the 16-bit stereo output frame by frame. Tests start channels built by
 * channelFor and call service, which mixes and writes four buffers of 2048 frames. Cases cover in
 * and out points, loops, envelopes, transforms, saturation, rate and depth conversion, the channel
 * limit, no-multiple and stop requests, completions, buffer growth under starvation and closing
 * after silence. bufferCompleted stands in for the device finishing a buffer.
 */
#include "sound/sound_mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/stage/instance.h"
#include "sound/sound_object_state.h"
#include "sound/sound_format.h"

namespace lumora {
namespace {

// Keeps what the mixer writes; buffers complete only when the test says.
class CaptureOutput final : public AudioOutput {
 public:
  // opens counts every call, refused or not, and refuse makes open return false.
  bool open(uint32_t format, int32_t bufferBytes, int32_t periodMs, AudioOutputClient* client) override {
    client_ = client;
    ++opens;
    return !refuse;
  }
  // Treats the data as 16-bit samples, so bytes / 2 values are appended; order keeps the buffer
  // indices in write order.
  void write(int index, const uint8_t* data, int32_t bytes) override {
    const auto* s = reinterpret_cast<const int16_t*>(data);
    written.insert(written.end(), s, s + bytes / 2);
    order.push_back(index);
  }
  void close() override { client_ = nullptr; }
  bool isOpen() const override { return client_ != nullptr; }

  bool refuse = false;
  int opens = 0;
  std::vector<int16_t> written;  // interleaved left, right
  std::vector<int> order;

 private:
  AudioOutputClient* client_ = nullptr;
};

// A 44.1 kHz 16-bit stereo sound whose samples differ everywhere.
struct TestSound {
  // With level 0, left runs from -1000 to 999 and right from -1499 to 1500 with different steps,
  // so a frame taken from the wrong position shows. A nonzero level fills both sides with that
  // constant.
  explicit TestSound(int32_t frames, int16_t level = 0) {
    for (int32_t i = 0; i < frames; ++i) {
      samples.push_back(level ? level : int16_t((i * 37) % 2000 - 1000));
      samples.push_back(level ? level : int16_t(1500 - (i * 53) % 3000));
    }
    // The byte size is twice the sample count, since each sample is two bytes.
    def = SoundDefinition{kStandardOutputFormat, frames, reinterpret_cast<const uint8_t*>(samples.data()),
                          int32_t(samples.size() * 2), 0};
  }
  int16_t left(int32_t i) const { return samples[size_t(2 * i)]; }
  int16_t right(int32_t i) const { return samples[size_t(2 * i + 1)]; }
  std::vector<int16_t> samples;
  SoundDefinition def;
};

// The channel keeps only a pointer to def, so the definition and its samples must outlive it.
std::shared_ptr<SoundChannel> channelFor(const SoundDefinition& def, const SoundInfo& info = {}) {
  auto ch = std::make_shared<SoundChannel>();
  ch->definition = &def;
  ch->applyInfo(info);
  return ch;
}

struct Rig {
  CaptureOutput device;
  int32_t now = 1000;
  // Declared after device and now, so both exist when the mixer is built; the clock lambda returns
  // the current now at each call.
  SoundMixer mixer{device, [this] { return now; }};
  // One service pass fills the four buffers: 8192 frames.
  std::vector<int16_t> mix() {
    mixer.service();
    // written accumulates, so a second call also returns the earlier output.
    return device.written;
  }
};

struct MixCase {
  const char* name;
  std::function<void(SoundInfo&)> info;
  std::function<void(Instance&)> transform;
  // Expected left and right of output frame i, given the sound.
  std::function<std::pair<int, int>(const TestSound&, int32_t)> expected;
};

// Clamps to the 16-bit range, as the mixer's sums are expected to.
int16_t sat(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

std::vector<MixCase> mixCases() {
  using P = std::pair<int, int>;
  return {
      {"plays_then_silence", nullptr, nullptr,
       [](const TestSound& s, int32_t i) { return i < 3000 ? P{s.left(i), s.right(i)} : P{0, 0}; }},
      {"in_and_out_points",
       [](SoundInfo& in) {
         in.flags |= SoundInfo::kHasInPoint | SoundInfo::kHasOutPoint;
         in.inPoint = 1000;
         // Frames 1000 to 2499 play, 1500 frames in all.
         in.outPoint = 2500;
       },
       nullptr,
       [](const TestSound& s, int32_t i) { return i < 1500 ? P{s.left(1000 + i), s.right(1000 + i)} : P{0, 0}; }},
      {"out_point_past_the_end_ends_at_the_sample_count",
       [](SoundInfo& in) {
         in.flags |= SoundInfo::kHasOutPoint;
         // This lies past the 3000-frame sound, so play still stops at frame 3000.
         in.outPoint = 100000;
       },
       nullptr, [](const TestSound& s, int32_t i) { return i < 3000 ? P{s.left(i), s.right(i)} : P{0, 0}; }},
      {"three_loops_restart_at_the_in_point",
       [](SoundInfo& in) {
         in.flags |= SoundInfo::kHasInPoint | SoundInfo::kHasLoops;
         in.inPoint = 2000;
         // Each loop plays frames 2000 to 2999, so three loops give 3000 output frames.
         in.loops = 3;
       },
       nullptr,
       [](const TestSound& s, int32_t i) {
         return i < 3000 ? P{s.left(2000 + i % 1000), s.right(2000 + i % 1000)} : P{0, 0};
       }},
      {"envelope_holds_its_levels_past_the_last_point",
       [](SoundInfo& in) {
         in.flags |= SoundInfo::kHasEnvelope;
         in.pointCount = 1;
         // A left level of 16384 out of 32768 halves the left side, rounding down as >> 1 does; a
         // right level of 32768 keeps the right side whole.
         in.points[0] = {0, 16384, 32768};
       },
       nullptr,
       [](const TestSound& s, int32_t i) { return i < 3000 ? P{s.left(i) >> 1, s.right(i)} : P{0, 0}; }},
      {"volume_transform_halves_toward_zero", nullptr, [](Instance& i) { i.soundTransform.volume = 50; },
       [](const TestSound& s, int32_t i) { return i < 3000 ? P{s.left(i) / 2, s.right(i) / 2} : P{0, 0}; }},
      {"pan_full_left_silences_the_right",
       nullptr, [](Instance& i) { i.soundTransform.rr = 0; },
       [](const TestSound& s, int32_t i) { return i < 3000 ? P{s.left(i), 0} : P{0, 0}; }},
      {"channel_swap_mixes_crosswise",
       nullptr,
       [](Instance& i) {
         // With this transform each output side is twice the opposite input side, clamped as sat
         // does.
         i.soundTransform = {200, 0, 100, 100, 0};
       },
       [](const TestSound& s, int32_t i) { return i < 3000 ? P{sat(s.right(i) * 2), sat(s.left(i) * 2)} : P{0, 0}; }},
  };
}

TEST(SoundMixer, MixesEventSoundsSampleForSample) {
  for (const MixCase& c : mixCases()) {
    SCOPED_TRACE(c.name);
    TestSound sound(3000);
    Rig rig;
    SoundInfo info;
    if (c.info) c.info(info);
    auto ch = channelFor(sound.def, info);
    Instance source;
    if (c.transform) {
      c.transform(source);
      // source lives to the end of the loop body, past the mix that reads it.
      ch->transformSource = &source;
    }
    ASSERT_TRUE(rig.mixer.start(ch));
    std::vector<int16_t> out = rig.mix();
    ASSERT_EQ(out.size(), 8192u * 2);
    int mismatches = 0;
    // Stops after five mismatched frames to keep the failure output short.
    for (int32_t i = 0; i < 8192 && mismatches < 5; ++i) {
      auto [l, r] = c.expected(sound, i);
      if (out[size_t(2 * i)] != l || out[size_t(2 * i + 1)] != r) {
        ADD_FAILURE() << "frame " << i << ": " << out[size_t(2 * i)] << "," << out[size_t(2 * i + 1)] << " expected " << l
                      << "," << r;
        ++mismatches;
      }
    }
  }
}

TEST(SoundMixer, EnvelopeRampsFromItsFirstPointToItsSecond) {
  TestSound sound(3000, 20000);
  Rig rig;
  SoundInfo info;
  info.flags = SoundInfo::kHasEnvelope;
  info.pointCount = 2;
  info.points[0] = {0, 0, 0};
  info.points[1] = {2048, 32768, 32768};
  ASSERT_TRUE(rig.mixer.start(channelFor(sound.def, info)));
  std::vector<int16_t> out = rig.mix();
  EXPECT_EQ(out[0], 0);
  // The level rises linearly from 0 to 32768 over 2048 frames. Frame 1024 gets 16384, so 20000 *
  // 16384 / 32768 = 10000; frame 2047 gets 32752, which gives 19990 after truncation.
  EXPECT_EQ(out[2 * 1024], 10000);  // half way: level 16384
  EXPECT_EQ(out[2 * 2047], 19990);
  EXPECT_EQ(out[2 * 2048], 20000);
}

TEST(SoundMixer, SumsSaturate) {
  TestSound a(3000, 30000), b(3000, 30000), c(3000, -30000);
  Rig rig;
  ASSERT_TRUE(rig.mixer.start(channelFor(a.def)));
  ASSERT_TRUE(rig.mixer.start(channelFor(b.def)));
  std::vector<int16_t> out = rig.mix();
  // 30000 + 30000 = 60000 clamps to 32767. Below, -60000 clamps to -32768, read from the right
  // sample of frame 0.
  EXPECT_EQ(out[0], 32767);
  Rig low;
  ASSERT_TRUE(low.mixer.start(channelFor(c.def)));
  ASSERT_TRUE(low.mixer.start(channelFor(c.def)));
  EXPECT_EQ(low.mix()[1], -32768);
}

TEST(SoundMixer, RefusesANinthSoundNoMultipleAndStopRequests) {
  TestSound sound(3000), other(100);
  Rig rig;
  SoundInfo noMultiple;
  noMultiple.flags = SoundInfo::kNoMultiple;
  EXPECT_TRUE(rig.mixer.start(channelFor(sound.def, noMultiple)));
  // A second start of a no-multiple sound that is already playing is refused.
  EXPECT_FALSE(rig.mixer.start(channelFor(sound.def, noMultiple)));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(rig.mixer.start(channelFor(other.def)));
  // With 1 + 7 channels live, the ninth start is refused.
  EXPECT_FALSE(rig.mixer.start(channelFor(other.def)));
  EXPECT_EQ(rig.mixer.liveChannels(), 8);
  // A stop request stops the sound's channels and plays nothing itself.
  SoundInfo stop;
  stop.flags = SoundInfo::kStop;
  // start returns false for a stop request, yet it still stops the live channel of sound.
  EXPECT_FALSE(rig.mixer.start(channelFor(sound.def, stop)));
  EXPECT_FALSE(rig.mixer.isPlaying(&sound.def));
  EXPECT_EQ(rig.mixer.liveChannels(), 7);
  // An empty range starts nothing.
  SoundInfo late;
  late.flags = SoundInfo::kHasInPoint;
  late.inPoint = 3000;
  // An in point equal to the frame count leaves no frames to play.
  EXPECT_FALSE(rig.mixer.start(channelFor(sound.def, late)));
}

// An 11,025 Hz 8-bit mono sound doubles twice, widens and fills both
// channels; each buffer's first frames lean on the previous buffer's last.
TEST(SoundMixer, ConvertsLowRateEightBitMonoJoiningBuffers) {
  std::vector<uint8_t> bytes(2000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 7) % 251);
  SoundDefinition def{makeSoundFormat(kSoundRawLittleEndian, 1, false, false), 2000, bytes.data(), 2000, 0};
  Rig rig;
  ASSERT_TRUE(rig.mixer.start(channelFor(def)));
  std::vector<int16_t> out = rig.mix();
  // Widening centres the unsigned byte on 128 and scales by 256, so 200 becomes 18432.
  auto widen = [](int v) { return (v - 128) * 256; };
  // Buffer 0: no previous buffer, so the first frame leans on itself.
  EXPECT_EQ(out[0], widen(bytes[0]));
  // Mono fills both sides, so the right sample equals the left.
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[2 * 3], widen(bytes[0]));
  EXPECT_EQ(out[2 * 7], widen(bytes[1]));
  // Each source frame spans four output frames: frame 3 is byte 0, frame 7 is byte 1, and frame 5
  // is their average.
  EXPECT_EQ(out[2 * 5], widen((bytes[0] + bytes[1]) / 2));
  // Buffer 1 starts at source frame 512; the frame before is 511.
  const int prev = bytes[511], first = bytes[512];
  const int half = (prev + first) / 2;
  EXPECT_EQ(out[2 * 2048], widen((prev + half) / 2));
  EXPECT_EQ(out[2 * 2049], widen(half));
  EXPECT_EQ(out[2 * 2051], widen(first));
}

TEST(SoundMixer, CompletionQueueKeepsSixteen) {
  TestSound sound(100);
  Rig rig;
  std::vector<std::shared_ptr<SoundObjectState>> states;
  for (int i = 0; i < 8; ++i) {
    auto ch = channelFor(sound.def);
    ch->soundObject = std::make_shared<SoundObjectState>();
    states.push_back(ch->soundObject);
    ASSERT_TRUE(rig.mixer.start(ch));
  }
  rig.mix();
  // states[3]'s position reads 100, the sound's full length, after one mix.
  EXPECT_EQ(states[3]->position.load(), 100);
  auto done = rig.mixer.takeCompletions();
  ASSERT_EQ(done.size(), 8u);
  // The first completion is that of the first channel started.
  EXPECT_EQ(done[0], states[0]);
  for (int i = 0; i < 20; ++i) rig.mixer.queueCompletion(states[0]);
  // Twenty queued and sixteen kept: the queue is capped at 16.
  EXPECT_EQ(rig.mixer.takeCompletions().size(), 16u);
}

TEST(SoundMixer, GrowsUnderStarvationAndClosesAfterSilence) {
  TestSound sound(20000);
  Rig rig;
  ASSERT_TRUE(rig.mixer.start(channelFor(sound.def)));
  rig.mixer.service();  // the first pass after opening never grows
  EXPECT_EQ(rig.mixer.bufferCount(), 4);
  // Marks every buffer as played, so the next service sees the device starved.
  for (int i = 0; i < 4; ++i) rig.mixer.bufferCompleted(i);
  rig.mixer.service();  // every buffer had run dry: one more
  EXPECT_EQ(rig.mixer.bufferCount(), 5);
  EXPECT_TRUE(rig.mixer.deviceOpen());
  // Silence: after more silent buffers in a row than buffers, it closes.
  int passes = 0;
  // Each pass completes every buffer and services again. Once the 20000-frame sound has run out,
  // the silent buffers add up until the device closes, within 20 passes.
  for (; passes < 20 && rig.mixer.deviceOpen(); ++passes) {
    for (int i = 0; i < rig.mixer.bufferCount(); ++i) rig.mixer.bufferCompleted(i);
    rig.mixer.service();
  }
  EXPECT_FALSE(rig.mixer.deviceOpen());
  EXPECT_LT(passes, 20);
  // The next start opens it again.
  ASSERT_TRUE(rig.mixer.start(channelFor(sound.def)));
  // Reopening counts as a second open, and the grown buffer count does not drop below 5.
  EXPECT_EQ(rig.device.opens, 2);
  EXPECT_GE(rig.mixer.bufferCount(), 5);
}

TEST(SoundMixer, AStartThatCannotOpenTheDeviceStopsEverything) {
  TestSound sound(100);
  Rig rig;
  rig.device.refuse = true;
  // A refused open makes start fail and leaves no channel live.
  EXPECT_FALSE(rig.mixer.start(channelFor(sound.def)));
  EXPECT_EQ(rig.mixer.liveChannels(), 0);
}

}  // namespace
}  // namespace lumora
