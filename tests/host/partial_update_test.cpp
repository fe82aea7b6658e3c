// Rendering only what changed: the frames equal whole renders, the areas
// rendered stay small, and the focus frame is drawn and taken away.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/player/player.h"
#include "base/rect.h"
#include "host/headless/headless_host.h"
#include "host/player_assembly.h"
#include "tests/core/timeline_bytes.h"

namespace lumora {
namespace {

using namespace testbytes;
namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture sources that set a background color: their stage is opaque, so a
// partial update must leave exactly the pixels of a whole one.
std::vector<fs::path> opaqueFixtures() {
  std::vector<fs::path> movies;
  const fs::path sources = fs::path(LUMORA_SOURCE_DIR) / "tests" / "fixtures";
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    if (entry.path().extension() != ".qasm") continue;
    std::ifstream in(entry.path());
    bool background = false;
    for (std::string line; std::getline(in, line);) {
      size_t start = line.find_first_not_of(" \t");
      if (start != std::string::npos && line.compare(start, 11, "background ") == 0) background = true;
    }
    if (!background) continue;
    fs::path movie = fs::path(LUMORA_BINARY_DIR) / "fixtures" / fs::relative(entry.path(), sources);
    movies.push_back(movie.replace_extension(".qmv"));
  }
  return movies;
}

class FullRedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumora-partial-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int render(const fs::path& movie, const std::string& options, const fs::path& out) {
    fs::remove_all(out);
    std::string command = std::string(LUMORA_BINARY_DIR) + "/lumora --headless --frames 40 " +
                          options + " --png " + out.string() + " " + movie.string() +
                          " >/dev/null 2>&1";
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path dir;
};

TEST_F(FullRedrawTest, EveryOpaqueFixtureRendersTheSameFramesEitherWay) {
  std::vector<fs::path> movies = opaqueFixtures();
  ASSERT_GE(movies.size(), 4u);
  bool sawRegions = false;
  for (const fs::path& movie : movies) {
    sawRegions |= movie.filename() == "regions.qmv";
    // The animated one goes through every quality: edges fall differently
    // without supersampling, and bitmaps are smoothed only at the best.
    std::vector<std::string> qualities = {""};
    if (movie.filename() == "regions.qmv") {
      qualities = {"--quality LOW", "--quality MEDIUM", "", "--quality BEST"};
    }
    for (const std::string& quality : qualities) {
      SCOPED_TRACE(movie.string() + " " + quality);
      fs::path partial = dir / "partial", whole = dir / "whole";
      ASSERT_EQ(render(movie, quality, partial), 0);
      ASSERT_EQ(render(movie, quality + " --full-redraw", whole), 0);
      int frames = 0;
      for (const auto& entry : fs::directory_iterator(whole)) {
        fs::path other = partial / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        ASSERT_EQ(slurp(entry.path()) == slurp(other), true) << entry.path().filename();
        frames++;
      }
      EXPECT_EQ(frames, 40);
    }
  }
  EXPECT_TRUE(sawRegions);
}

PlayerAssemblySettings redrawing(bool fullRedraw) {
  PlayerAssemblySettings settings;
  settings.fullRedraw = fullRedraw;
  return settings;
}

// A headless player, driven frame by frame.
struct HeadlessRig {
  HeadlessHost host;
  PlayerAssembly assembly;
  Player& player = assembly.player();

  explicit HeadlessRig(const Bytes& bytes, bool fullRedraw = false) : assembly(&host, redrawing(fullRedraw)) {
    player.pushData(player.level0(), bytes.data(), bytes.size());
    player.endOfData(player.level0());
  }

  void nextFrame() {
    for (int guard = 0; guard < 1000; ++guard) {
      host.advanceClock();
      player.tick(true);
      if (player.framesAdvancedLastTick() > 0) return;
    }
    ADD_FAILURE() << "no frame advanced";
  }
  const std::vector<Rect>& updated() const { return assembly.renderer().renderer().updatedRects(); }
  PaintColor pixel(int x, int y) const { return assembly.frame()->pixel(x, y); }
  Instance& at(int32_t depth) { return *DisplayList::childAt(*player.level0().root, depth); }
  bool samePixels(const HeadlessRig& other) const {
    const FrameBuffer& a = *assembly.frame();
    const FrameBuffer& b = *other.assembly.frame();
    for (int y = 0; y < a.height(); ++y) {
      if (std::memcmp(a.row(y), b.row(y), size_t(a.width()) * 4) != 0) return false;
    }
    return true;
  }
};

Bytes fixtureBytes(const char* name) {
  std::string text = slurp(fs::path(LUMORA_BINARY_DIR) / "fixtures" / name);
  return Bytes(text.begin(), text.end());
}

// 200 x 100 pixels, white, at 12 frames a second.
MovieLayout smallStage(uint16_t frames) {
  MovieLayout layout;
  layout.frame = Rect{0, 4000, 0, 2000};
  layout.frames = frames;
  return layout;
}

Bytes backgroundTag(uint8_t r, uint8_t g, uint8_t b) { return tag(T_BACKGROUND, Bytes{r, g, b}); }

TEST(PartialUpdateTest, AFarMoveRendersTheOldAndTheNewPlaceOnly) {
  // A 10-pixel shape jumps from the left end of the stage to the right end.
  Bytes bytes = movie(smallStage(2), cat(backgroundTag(255, 255, 255), shapeTag(1),
                                         place2({.depth = 1, .id = 1, .tx = 200}), showFrame(),
                                         place2({.depth = 1, .move = true, .tx = 3400}),
                                         showFrame(), endTag()));
  HeadlessRig rig(bytes);
  ASSERT_TRUE(rig.player.started());
  ASSERT_EQ(rig.updated().size(), 1u);
  EXPECT_EQ(rig.updated()[0], (Rect{0, 200, 0, 100}));  // the first frame is whole
  rig.nextFrame();
  ASSERT_EQ(rig.updated().size(), 2u);
  for (const Rect& r : rig.updated()) {
    EXPECT_LE(r.xmax - r.xmin, 16) << r.xmin;
    EXPECT_LE(r.ymax - r.ymin, 16) << r.ymin;
  }
  Rect area = unionRect(rig.updated()[0], rig.updated()[1]);
  EXPECT_LE(area.xmin, 10);
  EXPECT_GE(area.xmax, 180);
  // What a focus rectangle around the level would frame: the shape, now at
  // pixels 170..180 x 0..10.
  const int f = rig.player.displayList().invalidRegion().factor();
  EXPECT_EQ(DisplayList::treeDeviceBounds(*rig.player.level0().root),
            (Rect{170 * f, 180 * f, 0, 10 * f}));
}

TEST(PartialUpdateTest, AFrameThatChangesNothingRendersNothing) {
  Bytes bytes = movie(smallStage(3), cat(backgroundTag(0, 0, 255), shapeTag(1),
                                         place2({.depth = 1, .id = 1}), showFrame(), showFrame(),
                                         showFrame(), endTag()));
  HeadlessRig rig(bytes);
  rig.nextFrame();
  EXPECT_TRUE(rig.updated().empty());
  EXPECT_EQ(rig.pixel(100, 50), (PaintColor{255, 0, 0, 255}));
}

TEST(PartialUpdateTest, FocusFrameIsDrawnInsideItsRectangleAndTakenAway) {
  Bytes bytes = movie(smallStage(3), cat(backgroundTag(0, 0, 255), showFrame(), showFrame(),
                                         showFrame(), endTag()));
  HeadlessRig rig(bytes);
  const int f = rig.player.displayList().invalidRegion().factor();
  // Pixels 20..60 x 10..40.
  rig.player.displayList().setFocusRect(Rect{20 * f, 60 * f, 10 * f, 40 * f});
  rig.nextFrame();
  const PaintColor yellow{0, 255, 255, 255}, blue{255, 0, 0, 255};
  struct Probe {
    int x, y;
    bool framed;
  };
  const Probe probes[] = {
      {20, 10, true},  {22, 25, true},  {23, 25, false}, {57, 25, true},  {56, 25, false},
      {59, 39, true},  {40, 12, true},  {40, 13, false}, {40, 37, true},  {40, 36, false},
      {19, 25, false}, {60, 25, false}, {40, 9, false},  {40, 40, false}, {40, 25, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(rig.pixel(p.x, p.y), p.framed ? yellow : blue) << p.x << "," << p.y;
  }
  // Only the frame's surroundings were rendered.
  ASSERT_FALSE(rig.updated().empty());
  Rect area = rig.assembly.renderer().renderer().updatedArea();
  EXPECT_GE(area.xmin, 17);
  EXPECT_LE(area.xmax, 63);

  rig.player.displayList().setFocusRect(std::nullopt);
  rig.nextFrame();
  for (const Probe& p : probes) EXPECT_EQ(rig.pixel(p.x, p.y), blue) << p.x << "," << p.y;
}

// Setting, moving and clearing a script mask renders the frames that a
// whole render gives, and the masked square shows only through the mask.
TEST(PartialUpdateTest, ScriptMaskClipsItsInstanceAndIsNotDrawn) {
  Bytes bytes = fixtureBytes("masks.qmv");
  HeadlessRig partial(bytes), whole(bytes, true);
  ASSERT_TRUE(partial.player.started());
  for (HeadlessRig* rig : {&partial, &whole}) {
    rig->player.displayList().setScriptMask(rig->at(1), &rig->at(5));
    rig->nextFrame();  // the mask moves to pixels 50..70 x 30..50
  }
  EXPECT_TRUE(partial.samePixels(whole));
  const PaintColor blue{255, 0, 0, 255}, white{255, 255, 255, 255}, red{0, 0, 255, 255},
      green{0, 192, 0, 255};
  struct Probe {
    int x, y;
    PaintColor color;
  };
  const Probe masked[] = {
      {50, 30, blue}, {69, 49, blue}, {60, 40, blue}, {49, 40, white}, {70, 40, white},
      {35, 35, white}, {10, 10, white}, {60, 29, white}, {60, 50, white},
      // The layer mask's two fills meet at x = 140 without a gap; the green
      // square lies above the clip depth and shows outside the mask.
      {125, 30, red}, {139, 30, red}, {140, 30, red}, {141, 30, red}, {159, 59, red},
      {115, 30, white}, {165, 30, white}, {125, 70, white}, {180, 80, green},
  };
  for (const Probe& p : masked) EXPECT_EQ(partial.pixel(p.x, p.y), p.color) << p.x << "," << p.y;

  // Frame 2 changes nothing; going back to frame 0 replaces the moved
  // square, which takes the mask away with it.
  for (int frame : {2, 0}) {
    partial.nextFrame();
    whole.nextFrame();
    EXPECT_TRUE(partial.samePixels(whole)) << frame;
  }
  EXPECT_EQ(partial.pixel(10, 10), blue);
  EXPECT_EQ(partial.pixel(40, 40), (PaintColor{0, 255, 255, 255}));  // a square again

  // A mask set and cleared again.
  for (HeadlessRig* rig : {&partial, &whole}) {
    rig->player.displayList().setScriptMask(rig->at(1), &rig->at(4));
    rig->nextFrame();
  }
  EXPECT_TRUE(partial.samePixels(whole));
  EXPECT_EQ(partial.pixel(10, 10), white);
  for (HeadlessRig* rig : {&partial, &whole}) {
    rig->player.displayList().setScriptMask(rig->at(1), nullptr);
    rig->nextFrame();
  }
  EXPECT_TRUE(partial.samePixels(whole));
  EXPECT_EQ(partial.pixel(10, 10), blue);
  EXPECT_EQ(partial.pixel(180, 80), green);
}

// A mask whose parts overlap (two instances in a mask sprite, or two fills
// of one mask shape) shows its content wherever any part covers, the
// overlap included, at every quality.
TEST(PartialUpdateTest, MaskPartsThatOverlapShowTheirUnion) {
  Bytes bytes = fixtureBytes("masks.qmv");
  const PaintColor white{255, 255, 255, 255}, magenta{255, 0, 255, 255},
      orange{0, 128, 255, 255};
  struct Probe {
    int x, y;
    PaintColor color;
  };
  const Probe probes[] = {
      // The sprite's squares, 20..60 x 110..150 and 50..90 x 115..145.
      {55, 130, magenta}, {50, 115, magenta}, {59, 144, magenta}, {20, 110, magenta},
      {49, 112, magenta}, {60, 130, magenta}, {89, 144, magenta},
      {19, 130, white}, {90, 130, white}, {70, 112, white}, {55, 150, white}, {15, 107, white},
      // The shape's fills, 120..160 x 110..150 and 140..180 x 120..140.
      {150, 130, orange}, {140, 120, orange}, {159, 139, orange}, {160, 130, orange},
      {179, 139, orange}, {120, 110, orange},
      {119, 130, white}, {180, 130, white}, {170, 119, white}, {170, 140, white}, {115, 107, white},
  };
  for (uint8_t mode : {QualityState::Low, QualityState::Medium, QualityState::High}) {
    HeadlessRig rig(bytes);
    ASSERT_TRUE(rig.player.started());
    rig.player.quality().set(mode, false, false);
    rig.nextFrame();
    for (const Probe& p : probes) {
      EXPECT_EQ(rig.pixel(p.x, p.y), p.color) << int(mode) << " at " << p.x << "," << p.y;
    }
  }
}

}  // namespace
}  // namespace lumora
