// Frames rendered into palette formats reach the PNG as their palette's
// colors: exact where the movie's colors are palette entries, dithered
// toward the right color elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/image/standard_palette.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class PaletteFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-palette-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Frame 0 of a fixture movie at `quality` in `format`.
  test::Image render(const std::string& movie, const std::string& format, const std::string& quality) {
    fs::path out = dir / (format + "-" + quality);
    test::ProgramRun r = test::runLumora("--headless --frames 1 --quality " + quality + " --pixel-format " +
                                             format + " --png " + out.string() + " " + LUMORA_BINARY_DIR +
                                             "/fixtures/" + movie,
                                         dir);
    EXPECT_EQ(r.status, 0) << r.err;
    test::Image image;
    EXPECT_TRUE(test::readPng(out / "frame-00000.png", image)) << format;
    return image;
  }

  fs::path dir;
};

uint32_t packed(const RgbaColor& c) {
  return uint32_t(c.red) << 24 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 8 | 0xFF;
}

// Mean of one channel (0 red, 1 green, 2 blue) over a block.
double mean(const test::Image& image, int channel, int x0, int y0, int w, int h) {
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) sum += (image.at(x, y) >> (24 - 8 * channel)) & 0xFF;
  return sum / (w * h);
}

TEST_F(PaletteFormatTest, EveryPixelIsAPaletteColor) {
  const struct {
    const char* name;
    PixelFormat format;
  } formats[] = {{"palette1", PixelFormat::Palette1},
                 {"palette2", PixelFormat::Palette2},
                 {"palette4", PixelFormat::Palette4},
                 {"palette8", PixelFormat::Palette8}};
  for (const auto& f : formats) {
    std::vector<uint32_t> palette;
    for (const RgbaColor& c : standardPalette(f.format)) palette.push_back(packed(c));
    for (const char* quality : {"LOW", "HIGH"}) {
      test::Image image = render("golden/gradients.qmv", f.name, quality);
      ASSERT_EQ(image.width, 160);
      int strays = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          strays += std::find(palette.begin(), palette.end(), image.at(x, y)) == palette.end();
      EXPECT_EQ(strays, 0) << f.name << " " << quality;
    }
  }
}

// The stage fixture's colors (#336699, red, yellow, blue) are all entries
// of the 256-color palette, so nothing is dithered.
TEST_F(PaletteFormatTest, PaletteColorsAreExact) {
  for (const char* quality : {"LOW", "MEDIUM", "HIGH"}) {
    test::Image indexed = render("stage.qmv", "palette8", quality);
    test::Image direct = render("stage.qmv", "bgra32", quality);
    EXPECT_EQ(indexed.rgba, direct.rgba) << quality;
  }
  // Red, yellow and blue are system colors; the background is not one and
  // is mixed from two of them.
  test::Image sixteen = render("stage.qmv", "palette4", "HIGH");
  EXPECT_EQ(sixteen.at(150, 100), 0xFF0000FFu);
  EXPECT_EQ(sixteen.at(320, 70), 0xFFFF00FFu);
  EXPECT_EQ(sixteen.at(420, 70), 0x0000FFFFu);
  const double background[3] = {0x33, 0x66, 0x99};
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(mean(sixteen, channel, 0, 200, 40, 40), background[channel], 32) << channel;
}

// Dithered gradients keep their average color.
TEST_F(PaletteFormatTest, DitheredAreasKeepTheirMeanColor) {
  test::Image direct = render("golden/gradients.qmv", "bgra32", "HIGH");
  for (const char* format : {"palette8", "palette4"}) {
    for (const char* quality : {"LOW", "HIGH"}) {
      test::Image indexed = render("golden/gradients.qmv", format, quality);
      // Blocks of the gray ramp, the diagonal ramp and the radial ramp.
      const int blocks[][2] = {{8, 8}, {40, 16}, {74, 8}, {94, 24}, {118, 8}, {128, 18}};
      for (const auto& b : blocks) {
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_NEAR(mean(indexed, channel, b[0], b[1], 8, 8), mean(direct, channel, b[0], b[1], 8, 8),
                      std::string(format) == "palette8" ? 16 : 40)
              << format << " " << quality << " block " << b[0] << "," << b[1] << " channel " << channel;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumora
