#include "sound/adpcm_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "format/bit_writer.h"
#include "sound/sound_format.h"

namespace lumora {
namespace {

struct Field {
  uint32_t value;
  int bits;
};

std::vector<uint8_t> bitsOf(std::initializer_list<Field> fields) {
  BitWriter w;
  for (const Field& f : fields) w.writeUnsigned(f.value, f.bits);
  return w.take();
}

std::vector<int16_t> decodeAll(const std::vector<uint8_t>& data, bool stereo, int32_t frames) {
  SoundDefinition def{makeSoundFormat(kSoundAdpcm, 3, true, stereo), frames, data.data(), int32_t(data.size()), 0};
  AdpcmDecoder d;
  d.setup(def, true);
  std::vector<int16_t> out(size_t(frames) * (stereo ? 2 : 1), 0x5555);
  EXPECT_EQ(d.decode(reinterpret_cast<uint8_t*>(out.data()), frames), frames);
  return out;
}

struct AdpcmCase {
  const char* name;
  std::vector<uint8_t> data;
  std::vector<int16_t> expected;
};

// Values worked by hand from the decoding rules: a packet header (sample,
// step index), then codes whose magnitude bits add halved steps and whose
// last halved step is always added.
std::vector<AdpcmCase> adpcmCases() {
  return {
      // Code size 4 (field 2), index 20 (step 50): code 0 still moves by
      // 50 >> 3 = 6; index 19 (step 45), code 7 adds 45 + 22 + 11 + 5 = 83;
      // index 27 (step 97), code 8 (sign only) takes 97 >> 3 = 12.
      {"four_bit_codes", bitsOf({{2, 2}, {1000, 16}, {20, 6}, {0, 4}, {7, 4}, {8, 4}}), {1000, 1006, 1089, 1077}},
      // Code size 2 (field 0), index 10 (step 19), sample -10: code 1 adds
      // 19 + 9 -> 18, index 12 (step 23); code 2 (sign only) takes 23 >> 1
      // -> 7, index 11 (step 21); code 0 adds 21 >> 1 -> 17.
      {"two_bit_codes", bitsOf({{0, 2}, {0xFFF6, 16}, {10, 6}, {1, 2}, {2, 2}, {0, 2}}), {-10, 18, 7, 17}},
      // Code size 5 (field 3), index 0 (step 7): code 15 adds 7+3+1+0 and
      // the final 0 -> 11, index += 16 -> 16 (step 34); code 16 (sign, 0):
      // 34 >> 4 = 2.
      {"five_bit_codes", bitsOf({{3, 2}, {0, 16}, {0, 6}, {15, 5}, {16, 5}}), {0, 11, 9}},
      // Saturation: 32760 plus a large step stays at 32767.
      {"saturates_high", bitsOf({{2, 2}, {32760, 16}, {60, 6}, {7, 4}}), {32760, 32767}},
  };
}

TEST(AdpcmDecoder, DecodesWorkedValues) {
  for (const AdpcmCase& c : adpcmCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.data, false, int32_t(c.expected.size())), c.expected);
  }
}

TEST(AdpcmDecoder, StereoPacketStartsWithLeftThenRightHeader) {
  // left 100 / index 20, right -200 / index 0, then one code pair.
  auto data = bitsOf({{2, 2}, {100, 16}, {20, 6}, {uint32_t(-200) & 0xFFFF, 16}, {0, 6}, {0, 4}, {7, 4}});
  // Left code 0 at step 50: +6. Right code 7 at step 7: 7+3+1+0 = 11.
  EXPECT_EQ(decodeAll(data, true, 2), (std::vector<int16_t>{100, -200, 106, -189}));
}

TEST(AdpcmDecoder, DataShorterThanTheRequestEndsInSilence) {
  auto data = bitsOf({{2, 2}, {1000, 16}, {20, 6}, {0, 4}});
  std::vector<int16_t> out = decodeAll(data, false, 6);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 1006);
  // The padding bits of the last byte decode as codes; past them, silence.
  EXPECT_EQ(out[5], 0);
}

// Skipping whole packets by their size in bits lands where decoding would.
TEST(AdpcmDecoder, SkipMatchesDecodingAcrossPackets) {
  for (bool stereo : {false, true}) {
    for (int codeBits : {2, 4, 5}) {
      SCOPED_TRACE(testing::Message() << "stereo " << stereo << " bits " << codeBits);
      const int channels = stereo ? 2 : 1;
      BitWriter w;
      w.writeUnsigned(uint32_t(codeBits - 2), 2);
      uint32_t seed = 12345;
      const int32_t frames = 9000;
      for (int32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          seed = seed * 1103515245 + 12345;
          if (f % 4096 == 0) {
            w.writeUnsigned(seed >> 16, 16);
            w.writeUnsigned((seed >> 8) % 89 & 63, 6);
          } else {
            w.writeUnsigned(seed >> 20, codeBits);
          }
        }
      }
      std::vector<uint8_t> data = w.take();
      std::vector<int16_t> all = decodeAll(data, stereo, frames);
      SoundDefinition def{makeSoundFormat(kSoundAdpcm, 3, true, stereo), frames, data.data(), int32_t(data.size()), 0};
      AdpcmDecoder d;
      d.setup(def, true);
      EXPECT_EQ(d.decode(nullptr, 5000), 5000);
      EXPECT_EQ(d.frameCounter(), 904);
      std::vector<int16_t> rest(size_t(100) * channels);
      d.decode(reinterpret_cast<uint8_t*>(rest.data()), 100);
      EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + 5000 * channels));
    }
  }
}

}  // namespace
}  // namespace lumora
