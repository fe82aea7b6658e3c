// The assembled bitmap fixture: every bitmap form written by the movie kit
// from PNG and JPEG files, decoded through the characters of a loaded movie.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/movie/movie.h"
#include "core/movie/tag_dispatch.h"
#include "render/image/bitmap_character.h"

namespace lumora {
namespace {

using Pixel = std::array<int, 4>;  // blue, green, red, alpha

class BitmapFixtureMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(LUMORA_BINARY_DIR "/fixtures/bitmaps.qmv", std::ios::binary);
    ASSERT_TRUE(in) << "fixture movie not assembled";
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    movie_.pushData(bytes_.data(), bytes_.size());
    while (doTag(movie_) == kDoTagDone) {
    }
  }

  const Bitmap& ready(uint16_t id) {
    Character* c = movie_.dictionary.find(id);
    EXPECT_NE(c, nullptr) << id;
    const Bitmap* b = c ? makeBitmapReady(*c) : nullptr;
    EXPECT_NE(b, nullptr) << id;
    return b ? *b : empty_;
  }

  // The color at (x, y) as blue, green, red, alpha, whatever the format.
  static Pixel at(const Bitmap& b, int x, int y) {
    if (!b.hasPixels()) return {-1, -1, -1, -1};
    const uint8_t* row = b.row(y);
    if (b.format == BitmapFormat::Palette8) {
      const uint8_t* e = b.palette->entries[row[x]];
      return {e[0], e[1], e[2], e[3]};
    }
    if (b.format == BitmapFormat::Rgb555) {
      const uint32_t v = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
      return {expand5To8(v & 31), expand5To8(v >> 5 & 31), expand5To8(v >> 10 & 31), 255};
    }
    const uint8_t* p = row + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }

  std::vector<uint8_t> bytes_;
  Movie movie_;
  Bitmap empty_;
};

TEST_F(BitmapFixtureMovie, LosslessFormsGiveTheImageColors) {
  // checker.png: (0, 0) red, (4, 0) green 160.
  EXPECT_EQ(at(ready(1), 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(ready(1), 4, 0), (Pixel{0, 160, 0, 255}));
  EXPECT_EQ(at(ready(2), 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(ready(2), 4, 0), (Pixel{0, 167, 0, 255}));  // 160 >> 3 = 20 -> 167
  EXPECT_EQ(at(ready(3), 0, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(ready(3), 4, 0), (Pixel{0, 160, 0, 255}));
  for (uint16_t id : {1, 2, 3}) EXPECT_FALSE(ready(id).hasTransparency) << id;
}

TEST_F(BitmapFixtureMovie, LosslessWithAlphaIsPremultiplied) {
  // fade.png (1, 0) is orange (255, 128, 0) at alpha 219.
  for (uint16_t id : {4, 5}) {
    EXPECT_TRUE(ready(id).hasTransparency) << id;
    EXPECT_EQ(at(ready(id), 0, 0), (Pixel{0, 128, 255, 255})) << id;
    EXPECT_EQ(at(ready(id), 1, 0), (Pixel{0, 110, 219, 219})) << id;
  }
}

TEST_F(BitmapFixtureMovie, SharedTablesAndAlphaPlane) {
  const Bitmap& shared = ready(6);
  const Bitmap& complete = ready(7);
  const Bitmap& withAlpha = ready(8);
  ASSERT_EQ(shared.width, 16);
  ASSERT_EQ(complete.byteCount(), shared.byteCount());
  // The same image through shared tables or its own decodes identically.
  EXPECT_EQ(std::memcmp(shared.bits, complete.bits, complete.byteCount()), 0);
  EXPECT_TRUE(withAlpha.hasTransparency);
  int clear = 0, opaque = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Pixel p = at(withAlpha, x, y);
      if (p[3] == 0) {
        ++clear;
        EXPECT_EQ(p, (Pixel{0, 0, 0, 0}));
      } else {
        ++opaque;
        EXPECT_EQ(p, at(complete, x, y));
      }
    }
  }
  EXPECT_EQ(clear, 100);  // disc16.png's transparent corners
  EXPECT_EQ(opaque, 156);
}

}  // namespace
}  // namespace lumora
