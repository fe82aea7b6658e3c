// Bitmaps that declare more pixels than the ceiling allows are never
// allocated: the movie plays on, their fills paint the fallback red, and
// stderr says why once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class BitmapCeilingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-bitmap-ceiling-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Frame 0 of tests/fixtures/huge_bitmaps.qasm with the extra options.
  test::Image frame(const std::string& options) {
    fs::path out = dir / "frames";
    fs::remove_all(out);
    test::ProgramRun r = test::runLumora("--headless --png " + out.string() + " " + options + " " +
                                             LUMORA_BINARY_DIR + "/fixtures/huge_bitmaps.qmv",
                                         dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // Every run refuses the 65535 x 65535 bitmap, drawn on every frame.
    EXPECT_EQ(r.err,
              "lumora: a bitmap needs more memory than the limit (--max-bitmap-mb); it was not decoded and "
              "paints red\n");
    test::Image image;
    EXPECT_TRUE(test::readPng(out / "frame-00000.png", image));
    return image;
  }

  fs::path dir;
};

constexpr uint32_t kRed = 0xFF0000FF, kBlack = 0x000000FF;

TEST_F(BitmapCeilingTest, AbsurdBitmapIsRefusedAndTheCeilingIsAnOption) {
  test::Image byDefault = frame("");
  ASSERT_EQ(byDefault.width, 40);
  EXPECT_EQ(byDefault.at(5, 5), kRed);     // 65535 x 65535: refused
  EXPECT_EQ(byDefault.at(25, 5), kBlack);  // 1024 x 1024: decoded
  test::Image lowered = frame("--max-bitmap-mb 1");
  ASSERT_EQ(lowered.width, 40);
  EXPECT_EQ(lowered.at(5, 5), kRed);
  EXPECT_EQ(lowered.at(25, 5), kRed);  // 4 MiB is above 1 MiB
  EXPECT_EQ(frame("--max-bitmap-mb 4").at(25, 5), kBlack);
}

TEST_F(BitmapCeilingTest, OptionErrors) {
  for (const char* bad : {"--max-bitmap-mb 0", "--max-bitmap-mb 4096", "--max-bitmap-mb x", "--max-bitmap-mb"}) {
    test::ProgramRun r = test::runLumora(std::string("--headless ") + bad + " " + LUMORA_BINARY_DIR +
                                             "/fixtures/huge_bitmaps.qmv",
                                         dir);
    EXPECT_EQ(r.status, 1) << bad;
  }
}

}  // namespace
}  // namespace lumora
