// The input objects in headless runs: Key, Mouse, Stage and Selection
// listeners hear scripted input in order, and the objects' methods report
// and change the player's keyboard, cursor, stage and focus state. Each
// fixture traces what its scripts see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

struct ListenerCase {
  const char* name;
  const char* movie;  // under fixtures/input
  const char* input;
  int frames;
  const char* out;
  const char* options = "";
};

void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

class InputListeners : public ::testing::TestWithParam<ListenerCase> {};

TEST_P(InputListeners, TraceWhatTheyHear) {
  const ListenerCase& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("lumora-listeners-" + std::to_string(::getpid()) + "-" + c.name);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << c.input;
  const std::string movie = std::string(LUMORA_BINARY_DIR) + "/fixtures/input/" + c.movie + ".qmv";
  test::ProgramRun r = test::runLumora("--headless --trace --frames " + std::to_string(c.frames) + " " + c.options +
                                           " --input " + (dir / "input.txt").string() + " " + movie,
                                       dir);
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
}

const ListenerCase kCases[] = {
    // A listener added twice hears each event once, after the one added
    // between; getCode and getAscii describe the last event; isDown reads
    // the host's table, which has nothing down once the view lost focus.
    {"key_listeners", "key_listeners",
     "0 keydown 37\n0 keyup 37\n0 keydown 65 shift\n0 keydown 112\n0 keydown 20\n"
     "1 keydown 101\n1 focus out\n1 keydown 65\n",
     3,
     "false\n0\nfalse\n"
     "second\ndown 37 0 true false\nup 37 false\n"
     "second\ndown 65 65 true false\n"
     "second\ndown 112 0 true false\n"
     "second\ndown 20 0 true true\n"
     "true\ndown 101 53 true true\ndown 65 65 false false\n"},
    // Clip handlers hear a press before the Mouse listeners; the wheel
    // carries its lines and the clip under the pointer.
    {"mouse_listeners", "mouse_listeners",
     "0 move 10 10\n0 down\n0 up\n0 move 110 55\n0 wheel 3\n0 move 10 90\n0 wheel -2\n", 2,
     "1\n0\n0\n1\n"
     "move 10\nbox handler\nmouse down\nmouse up\nmove 110\nwheel 3 _level0.box\nmove 10\nwheel -2 undefined\n"},
    // A version-6 movie hears no wheel.
    {"mouse_listeners_v6", "mouse_listeners_v6",
     "0 move 10 10\n0 down\n0 up\n0 move 110 55\n0 wheel 3\n", 2,
     "1\n0\n0\n1\nmove 10\nbox handler\nmouse down\nmouse up\nmove 110\n"},
    // No scale reports the view's size and announces each new size once;
    // show all reports the movie's size and announces nothing.
    {"stage_resizes", "stage",
     "1 resize 300 120\n1 resize 300 120\n2 resize 400 300\n", 4,
     "showAll\nnoScale\nshowAll\nTR\nLB\n200x100\ntrue\nfalse\nresize 300x120\nback 200\n"},
    // A view that differs from the movie announces itself as soon as no
    // scale is chosen.
    {"stage_in_a_larger_view", "stage", "", 1,
     "showAll\nnoScale\nshowAll\nTR\nLB\n200x100\ntrue\nfalse\nresize 320x240\n", "--size 320x240"},
    // Focus moves between fields (by instance name or variable), a button
    // and a clip that enables focus; selection indexes follow the focused
    // field and read -1 without one. The listener hears every change,
    // Tab's included, with the old and the new focus.
    {"selection", "selection", "1 keydown 9\n", 3,
     "null\n-1\n"
     "focus null -> _level0.first\ntrue\n_level0.first\n1 4 4\n2 9 2\n"
     "focus _level0.first -> _level0.second\ntrue\n"
     "focus _level0.second -> _level0.ok\ntrue\n_level0.ok\n-1 -1 -1\n"
     // An unnamed field has the name the player gave it.
     "true\n_level0.instance1\nfalse\ntrue\ntrue\nnull\nfalse\nfalse\n"
     "focus null -> _level0.first\n"},
    // Version 5: a clip hands the focus to its first field, and the field
    // is known by its variable's path, not its name.
    {"selection_v5", "selection_v5", "", 1, "true\n_level0.form.answer\ntrue\n0\n"},
};

INSTANTIATE_TEST_SUITE_P(Movies, InputListeners, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListenerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
