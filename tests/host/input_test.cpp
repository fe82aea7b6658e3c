// Scripted input (--input) driving buttons, clips that act as buttons and
// keyboard focus, seen through display-list dumps and PNG frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test::Image;
using test::ProgramRun;
using test::readPng;

std::string fixture(const std::string& name) {
  return std::string(LUMORA_BINARY_DIR) + "/fixtures/core/" + name + ".qmv";
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-input-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Plays `movie` with the input lines for `frames` frames.
  ProgramRun play(const std::string& movie, const std::string& input, int frames,
                  const std::string& options = "--dump") {
    fs::path file = dir / "input.txt";
    std::ofstream(file) << input;
    return test::runLumora("--headless " + options + " --frames " + std::to_string(frames) +
                               " --input " + file.string() + " " + movie,
                           dir);
  }

  fs::path dir;
};

// For each frame of a dump, "name:field" of the instances named `name`.
std::vector<std::string> fieldPerFrame(const std::string& dump, const std::string& name,
                                       const std::string& field) {
  std::vector<std::string> out;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("frame ", 0) == 0) out.push_back("-");
    if (line.find(" name=" + name + " ") == std::string::npos || out.empty()) continue;
    size_t at = line.find(" " + field + "=");
    if (at == std::string::npos) continue;
    at += field.size() + 2;
    out.back() = line.substr(at, line.find(' ', at) - at);
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : " ") + s;
  return out;
}

TEST_F(InputTest, PressDragOutAndReleaseOutsideWalkTheButtonStates) {
  ProgramRun r = play(fixture("button_states"),
                      "0 move 100 50\n"   // over the middle: over
                      "1 down\n"          // press: down
                      "2 move 134 84\n"   // out, past the curve: over while pressed
                      "3 up\n"            // release outside: up
                      "4 move 120 70\n",  // back over: over
                      6);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(joined(fieldPerFrame(r.out, "round", "state")), "1 2 3 4 1 2");
  // The button's children are its state's records at layer + depth.
  EXPECT_NE(r.out.find("    depth=2 id=3 kind=shape"), std::string::npos);
}

TEST_F(InputTest, TransitionsAndKeysRunTheirActions) {
  ProgramRun r = play(fixture("button_states"),
                      "0 move 100 50\n1 down\n2 move 134 84\n3 up\n4 move 120 70\n"
                      "5 move 25 25\n5 down\n5 up\n"
                      "6 keydown 13\n",
                      8, "--trace");
  ASSERT_EQ(r.status, 0) << r.err;
  // The clip's press runs its clip actions; Enter runs the key condition
  // without any focus.
  EXPECT_EQ(r.out, "rollOver\npress\ndragOut\nreleaseOutside\nrollOver\nclip press\nenter\n");
}

// Only the sprite of the hit record counts: its square, 40 pixels right of
// the square the button shows.
TEST_F(InputTest, ASpriteInAHitRecordIsWhatThePointerHits) {
  ProgramRun r = play(fixture("sprite_hits"),
                      "0 move 15 15\n0 down\n0 up\n"
                      "1 move 55 15\n1 down\n1 up\n",
                      3, "--trace");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "sbutton press\n");
}

// A drawn triangle: a press inside its bounds but past its slanted side
// misses, and hitTest with the shape flag agrees.
TEST_F(InputTest, ADrawnClipIsHitByItsOutline) {
  ProgramRun r = play(fixture("drawn_button"),
                      "0 move 90 90\n0 down\n0 up\n"
                      "1 move 30 30\n1 down\n1 up\n",
                      3, "--trace");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "true\nfalse\ntrue\npress\n");
}

TEST_F(InputTest, HitTestingFollowsTheCurvedOutline) {
  // The circle of radius 40 around (100, 50): the corners of its bounds lie
  // outside the curves, points within the curves inside.
  const struct {
    int x, y;
    const char* state;
  } cases[] = {
      {100, 50, "2"}, {125, 75, "2"}, {64, 50, "2"},
      {134, 84, "1"}, {66, 16, "1"}, {137, 87, "1"}, {141, 50, "1"},
  };
  for (const auto& c : cases) {
    ProgramRun r = play(fixture("button_states"),
                        "0 move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n", 2);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fieldPerFrame(r.out, "round", "state").back(), c.state)
        << "at " << c.x << "," << c.y;
  }
}

TEST_F(InputTest, StatesShowTheirRecordsInTheFrames) {
  fs::path out = dir / "frames";
  ProgramRun r = play(fixture("button_states"), "0 move 100 50\n1 down\n", 3,
                      "--png " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const uint32_t expected[] = {0x2040C0FF, 0xC02020FF, 0x20A020FF};  // up, over, down
  for (int frame = 0; frame < 3; ++frame) {
    Image image;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    ASSERT_TRUE(readPng(out / name, image));
    EXPECT_EQ(image.at(100, 50), expected[frame]) << "frame " << frame;
    EXPECT_EQ(image.at(136, 86), 0xFFFFFFFFu) << "frame " << frame;
  }
}

TEST_F(InputTest, MenuButtonTakesAPressThatBeganOutsideAndDropsItOnLeaving) {
  ProgramRun r = play(fixture("button_states"),
                      "0 move 5 95\n1 down\n1 move 175 75\n2 move 190 95\n3 up\n", 5);
  ASSERT_EQ(r.status, 0) << r.err;
  // Drag over with the menu flag gives down; drag out returns to up at once.
  EXPECT_EQ(joined(fieldPerFrame(r.out, "menu", "state")), "1 1 3 1 1");
}

TEST_F(InputTest, ClipActingAsButtonJumpsToItsStateLabels) {
  ProgramRun r = play(fixture("button_states"),
                      "0 move 25 25\n1 down\n2 move 60 90\n3 up\n", 5);
  ASSERT_EQ(r.status, 0) << r.err;
  // rollOver "_over", press "_down", dragOut "_over", releaseOutside "_up".
  std::vector<std::string> frames = fieldPerFrame(r.out, "clip", "frame");
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[1] + frames[2] + frames[3] + frames[4], "1210");
}

TEST_F(InputTest, TabVisitsButtonsTopToBottomThenLeftToRight) {
  const std::string tabs = "0 keydown 9\n1 keydown 9\n2 keydown 9\n3 keydown 9\n4 keydown 9\n"
                           "5 keydown 9 shift\n";
  const struct {
    const char* movie;
    const char* order;
  } cases[] = {
      {"tab_order", "topLeft topRight lowLeft lowRight topLeft lowRight"},
      // Only the instances with an index, in index order, wrapping around.
      {"tab_indexes", "lowRight topLeft topRight lowRight topLeft lowRight"},
  };
  for (const auto& c : cases) {
    ProgramRun r = play(fixture(c.movie), tabs, 7);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> order;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("frame ", 0) == 0 && line != "frame 0") order.push_back("?");
      size_t name = line.find(" name=");
      if (line.find(" state=2") == std::string::npos || name == std::string::npos) continue;
      name += 6;
      order.back() = line.substr(name, line.find(' ', name) - name);
    }
    EXPECT_EQ(joined(order), c.order) << c.movie;
  }
}

TEST_F(InputTest, ArrowsMoveTheFocusToTheNearestInTheirDirection) {
  // Tab focuses topLeft; then right, down, left, up.
  ProgramRun r = play(fixture("tab_order"),
                      "0 keydown 9\n1 keydown 39\n2 keydown 40\n3 keydown 37\n4 keydown 38\n", 6);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string focused;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    size_t name = line.find(" name=");
    if (line.find(" state=2") == std::string::npos || name == std::string::npos) continue;
    name += 6;
    focused += line.substr(name, line.find(' ', name) - name) + " ";
  }
  EXPECT_EQ(focused, "topLeft topRight lowRight lowLeft topLeft ");
}

TEST_F(InputTest, BadInputLinesAreUsageErrors) {
  const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"0 jump\n", ":1: unknown event 'jump'"},
      {"# comment\nx move 1 2\n", ":2: expected a frame number, got 'x'"},
      {"0 move 1\n", ":1: move takes 2 arguments"},
      {"0 keydown 9 alt\n", ":1: unknown modifier 'alt'"},
      {"0 focus sideways\n", ":1: focus is in or out"},
      {"0 resize 10\n", ":1: resize takes 2 arguments"},
      {"0 resize 0 10\n", ":1: a view size is positive"},
  };
  for (const auto& c : cases) {
    ProgramRun r = play(fixture("tab_order"), c.input, 2);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  ProgramRun missing = test::runLumora(
      "--headless --input " + (dir / "none.txt").string() + " " + fixture("tab_order"), dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read input file"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace lumora
