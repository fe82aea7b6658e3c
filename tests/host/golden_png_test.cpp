// Golden frames: fixture movies under tests/fixtures/golden/ rendered by the
// program and compared pixel for pixel with the images in tests/golden/,
// which were checked by eye when they were recorded. The list of frames is
// tests/golden/goldens.txt; scripts/update-goldens records them again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// One entry of goldens.txt: the image name, the movie path, the frame to render, and the rest of
// the line as extra options.
struct GoldenFrame {
  std::string name;
  std::string movie;  // under build/fixtures/
  int frame = 0;
  std::string options;
};

// Reads goldens.txt field by field and skips a line with no fields or whose name starts with '#'.
// A missing file reads as an empty list, which GoldenListTest rejects.
std::vector<GoldenFrame> goldenFrames() {
  std::vector<GoldenFrame> frames;
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/golden/goldens.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    GoldenFrame g;
    if (!(fields >> g.name) || g.name[0] == '#') continue;
    fields >> g.movie >> g.frame;
    // The options keep their leading space, which PrintTo relies on to separate them from the
    // frame number.
    std::getline(fields, g.options);
    frames.push_back(g);
  }
  return frames;
}

// gtest calls this to show a parameter, for example when a case fails.
void PrintTo(const GoldenFrame& g, std::ostream* os) {
  *os << g.name << " (" << g.movie << " frame " << g.frame << g.options << ")";
}

class GoldenPngTest : public ::testing::TestWithParam<GoldenFrame> {
 protected:
  void SetUp() override {
    // One directory per process and per image, so parallel runs do not share files.
    dir = fs::temp_directory_path() / ("lumora-golden-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(GoldenPngTest, MatchesTheRecordedFrame) {
  const GoldenFrame& g = GetParam();
  // --png-frames writes only the wanted frame and --frames stops right after it: frame 4 plays
  // frames 0 to 4 and writes frame-00004.png.
  std::string args = "--headless --png " + (dir / "out").string() + " --png-frames " +
                     std::to_string(g.frame) + " --frames " + std::to_string(g.frame + 1) + " " +
                     g.options + " " + LUMORA_BINARY_DIR + "/fixtures/" + g.movie;
  test::ProgramRun r = test::runLumora(args, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  char png[32];
  std::snprintf(png, sizeof png, "frame-%05d.png", g.frame);
  test::Image rendered, golden;
  ASSERT_TRUE(test::readPng(dir / "out" / png, rendered));
  ASSERT_TRUE(test::readPng(std::string(LUMORA_SOURCE_DIR) + "/tests/golden/" + g.name + ".png", golden))
      << "no golden image; record it with scripts/update-goldens";
  ASSERT_EQ(rendered.width, golden.width);
  ASSERT_EQ(rendered.height, golden.height);
  // Every differing pixel is counted, but only the first in row order is described, to keep the
  // failure short.
  int differing = 0;
  std::string first;
  for (int y = 0; y < golden.height; ++y) {
    for (int x = 0; x < golden.width; ++x) {
      if (rendered.at(x, y) == golden.at(x, y)) continue;
      if (differing++ == 0) {
        std::ostringstream where;
        where << std::hex << "first at " << std::dec << x << "," << y << ": rendered " << std::hex
              << rendered.at(x, y) << ", golden " << golden.at(x, y);
        first = where.str();
      }
    }
  }
  EXPECT_EQ(differing, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenPngTest, ::testing::ValuesIn(goldenFrames()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = std::isalnum(uint8_t(c)) ? c : '_';
                           return name;
                         });

// Where the integer formulas decide a pixel, the recorded images hold the
// value worked out by hand.
TEST(GoldenImageTest, PixelsThatFormulasDecide) {
  // These checks read the stored images only, without running the program, so a golden recorded
  // again cannot drift from the hand-worked value unnoticed.
  struct Probe {
    const char* image;
    int x, y;
    uint32_t rgba;
    const char* why;
  };
  const Probe probes[] = {
      {"fills-high", 5, 20, 0xD55450FF, "12 of 16 samples of #CC2020 on #F0F0E0"},
      {"fills-high", 85, 72, 0x48B1C8FF, "#2060C0 through mul 128,256,256,192 add 0,60,0,0"},
      {"fills-high", 30, 30, 0xE67810FF, "#FFD000 at alpha 128 over #CC2020"},
      {"lines-medium", 10, 5, 0x000000FF, "a hairline on a pixel boundary lands in one pixel"},
      {"lines-medium", 10, 4, 0xFFFFFFFF, "nothing above it"},
      {"lines-medium", 10, 6, 0xFFFFFFFF, "nothing below it"},
      {"bitmap-fills-best", 50, 6, 0xFF0000FF, "a clamped fill extends its edge texels"},
      {"bitmap-fills-best", 67, 10, 0x7F5000FF, "half way between red and green texels"},
      {"bitmap-fills-high", 145, 105, 0xFF0000FF, "a fill naming no bitmap"},
      {"drawing-1", 75, 65, 0x8080FFFF, "a drawn fill at alpha 50 gets alpha 127"},
      {"drawing-1", 150, 110, 0xFFFF00FF, "a radial gradient's first color at its centre"},
  };
  for (const Probe& p : probes) {
    test::Image image;
    ASSERT_TRUE(test::readPng(std::string(LUMORA_SOURCE_DIR) + "/tests/golden/" + p.image + ".png", image));
    EXPECT_EQ(image.at(p.x, p.y), p.rgba) << std::hex << p.image << " at " << std::dec << p.x << ","
                                          << p.y << ": " << p.why;
  }
}

// Each PNG in tests/golden must be listed exactly once, and the image count must equal the entry
// count, so no entry names a missing image.
TEST(GoldenListTest, NamesEveryImageOnce) {
  std::vector<GoldenFrame> frames = goldenFrames();
  // An empty list, as from an unreadable goldens.txt, would otherwise pass with no cases.
  EXPECT_GE(frames.size(), 1u);
  size_t images = 0;
  for (const auto& entry : fs::directory_iterator(std::string(LUMORA_SOURCE_DIR) + "/tests/golden")) {
    if (entry.path().extension() != ".png") continue;
    ++images;
    std::string name = entry.path().stem().string();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [&](const GoldenFrame& g) { return g.name == name; }), 1)
        << name << ".png is not listed in goldens.txt exactly once";
  }
  EXPECT_EQ(images, frames.size());
}

}  // namespace
}  // namespace lumora
