// The lumora program run headless: exit statuses, one-line reasons,
// repeatable dumps and PNG frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/core/timeline_bytes.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

using namespace testbytes;
namespace fs = std::filesystem;
using test::Image;
using test::ProgramRun;
using test::readPng;
using test::slurp;

// Gives each test a fresh temporary directory, named by process id and test name and removed
// afterwards; movies are written into it, and it is passed to every runLumora call.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-headless-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes raw bytes to a file in the test directory and returns its path for the command line.
  std::string write(const std::string& name, const Bytes& bytes) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  ProgramRun run(const std::string& args) { return test::runLumora(args, dir); }

  fs::path dir;
};

// Three root frames: frame 0 places sprite 2 at x 100, whose own two frames move shape 1 from x 20
// to x 40; frame 1 adds shape 1 at depth 2; frame 2 removes the sprite. The dump test below spells
// this out frame by frame.
Bytes playableMovie() {
  MovieLayout layout;
  layout.frames = 3;
  Bytes sprite = spriteTag(2, 2, cat(place2({.depth = 1, .id = 1, .tx = 20}), showFrame(),
                                     place2({.depth = 1, .move = true, .tx = 40}), showFrame(),
                                     endTag()));
  return movie(layout, cat(shapeTag(1), sprite, place2({.depth = 1, .id = 2, .tx = 100}),
                         showFrame(), place2({.depth = 2, .id = 1}), showFrame(), remove2(1),
                         showFrame(), endTag()));
}

// Usage mistakes exit with status 1: no movie, --frames with no value or with a non-number, and an
// unknown option.
TEST_F(HeadlessTest, UsageErrors) {
  EXPECT_EQ(run("--headless").status, 1);
  EXPECT_EQ(run("--headless --frames").status, 1);
  EXPECT_EQ(run("--headless --frames x movie.qmv").status, 1);
  EXPECT_EQ(run("--headless --bogus movie.qmv").status, 1);
}

TEST_F(HeadlessTest, MovieProblemsExitWithStatusTwoAndOneLine) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  MovieLayout layout;
  layout.frames = 2;
  // A tag header with its low six bits all set, followed by the length bytes 00 00 00 80, which
  // read low byte first as 0x80000000.
  Bytes corruptHeader = {uint8_t(T_SHOW_FRAME << 6 | 0x3F), 0, 0, 0, 0, 0x80};
  // Ten bytes that do not begin with a movie signature, so the header check fails at once.
  Bytes notAMovie = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  Bytes lengthOnly = movie(layout, cat(showFrame(), endTag()));
  // Keeps only 12 bytes, so the file ends before its header does.
  lengthOnly.resize(12);
  Bytes endlessLength = movie(layout, cat(showFrame(), endTag()));
  // Bytes 4 to 7 hold the declared file length; all 0xFF reads as 4294967295.
  endlessLength[4] = endlessLength[5] = endlessLength[6] = endlessLength[7] = 0xFF;
  Case cases[] = {
      {"not-a-movie.qmv", notAMovie, "invalid file header"},
      {"truncated.qmv", lengthOnly, "before its header"},
      // A placeholder length says which length is wrong, not only that
      // something is.
      {"endless-length.qmv", endlessLength, "file length 4294967295 is not a valid movie length"},
      {"corrupt.qmv", movie(layout, cat(showFrame(), corruptHeader, endTag())), "corrupt movie"},
  };
  for (const Case& c : cases) {
    ProgramRun r = run("--headless --frames 3 " + write(c.name, c.bytes));
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    // The reason fits on one line: stderr holds exactly one newline.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
  }
  // A path that does not exist also exits with status 2.
  ProgramRun missing = run("--headless " + (dir / "missing.qmv").string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("not found"), std::string::npos);
}

TEST_F(HeadlessTest, MovieAboveTheSizeCeilingIsRefused) {
  MovieLayout layout;
  Bytes bytes = movie(layout, cat(showFrame(), endTag()));
  // Read low byte first, 0x00200000 is 2097152 bytes, which is above the 1 MB ceiling set by
  // --max-movie-mb 1.
  bytes[4] = 0, bytes[5] = 0, bytes[6] = 0x20, bytes[7] = 0;  // declares 2 MB
  ProgramRun r = run("--headless --max-movie-mb 1 " + write("big.qmv", bytes));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
}

TEST_F(HeadlessTest, DumpIsRepeatableAndShowsEveryFrame) {
  std::string path = write("play.qmv", playableMovie());
  ProgramRun first = run("--headless --frames 4 --dump " + path);
  ProgramRun second = run("--headless --frames 4 --dump " + path);
  EXPECT_EQ(first.status, 0) << first.err;
  // Two runs of the same file must give byte-identical dumps.
  EXPECT_EQ(first.out, second.out);
  // The identity color transform: each multiplier 256 and each add 0, with ratio 0 and clip depth
  // 0.
  const std::string cx = "cxform=[256 0 256 0 256 0 256 0] ratio=0 clip=0";
  // Frame 3 loops back to root frame 0, where the sprite is placed anew, so it gets a fresh
  // instance name, instance2, and starts at its own frame 0.
  const std::string expected =
      "frame 0\n"
      "level 0 frame=0 background=FFFFFF\n"
      "  depth=1 id=2 kind=sprite name=instance1 matrix=[1 0 0 1 100 0] " + cx + " frame=0\n"
      "    depth=1 id=1 kind=shape name=- matrix=[1 0 0 1 20 0] " + cx + "\n"
      "frame 1\n"
      "level 0 frame=1 background=FFFFFF\n"
      "  depth=1 id=2 kind=sprite name=instance1 matrix=[1 0 0 1 100 0] " + cx + " frame=1\n"
      "    depth=1 id=1 kind=shape name=- matrix=[1 0 0 1 40 0] " + cx + "\n"
      "  depth=2 id=1 kind=shape name=- matrix=[1 0 0 1 0 0] " + cx + "\n"
      "frame 2\n"
      "level 0 frame=2 background=FFFFFF\n"
      "  depth=2 id=1 kind=shape name=- matrix=[1 0 0 1 0 0] " + cx + "\n"
      "frame 3\n"
      "level 0 frame=0 background=FFFFFF\n"
      "  depth=1 id=2 kind=sprite name=instance2 matrix=[1 0 0 1 100 0] " + cx + " frame=0\n"
      "    depth=1 id=1 kind=shape name=- matrix=[1 0 0 1 20 0] " + cx + "\n";
  EXPECT_EQ(first.out, expected);
}

// --dump is an output: it plays headless without being told, window or
// no window.
TEST_F(HeadlessTest, WithoutFramesPlaysOnePassAndOutputsImplyHeadless) {
  std::string path = write("play.qmv", playableMovie());
  // DISPLAY names display :1999, which another case expects to fail to open, so only headless play
  // can succeed here.
  ProgramRun r = test::runLumora("--dump " + path, dir, "DISPLAY=:1999 ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Without --frames, one pass plays: frames 0 to 2 of the three-frame movie, and no frame 3.
  EXPECT_NE(r.out.find("frame 2\n"), std::string::npos);
  EXPECT_EQ(r.out.find("frame 3\n"), std::string::npos);
}

// What a person tries first: help, the version, option values in any
// case, a folder given as the movie, and a display that cannot open.
TEST_F(HeadlessTest, WhatAPersonTypesFirst) {
  const std::string folder = dir.string();
  const std::string movie = write("play.qmv", playableMovie());
  // An empty out expectation matches anything, because find of an empty string returns 0; an empty
  // err instead requires stderr to stay empty.
  const struct {
    std::string args;
    std::string environment;
    int status;
    std::string out;  // held by stdout
    std::string err;  // held by stderr; "" for nothing written
  } cases[] = {
      {"--help", "", 0, "Batch rendering (any output option plays headless):\n", ""},
      {"-h", "", 0, "  --png DIR ", ""},
      {"--version", "", 0, "lumora ", ""},
      {"--headless --quality low --frames 1 " + movie, "", 0, "", ""},
      {"--headless --pixel-format RGB565 --frames 1 " + movie, "", 0, "", ""},
      {"--headless " + folder, "", 2, "", "lumora: not a movie file: " + folder + " is a folder\n"},
      {"--make-projector " + folder + " -o " + (dir / "p").string(), "", 2, "", "not a movie file"},
      {movie, "DISPLAY=:1999 WAYLAND_DISPLAY= ", 1, "", "lumora: cannot open the display :1999"},
      {"--png-frames 1 " + movie, "", 1, "", "--png-frames needs --png DIR"},
      {"--register", "XDG_DATA_HOME=" + folder + "/data XDG_CONFIG_HOME=" + folder + "/config ", 0,
       "lumora: registered as a player of .qmv and .qnt files", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ProgramRun r = test::runLumora(c.args, dir, c.environment);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
  // Only --register writes the desktop entry.
  EXPECT_TRUE(fs::exists(dir / "data" / "applications" / "lumora.desktop"));
}

// Batch runs write the frames the file holds once it has ended, whatever
// the header claims, and say when they were asked for frames that never
// come or the file was cut short.
TEST_F(HeadlessTest, PngFilesFollowTheFramesTheFileHolds) {
  // Three frames: shape 1 at x 0, then moved to x 40, then shown again unchanged.
  Bytes body = cat(shapeTag(1), place2({.depth = 1, .id = 1}), showFrame(),
                   place2({.depth = 1, .move = true, .tx = 40}), showFrame(), showFrame(), endTag());
  MovieLayout none, many;
  // The header's frame count, 0 or 6000, does not change how many PNGs are written; the file's own
  // show-frame tags decide.
  none.frames = 0;
  many.frames = 6000;
  Bytes truncated = movie(none, body);
  truncated.resize(truncated.size() - 3);  // the last show_frame and end tag are gone
  const struct {
    const char* name;
    Bytes bytes;
    std::string options;
    int written;
    const char* err;
  } cases[] = {
      {"zero.qmv", movie(none, body), "", 3, ""},
      {"many.qmv", movie(many, body), "", 3, ""},
      {"cut.qmv", truncated, "", 2, "lumora: the movie file is cut short; playing the 2 complete frames it holds\n"},
      {"past.qmv", movie(many, body), "--png-frames 1,7 ", 1,
       "lumora: --png-frames names frames past the end of the run (frames 0 to 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / (std::string(c.name) + ".frames");
    // Each options string ends in a space, so --png stays a separate argument.
    ProgramRun r = run("--headless " + c.options + "--png " + out.string() + " " + write(c.name, c.bytes));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    int written = 0;
    // Only .png files in the output directory are counted.
    for (const auto& entry : fs::directory_iterator(out)) written += entry.path().extension() == ".png";
    EXPECT_EQ(written, c.written);
  }
}

// On a terminal a batch run shows where it is and sums up at the end;
// --quiet and a stderr that is no terminal get neither.
TEST_F(HeadlessTest, ProgressShowsOnATerminalOnly) {
  // The binary is called directly rather than through runLumora, so that script can wrap it.
  const std::string movie = write("play.qmv", playableMovie());
  const std::string lumora = std::string(LUMORA_BINARY_DIR) + "/lumora";
  const std::string render = lumora + " --frames 30 --png " + (dir / "png").string() + " " + movie;
  auto onTerminal = [&](const std::string& command) {
    // script(1) gives the program a terminal and copies what it printed.
    const std::string typescript = (dir / "typescript").string();
    // -q drops script's own messages, -e passes on the command's exit status and -c names the
    // command; the typescript file collects what the terminal showed.
    const std::string line = "script -qec '" + command + "' " + typescript + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0);
    return slurp(typescript);
  };
  const std::string shown = onTerminal(render);
  // Progress counts up to the frame total, and the summary names the frame rate and the output
  // directory.
  EXPECT_NE(shown.find("frame 30 of 30, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("lumora: 30 frames in "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" frames per second), written to " + (dir / "png").string()), std::string::npos) << shown;
  const std::string quiet = onTerminal(render + " --quiet");
  EXPECT_EQ(quiet.find("frame 30 of 30"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("lumora: 30 frames"), std::string::npos) << quiet;
  // Run through runLumora, stderr is captured rather than a terminal, so neither progress nor
  // summary may appear.
  ProgramRun piped = test::runLumora("--frames 30 --png " + (dir / "png").string() + " " + movie, dir);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Assembled fixtures against their expected dumps (tests/host/expected).
struct FixtureCase {
  // Base name of both the .qmv under fixtures/core and its .dump under tests/host/expected.
  const char* movie;
  // Frames to play; the expected dump covers exactly this many.
  int frames;
};

// Reuses HeadlessTest's directory and run helper, with a FixtureCase as the parameter.
class FixtureDumpTest : public HeadlessTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureDumpTest, MatchesExpectedDump) {
  const FixtureCase& c = GetParam();
  std::string movie = std::string(LUMORA_BINARY_DIR) + "/fixtures/core/" + c.movie + ".qmv";
  ProgramRun r = run("--headless --dump --frames " + std::to_string(c.frames) + " " + movie);
  EXPECT_EQ(r.status, 0) << r.err;
  // The dump must match the stored file byte for byte.
  EXPECT_EQ(r.out, slurp(std::string(LUMORA_SOURCE_DIR) + "/tests/host/expected/" + c.movie +
                         ".dump"));
}

INSTANTIATE_TEST_SUITE_P(Headless, FixtureDumpTest,
                         ::testing::Values(FixtureCase{"nested_sprites", 7},
                                           FixtureCase{"place_forms", 4}),
                         [](const auto& info) { return std::string(info.param.movie); });

TEST_F(HeadlessTest, CorruptTagEndsWithStatusTwoAfterTheLastGoodFrame) {
  ProgramRun r = run("--headless --dump --frames 3 " + std::string(LUMORA_BINARY_DIR) +
                     "/fixtures/core/corrupt_tag.qmv");
  EXPECT_EQ(r.status, 2);
  // Play stops at the bad tag: frame 0 is dumped, frame 1 never is, and stderr names the length
  // and its byte offset.
  EXPECT_EQ(r.out.find("frame 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("frame 0\n"), std::string::npos);
  EXPECT_EQ(r.err, "lumora: corrupt movie: long length 0x80000000 at offset 57\n");
}

// PNG frames of tests/fixtures/stage.qasm: pixel-aligned opaque rectangles
// on a background, so every pixel is decided exactly at every quality.
constexpr uint32_t kBackground = 0x336699FF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;

struct Probe {
  int x, y;
  uint32_t color;
};

// Path of the assembled stage movie used by the PNG tests below.
std::string stageMovie() { return std::string(LUMORA_BINARY_DIR) + "/fixtures/stage.qmv"; }

class StagePngTest : public HeadlessTest, public ::testing::WithParamInterface<const char*> {};

// Quality names here are upper case while another test uses 'low', since option values are read in
// any case.
TEST_P(StagePngTest, RectanglesAreExactAtTheirEdges) {
  fs::path out = dir / "frames" / "nested";
  ProgramRun r = run("--headless --quality " + std::string(GetParam()) + " --png " +
                     out.string() + " " + stageMovie());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Image frame;
  ASSERT_TRUE(readPng(out / "frame-00000.png", frame));
  // With no --size, the view takes the stage size of 550 by 400.
  ASSERT_EQ(frame.width, 550);
  ASSERT_EQ(frame.height, 400);
  const Probe probes[] = {
      // The red rectangle, pixels 100..199 x 50..149, its corners and the
      // pixels just outside them.
      {100, 50, kRed}, {199, 50, kRed}, {100, 149, kRed}, {199, 149, kRed}, {150, 100, kRed},
      {99, 50, kBackground}, {200, 149, kBackground}, {100, 49, kBackground},
      {199, 150, kBackground}, {0, 0, kBackground}, {549, 399, kBackground},
      // Green with the sprite's red add: yellow at 300..349 x 50..99.
      {300, 50, kYellow}, {349, 99, kYellow}, {299, 50, kBackground}, {350, 99, kBackground},
      // Blue only inside the mask at 400..449 x 50..99.
      {400, 50, kBlue}, {449, 99, kBlue}, {399, 50, kBackground}, {450, 99, kBackground},
      {390, 40, kBackground}, {470, 120, kBackground}, {425, 49, kBackground},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(frame.at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
  }
}

// Every probe must hold at each of these qualities, because all edges lie on pixel boundaries.
INSTANTIATE_TEST_SUITE_P(Qualities, StagePngTest, ::testing::Values("LOW", "MEDIUM", "HIGH"));

TEST_F(HeadlessTest, PngFramesWritesOnlyTheFramesListed) {
  fs::path out = dir / "frames";
  ProgramRun r = run("--headless --png " + out.string() + " --png-frames 1 " + stageMovie());
  ASSERT_EQ(r.status, 0) << r.err;
  // Frame 0 is played but not written.
  EXPECT_FALSE(fs::exists(out / "frame-00000.png"));
  Image frame;
  ASSERT_TRUE(readPng(out / "frame-00001.png", frame));
  // The red rectangle moved 10 pixels to the right.
  EXPECT_EQ(frame.at(109, 60), kBackground);
  EXPECT_EQ(frame.at(110, 60), kRed);
  EXPECT_EQ(frame.at(209, 60), kRed);
  EXPECT_EQ(frame.at(210, 60), kBackground);
}

// An inner mask clips by both masks; content after its clip depth is clipped
// by the outer mask alone.
TEST_F(HeadlessTest, MasksNest) {
  fs::path out = dir / "frames";
  // Frame 2 holds the nested masks.
  ProgramRun r = run("--headless --png " + out.string() + " --png-frames 2 " + stageMovie());
  ASSERT_EQ(r.status, 0) << r.err;
  Image frame;
  ASSERT_TRUE(readPng(out / "frame-00002.png", frame));
  // Blue shows only at 50..99 x 210..299 and red only at 0..99 x 255..259; the pixels just outside
  // each edge are background.
  const Probe probes[] = {
      {50, 210, kBlue},        {99, 299, kBlue},        {49, 210, kBackground},
      {100, 210, kBackground}, {60, 199, kBackground},  {60, 300, kBackground},
      {0, 255, kRed},          {60, 255, kRed},         {99, 259, kRed},
      {100, 255, kBackground}, {150, 255, kBackground}, {20, 260, kBackground},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(frame.at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
  }
}

TEST_F(HeadlessTest, WithoutBackgroundTagTheStageIsWhite) {
  fs::path out = dir / "frames";
  ProgramRun r = run("--headless --png " + out.string() + " " + std::string(LUMORA_BINARY_DIR) +
                     "/fixtures/no_background.qmv");
  ASSERT_EQ(r.status, 0) << r.err;
  Image first, second;
  ASSERT_TRUE(readPng(out / "frame-00000.png", first));
  ASSERT_TRUE(readPng(out / "frame-00001.png", second));
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  // Frame 0 has red at x 10 and white at x 50; frame 1 has them the other way round, with white at
  // x 30 between.
  EXPECT_EQ(first.at(10, 10), kRed);
  EXPECT_EQ(first.at(50, 10), kWhite);
  EXPECT_EQ(second.at(10, 10), kWhite);
  EXPECT_EQ(second.at(50, 10), kRed);
  EXPECT_EQ(second.at(30, 10), kWhite);
}

// A wider view shows the whole stage at scale 1, centered: 275 pixels from
// the left, with the background drawn across the whole view.
TEST_F(HeadlessTest, SizeShowsAllOfTheStageCentered) {
  fs::path out = dir / "frames";
  // With the 550-wide stage at scale 1 in an 1100-wide view, (1100 - 550) / 2 = 275, so the red
  // rectangle's 100..199 lands at 375..474.
  ProgramRun r = run("--headless --size 1100x400 --png-frames 0 --png " + out.string() + " " +
                     stageMovie());
  ASSERT_EQ(r.status, 0) << r.err;
  Image frame;
  ASSERT_TRUE(readPng(out / "frame-00000.png", frame));
  // The PNG takes the view size, not the stage size.
  ASSERT_EQ(frame.width, 1100);
  ASSERT_EQ(frame.height, 400);
  EXPECT_EQ(frame.at(374, 50), kBackground);
  EXPECT_EQ(frame.at(375, 50), kRed);
  EXPECT_EQ(frame.at(474, 149), kRed);
  EXPECT_EQ(frame.at(475, 149), kBackground);
  // Corners outside the stage still show the background color.
  EXPECT_EQ(frame.at(10, 10), kBackground);
  EXPECT_EQ(frame.at(1090, 390), kBackground);
}

// Narrower frame formats reach the same PNG where their colors are exact.
TEST_F(HeadlessTest, PixelFormatsGiveTheSameFrame) {
  // Renders frame 0 in the given frame format into its own subdirectory and reads the PNG back.
  auto frameIn = [&](const std::string& format, Image& frame) {
    fs::path out = dir / format;
    ProgramRun r = run("--headless --png-frames 0 --png " + out.string() + " --pixel-format " +
                       format + " " + stageMovie());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(readPng(out / "frame-00000.png", frame));
  };
  Image bgra, bgr, rgb565;
  frameIn("bgra32", bgra);
  frameIn("bgr24", bgr);
  frameIn("rgb565", rgb565);
  // bgr24 drops only alpha, and the stage is opaque, so its whole image must equal bgra32's.
  EXPECT_EQ(bgr.rgba, bgra.rgba);
  // These probes are pure red, blue and yellow, which 5-6-5 bits hold exactly.
  for (const Probe& p : {Probe{100, 50, kRed}, Probe{199, 149, kRed}, Probe{400, 50, kBlue},
                         Probe{449, 99, kBlue}, Probe{300, 50, kYellow}}) {
    EXPECT_EQ(rgb565.at(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
  }
  // The pixel just left of the red rectangle must not read red, so the probes cannot pass by red
  // covering everything.
  EXPECT_NE(rgb565.at(99, 50), kRed);
}

TEST_F(HeadlessTest, PngOptionErrors) {
  // A reversed range, an empty list item, a non-number, a zero width, a size with no height, a
  // width too large and an unknown format all exit with status 1.
  const char* bad[] = {"--png-frames 3-1", "--png-frames 1,,2", "--png-frames x",
                       "--size 0x10",      "--size 10",         "--size 40000x10",
                       "--pixel-format rgb666"};
  for (const char* args : bad) {
    EXPECT_EQ(run(std::string("--headless ") + args + " " + stageMovie()).status, 1) << args;
  }
  // A view too large to allocate is refused, not attempted.
  ProgramRun huge = run("--headless --size 32767x32767 --png " + (dir / "huge").string() + " " +
                        stageMovie());
  EXPECT_EQ(huge.status, 1);
  EXPECT_NE(huge.err.find("cannot render a view of that size"), std::string::npos) << huge.err;
  // A file where the directory should be cannot take frames.
  std::ofstream(dir / "taken") << "x";
  ProgramRun r = run("--headless --png " + (dir / "taken").string() + " " + stageMovie());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lumora: cannot create"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lumora
