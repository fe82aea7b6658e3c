// Decoding and mixing speed as a multiple of real time: eight MP3 channels
// at once, and eight ADPCM channels, through the mixer as the device would
// drive it (every buffer completed at once, then a service pass). The
// "x_realtime" counter is seconds of output mixed per second of CPU time.
// The decoders alone are measured the same way, one channel each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "sound/mp3_decoder.h"
#include "sound/adpcm_decoder.h"
#include "sound/mpeg_frame_header.h"
#include "sound/sound_format.h"
#include "sound/sound_mixer.h"
#include "tools/sound_writer.h"

namespace {

using namespace lumora;

// Stands in for a sound device that plays nothing. It records the index of each buffer the mixer
// writes in `written`, so playAll can hand them back as finished. open always succeeds and keeps
// the client, and isOpen stays true until close.
class DiscardOutput final : public AudioOutput {
 public:
  bool open(uint32_t, int32_t, int32_t, AudioOutputClient* client) override {
    client_ = client;
    return true;
  }
  void write(int index, const uint8_t*, int32_t) override { written.push_back(index); }
  void close() override { client_ = nullptr; }
  bool isOpen() const override { return client_ != nullptr; }
  // Completes every written buffer, then lets the mixer fill them again.
  void playAll() {
    // The list is swapped out before the completions run, so any index written during
    // bufferCompleted or service goes into the fresh `written` and waits for the next playAll.
    std::vector<int> done;
    done.swap(written);
    for (int i : done) client_->bufferCompleted(i);
    client_->service();
  }
  std::vector<int> written;

 private:
  AudioOutputClient* client_ = nullptr;
};

// Reads the MP3 fixture and drops any bytes before its first frame. It then walks the frames
// header by header, adding up samplesPerFrame, and stops at the first header that does not parse
// or when fewer than 4 bytes remain. For example, 10 frames of 1152 samples give a sampleCount of
// 11520.
std::vector<uint8_t> mp3Fixture(SoundDefinition& def) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/sound/tone_44k_stereo.mp3", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  MpegFrameHeader h;
  const int64_t first = findFirstMpegFrame(bytes.data(), bytes.size(), &h);
  // Only a result above zero trims bytes. Zero already starts on a frame, and any other result
  // leaves the bytes as read.
  if (first > 0) bytes.erase(bytes.begin(), bytes.begin() + first);
  int64_t samples = 0;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    MpegFrameHeader f;
    if (!parseMpegFrameHeader(bytes.data() + at, bytes.size() - at, f)) break;
    samples += f.samplesPerFrame;
    at += size_t(f.frameBytes);
  }
  // The rate and channel count come from the first frame's header. The data pointer and length
  // stay empty here, and the caller fills them in after it holds the returned bytes.
  def = SoundDefinition{makeSoundFormat(kSoundMp3, mpegRateCode(h), true, !h.mono), int32_t(samples), nullptr, 0, 0};
  return bytes;
}

// One second of a 22,050 Hz stereo tone in 4-bit ADPCM.
std::vector<uint8_t> adpcmFixture(SoundDefinition& def) {
  kit::PcmSound pcm;
  pcm.rate = 22050;
  pcm.channels = 2;
  pcm.bits = 16;
  // Builds interleaved 16-bit little-endian samples, low byte first, left then right. The left
  // channel advances 0.06 radians per sample and the right 0.09. An amplitude of 12000 stays
  // inside int16, and -1, for instance, is stored as 0xFF 0xFF.
  for (int i = 0; i < 22050; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int16_t v = int16_t(12000 * std::sin(i * (c ? 0.09 : 0.06)));
      pcm.data.push_back(uint8_t(v));
      pcm.data.push_back(uint8_t(uint16_t(v) >> 8));
    }
  }
  def = SoundDefinition{makeSoundFormat(kSoundAdpcm, 2, true, true), 22050, nullptr, 0, 0};
  return kit::encodeAdpcm(pcm, 0, 22050, 4);
}

// Starts eight channels on one shared definition, each looping 65535 times so that output never
// runs dry during the run. Each iteration finishes every outstanding buffer and lets the mixer
// refill them, counting the frames those buffers held.
void mixEight(benchmark::State& state, std::vector<uint8_t> (*make)(SoundDefinition&)) {
  SoundDefinition def;
  std::vector<uint8_t> data = make(def);
  // `def` points into `data`, and both live until the function returns, past every channel's use
  // of them.
  def.data = data.data();
  def.dataLength = int32_t(data.size());
  DiscardOutput device;
  SoundMixer mixer(device, [] { return 0; });
  for (int i = 0; i < 8; ++i) {
    auto ch = std::make_shared<SoundChannel>();
    ch->definition = &def;
    ch->loops = 65535;
    mixer.start(ch);
  }
  // The first service pass fills the buffers, so `written` is not empty when timing starts.
  mixer.service();
  int64_t frames = 0;
  for (auto _ : state) {
    // The count is taken before playAll, because playAll empties `written`.
    const size_t buffers = device.written.size();
    device.playAll();
    // Frames per buffer are bufferLength shifted right by the output format's rate shift. For
    // example, a length of 8192 with a shift of 2 counts 2048 frames.
    frames += int64_t(buffers) * (mixer.bufferLength() >> soundRateShift(mixer.outputFormat()));
  }
  // Frames are divided by 44100 to give seconds of output. kIsRate then divides by the measured
  // time.
  state.counters["x_realtime"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
}

// Decodes one channel in chunks of at most 4096 samples per iteration. When the definition is used
// up, or a call yields nothing, setup starts it again from the beginning.
void decodeOne(benchmark::State& state, std::vector<uint8_t> (*make)(SoundDefinition&),
               std::unique_ptr<SoundDecoder> decoder) {
  SoundDefinition def;
  std::vector<uint8_t> data = make(def);
  def.data = data.data();
  def.dataLength = int32_t(data.size());
  // Four bytes for each of up to 4096 samples a single call asks for.
  std::vector<uint8_t> out(4096 * 4);
  int64_t decoded = 0;
  int32_t left = 0;
  for (auto _ : state) {
    if (left <= 0) {
      decoder->setup(def, true);
      left = def.sampleCount;
    }
    const int32_t n = decoder->decode(out.data(), std::min(left, 4096));
    // A call that returns nothing or less zeroes `left`, forcing setup on the next iteration. With
    // 22050 samples, five chunks of 4096 leave 1570, and the sixth call asks for exactly 1570.
    left -= n > 0 ? n : left;
    decoded += n;
  }
  // Samples are divided by the definition's own rate in Hz, so each decoder is measured against
  // its source's real time.
  state.counters["x_realtime"] = benchmark::Counter(double(decoded) / soundRateHz(def.format), benchmark::Counter::kIsRate);
}

void BM_MixEightMp3Channels(benchmark::State& state) { mixEight(state, mp3Fixture); }
void BM_MixEightAdpcmChannels(benchmark::State& state) { mixEight(state, adpcmFixture); }
void BM_DecodeMp3(benchmark::State& state) { decodeOne(state, mp3Fixture, std::make_unique<Mp3Decoder>()); }
void BM_DecodeAdpcm(benchmark::State& state) { decodeOne(state, adpcmFixture, std::make_unique<AdpcmDecoder>()); }

BENCHMARK(BM_MixEightMp3Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixEightAdpcmChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAdpcm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
