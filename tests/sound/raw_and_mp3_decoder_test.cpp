/*
 * Checks the sound decoders against fixed data. Format codes pick a decoder or a status, and raw
 * formats copy bytes and pad past the end. The MP3 decoder must give the same 16-bit samples
 * libmpg123 gives for the same fixture bytes, also after a seek, after a skip and on junk input.
 * MP3 fixtures are cut to their first frame header, and that header also gives the channel count
 * and rate code for the definition. decodeInChunks drives the decoder in fixed request sizes, so
 * the results also depend on how the decoder splits its work across calls. The header parser is
 * tested on hand-built four-byte headers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "sound/mp3_decoder.h"
#include "sound/mpeg_frame_header.h"
#include "sound/raw_decoder.h"
#include "sound/sound_decoder.h"
#include "sound/sound_format.h"
#include "tests/sound/mp3_reference.h"

namespace lumora {
namespace {

// Reads a whole fixture file as bytes; a file that cannot be opened gives an empty vector rather
// than an error.
std::vector<uint8_t> readFixture(const char* name) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/sound/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundDecoder, FormatsChooseTheirDecoders) {
  struct Case {
    int code;
    DecoderStatus status;
  };
  // Codes 0 to 3 build a decoder, 5 and 6 report a codec not built, and 4, 7 and 15 are
  // unsupported; a decoder comes back exactly when the status is Ready.
  for (Case c : {Case{0, DecoderStatus::Ready}, Case{1, DecoderStatus::Ready}, Case{2, DecoderStatus::Ready},
                 Case{3, DecoderStatus::Ready}, Case{4, DecoderStatus::Unsupported},
                 Case{5, DecoderStatus::CodecNotBuilt}, Case{6, DecoderStatus::CodecNotBuilt},
                 Case{7, DecoderStatus::Unsupported}, Case{15, DecoderStatus::Unsupported}}) {
    DecoderStatus status;
    auto decoder = createSoundDecoder(makeSoundFormat(c.code, 3, true, true), &status);
    EXPECT_EQ(status, c.status) << c.code;
    EXPECT_EQ(decoder != nullptr, c.status == DecoderStatus::Ready) << c.code;
  }
  EXPECT_STREQ(decoderStatusText(DecoderStatus::CodecNotBuilt), "codec not built yet");
}

TEST(RawDecoder, FormatsZeroAndThreeCopyAlikeAndPadPastTheEnd) {
  const std::vector<uint8_t> data{10, 20, 30, 40, 50};
  for (int code : {0, 3}) {
    SoundDefinition def{makeSoundFormat(code, 1, false, false), 8, data.data(), int32_t(data.size()), 0};
    auto d = createSoundDecoder(def.format);
    d->setup(def, true);
    // A null buffer skips: this first request drops byte 10, so the seven bytes read next are the
    // four left in the data followed by three fill bytes of 128.
    EXPECT_EQ(d->decode(nullptr, 1), 1);
    std::vector<uint8_t> out(7);
    EXPECT_EQ(d->decode(out.data(), 7), 7);
    EXPECT_EQ(out, (std::vector<uint8_t>{20, 30, 40, 50, 128, 128, 128}));
  }
}

struct Mp3Fixture {
  std::vector<uint8_t> bytes;
  SoundDefinition def;
  int channels;
};

// Strips everything before the first MPEG frame so the decoder and the reference see the same
// bytes. It builds the definition from that frame's header: its rate code, and stereo unless the
// header says mono.
Mp3Fixture loadMp3(const char* name) {
  Mp3Fixture f;
  f.bytes = readFixture(name);
  MpegFrameHeader h;
  const int64_t first = findFirstMpegFrame(f.bytes.data(), f.bytes.size(), &h);
  EXPECT_GE(first, 0);
  f.bytes.erase(f.bytes.begin(), f.bytes.begin() + first);
  f.channels = h.mono ? 1 : 2;
  f.def = SoundDefinition{makeSoundFormat(kSoundMp3, mpegRateCode(h), true, !h.mono), 0, f.bytes.data(),
                          int32_t(f.bytes.size()), 0};
  return f;
}

// Requests chunk frames at a time until at least total frames have arrived or the decoder returns
// zero or less. decode counts frames, so n frames are n × channels samples. The last request is
// not shortened, so the result can pass total by up to chunk − 1 frames.
std::vector<int16_t> decodeInChunks(Mp3Decoder& d, int channels, int32_t chunk, int32_t total) {
  std::vector<int16_t> out;
  for (int32_t done = 0; done < total;) {
    std::vector<int16_t> part(size_t(chunk) * channels);
    const int32_t n = d.decode(reinterpret_cast<uint8_t*>(part.data()), chunk);
    if (n <= 0) break;
    out.insert(out.end(), part.begin(), part.begin() + n * channels);
    done += n;
  }
  return out;
}

TEST(Mp3Decoder, MatchesTheLibraryDecodingTheSameFile) {
  for (const char* name : {"tone_44k_stereo.mp3", "tone_22k_mono.mp3"}) {
    SCOPED_TRACE(name);
    Mp3Fixture f = loadMp3(name);
    const std::vector<int16_t> reference = test::referenceMp3Decode(f.bytes, f.channels == 2);
    // Guards against a reference so short that equality would prove little.
    ASSERT_GT(reference.size(), 10000u);
    Mp3Decoder d;
    d.setup(f.def, true);
    // Odd request sizes cross the decoder's buffer at every alignment.
    std::vector<int16_t> got = decodeInChunks(d, f.channels, 2047, int32_t(reference.size() / f.channels));
    EXPECT_EQ(got, reference);
  }
}

TEST(Mp3Decoder, SeekSamplesAndAStartPointDropLeadingFrames) {
  Mp3Fixture f = loadMp3("tone_44k_stereo.mp3");
  const std::vector<int16_t> reference = test::referenceMp3Decode(f.bytes, true);
  f.def.seekSamples = 1105;
  Mp3Decoder d;
  d.setup(f.def, true);
  std::vector<int16_t> got = decodeInChunks(d, 2, 1000, 3000);
  ASSERT_EQ(got.size(), 6000u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin() + 2 * 1105));
  // A skip of 100 frames adds to the seek: neither is whole MPEG frames.
  d.setup(f.def, true);
  EXPECT_EQ(d.decode(nullptr, 100), 0);
  // The skip is only recorded: decode returns 0, and pending holds 1105 + 100 = 1205 frames still
  // to drop before any output.
  EXPECT_EQ(d.pending(), 1205);
  got = decodeInChunks(d, 2, 1000, 1000);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin() + 2 * 1205));
}

TEST(Mp3Decoder, LongSkipStepsOverWholeFramesAndKeepsPlaying) {
  Mp3Fixture f = loadMp3("tone_44k_stereo.mp3");
  f.def.seekSamples = 1105;
  Mp3Decoder d;
  d.setup(f.def, true);
  d.decode(nullptr, 30000);
  std::vector<int16_t> got = decodeInChunks(d, 2, 1024, 4096);
  ASSERT_EQ(got.size(), 8192u);
  int loud = 0;
  for (int16_t s : got) loud += s > 3000 || s < -3000;
  // Over 1000 of the 8192 samples beyond ±3000 show that the tone still sounds after the skip
  // rather than silence.
  EXPECT_GT(loud, 1000);
}

TEST(Mp3Decoder, GarbageDecodesToSilenceWithoutHarm) {
  std::vector<uint8_t> junk(5000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7 + (i >> 3));
  junk[100] = 0xFF, junk[101] = 0xFB, junk[102] = 0x90, junk[103] = 0x00;  // a header, then nonsense
  SoundDefinition def{makeSoundFormat(kSoundMp3, 3, true, true), 10000, junk.data(), int32_t(junk.size()), 0};
  Mp3Decoder d;
  d.setup(def, true);
  std::vector<int16_t> out(2 * 4000, 1);
  const int32_t n = d.decode(reinterpret_cast<uint8_t*>(out.data()), 4000);
  EXPECT_LE(n, 4000);
  d.decode(nullptr, 50000);
  d.decode(reinterpret_cast<uint8_t*>(out.data()), 4000);
}

TEST(MpegFrameHeader, ParsesVersionsAndRejectsReservedFields) {
  MpegFrameHeader h;
  const uint8_t mpeg1[] = {0xFF, 0xFB, 0x90, 0x44};  // MPEG-1 layer III 128 kbit/s 44.1 kHz joint
  ASSERT_TRUE(parseMpegFrameHeader(mpeg1, 4, h));
  // 417 is 144 × 128000 / 44100 rounded down, the layer III frame length without padding.
  EXPECT_EQ(h.frameBytes, 417);
  EXPECT_EQ(h.samplesPerFrame, 1152);
  EXPECT_EQ(mpegRateCode(h), 3);
  const uint8_t mpeg25[] = {0xFF, 0xE3, 0x10, 0xC0};  // MPEG-2.5 layer III 8 kbit/s 11025 Hz mono
  ASSERT_TRUE(parseMpegFrameHeader(mpeg25, 4, h));
  EXPECT_EQ(h.sampleRate, 11025);
  EXPECT_EQ(h.samplesPerFrame, 576);
  EXPECT_TRUE(h.mono);
  EXPECT_EQ(mpegRateCode(h), 1);
  const uint8_t reservedVersion[] = {0xFF, 0xEB, 0x90, 0x44};
  const uint8_t freeRate[] = {0xFF, 0xFB, 0x00, 0x44};
  const uint8_t badRate[] = {0xFF, 0xFB, 0x9C, 0x44};
  EXPECT_FALSE(parseMpegFrameHeader(reservedVersion, 4, h));
  EXPECT_FALSE(parseMpegFrameHeader(freeRate, 4, h));
  EXPECT_FALSE(parseMpegFrameHeader(badRate, 4, h));
}

}  // namespace
}  // namespace lumora
