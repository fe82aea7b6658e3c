// Typing into the fields of an input form with --input: restrict, maxChars,
// backspace, password and the bound variables, seen through the trace, and
// the drawn fields seen in PNG frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class TextInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumora-text-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  test::ProgramRun play(const std::string& input, int frames, const std::string& movie = "input_form",
                        const std::string& options = "") {
    std::ofstream(dir / "input.txt") << input;
    return test::runLumora("--headless --trace " + options + " --png " + (dir / "png").string() + " --frames " +
                               std::to_string(frames) + " --input " + (dir / "input.txt").string() + " " +
                               LUMORA_BINARY_DIR "/fixtures/text/" + movie + ".qmv",
                           dir);
  }
  test::Image frame(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", n);
    test::Image image;
    EXPECT_TRUE(test::readPng(dir / "png" / name, image));
    return image;
  }
  // Dark pixels inside a rectangle of view pixels.
  static int ink(const test::Image& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((image.at(x, y) >> 24) < 0x80) ++n;
    return n;
  }

  fs::path dir;
};

TEST_F(TextInput, TypedTextPassesTheFiltersIntoTheVariables) {
  const test::ProgramRun run = play(
      "0 move 40 20\n0 down\n0 up\n0 char abc de\n"  // restricted to "A-Z ": upper case
      "1 move 40 58\n1 down\n1 up\n1 char hunter2\n"  // four characters at most
      "2 keydown 8\n",                                 // backspace
      4);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "name=ABC DE secret=undefined\nname=ABC DE secret=hun\n");
}

TEST_F(TextInput, PasswordFieldsShowAsterisksAndTheFocusedFieldACaret) {
  const test::ProgramRun run = play("0 move 40 58\n0 down\n0 up\n0 char abc\n", 2);
  ASSERT_EQ(run.status, 0) << run.err;
  const test::Image before = frame(0), after = frame(1);
  // The password field (view pixels 10..230 x 45..70) gains three asterisks
  // and a caret; the name field stays empty.
  EXPECT_EQ(ink(before, 12, 47, 228, 68), 0);
  EXPECT_GT(ink(after, 12, 47, 60, 68), 20);
  EXPECT_EQ(ink(after, 12, 12, 228, 33), 0);
}

TEST_F(TextInput, PressingALinkFollowsIt) {
  // "link" starts at 2 pixels, "plain" after the link and a space.
  const test::ProgramRun run = play("0 move 8 10\n0 down\n0 up\n1 move 30 10\n1 down\n1 up\n", 3, "links");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "clicked link\n");
}

// The level 0 line of frame `n` in a --dump output.
std::string levelZeroLine(const std::string& out, int n) {
  const size_t frame = out.find("frame " + std::to_string(n) + "\n");
  if (frame == std::string::npos) return "";
  const size_t level = out.find("level 0 ", frame);
  return level == std::string::npos ? "" : out.substr(level, out.find('\n', level) - level);
}

TEST_F(TextInput, ThePointerShowsTheHandOverALinkAndTheBeamOverText) {
  // Input at frame N shows in the dump of frame N + 1.
  const test::ProgramRun run = play("1 move 8 10\n2 move 30 10\n3 move 200 140\n", 5, "links", "--dump");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(levelZeroLine(run.out, 1).find(" cursor="), std::string::npos) << run.out;
  EXPECT_NE(levelZeroLine(run.out, 2).find(" cursor=hand"), std::string::npos) << run.out;
  EXPECT_NE(levelZeroLine(run.out, 3).find(" cursor=text"), std::string::npos) << run.out;
  EXPECT_EQ(levelZeroLine(run.out, 4).find(" cursor="), std::string::npos) << run.out;
}

// The same word plain (view rows 0..30), underlined (50..80) and as a list
// item (100..130): the rule under the word and the bullet add ink.
TEST_F(TextInput, UnderlinesAndBulletsAreDrawn) {
  const test::ProgramRun run = play("", 2, "decorations");
  ASSERT_EQ(run.status, 0) << run.err;
  const test::Image image = frame(1);
  const int plain = ink(image, 0, 0, 200, 30);
  ASSERT_GT(plain, 20);
  // A one-pixel rule at least as wide as the word's four letters.
  EXPECT_GE(ink(image, 0, 50, 200, 80), plain + 20);
  // The item's text starts 36 pixels in; the bullet stands 18 pixels left of it.
  EXPECT_GT(ink(image, 0, 100, 36, 130), 4);
}

TEST_F(TextInput, DraggingSelectsTextShownWhiteOnBlack) {
  const test::ProgramRun run = play("0 move 12 92\n0 down\n0 move 200 92\n0 up\n", 2);
  ASSERT_EQ(run.status, 0) << run.err;
  const test::Image image = frame(1);
  // The first line of the notes field is now inverted: mostly black.
  EXPECT_GT(ink(image, 12, 84, 180, 98), (180 - 12) * (98 - 84) / 2);
}

TEST_F(TextInput, ScriptsSeeFieldsAndTypedKeysNotifyThem) {
  const test::ProgramRun run = play("0 move 40 20\n0 down\n0 up\n0 char !\n", 2, "field_script");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "text=hello\n"
            "length=5\n"
            "type=input\n"
            "made scroll=3 maxscroll=3 type=dynamic\n"
            "frame v_changed\n"
            "onChanged v=hello! this.text=hello!\n");
}

TEST_F(TextInput, DoubleClickSelectsAWordAndTabReachesInputFields) {
  const std::string tail = "made scroll=3 maxscroll=3 type=dynamic\nframe v_changed\n";
  // A double click on "hello" selects it; typing replaces it.
  test::ProgramRun run =
      play("0 move 20 20\n0 down\n0 up\n0 down\n0 up\n0 char Z\n", 2, "field_script");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(tail + "onChanged v=Z this.text=Z\n"), std::string::npos) << run.out;
  // Tab skips the read-only field and focuses the input field, caret first.
  run = play("0 keydown 9\n0 char >\n", 2, "field_script");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(tail + "onChanged v=>hello this.text=>hello\n"), std::string::npos) << run.out;
}

// One UTF-8 rule for fields and script strings (base/utf8.h): a script of a
// version 7 movie sees the same units in a field's initial text, in a string
// literal and in String.fromCharCode of the surrogate pair.
TEST_F(TextInput, FieldsAndScriptStringsReadUtf8Alike) {
  const test::ProgramRun run = play("", 1, "utf8_fields");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "same=true\n"
            "lengths=4,4\n"
            "codes=55357,56832\n"
            "fromCharCode=true\n"
            "bad=65533,true\n"
            "cut=2,2\n");
}

}  // namespace
}  // namespace lumora
