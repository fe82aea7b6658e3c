// Movies that load further movies from local files: into a level, into a
// clip, as import sources, and the bad cases that must neither crash nor
// hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

fs::path loadingFixtures() { return fs::path(LUMORA_BINARY_DIR) / "fixtures" / "loading"; }

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-loading-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LoadingTest, LoadsIntoALevelAndAClipAndImportsCharacters) {
  ProgramRun r = test::runLumora(
      "--headless --trace --dump --frames 3 " + (loadingFixtures() / "host.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The import resolved before the first frame: the library's square, and
  // its initialisation actions ran once.
  EXPECT_NE(r.out.find("depth=2 id=7 kind=shape name=imported"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("library init"), 0u);
  EXPECT_EQ(r.out.find("library init", 1), std::string::npos);
  // The clip became the loaded movie with its name, depth, position and
  // clip actions; its load handler runs again for the new movie.
  EXPECT_NE(r.out.find("depth=1 id=65533 kind=loaded_movie name=box matrix=[1 0 0 1 400 400]"),
            std::string::npos);
  EXPECT_NE(r.out.find("    depth=1 id=1 kind=shape name=blue"), std::string::npos);
  size_t first = r.out.find("box load");
  EXPECT_NE(r.out.find("box load", first + 1), std::string::npos);
  // Level 1 plays from the next frame; the missing movie makes no level 2.
  EXPECT_NE(r.out.find("level 1 frame=0"), std::string::npos);
  EXPECT_NE(r.out.find("level1 frame"), std::string::npos);
  EXPECT_EQ(r.out.find("level 2"), std::string::npos);
}

TEST_F(LoadingTest, TruncatedAndMissingMoviesEndWithWhatArrived) {
  fs::copy_file(loadingFixtures() / "host.qmv", dir / "host.qmv");
  // Level 1's movie cut inside its first tag; no library and no clip movie.
  std::string level1 = test::slurp(loadingFixtures() / "level1.qmv");
  std::ofstream(dir / "level1.qmv", std::ios::binary).write(level1.data(), 30);
  ProgramRun r = test::runLumora("--headless --trace --dump --frames 3 " + (dir / "host.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("level1 frame"), std::string::npos);
  // A source that failed defines nothing and the importer plays on; the
  // level loaded with a cut movie shows nothing.
  EXPECT_EQ(r.out.find("name=imported"), std::string::npos);
  EXPECT_EQ(r.out.find("name=green"), std::string::npos);
}

TEST_F(LoadingTest, AMovieImportingFromItselfPlaysOn) {
  ProgramRun r = test::runLumora(
      "--headless --trace --frames 2 " + (loadingFixtures() / "self_import.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "played on\n");
}

}  // namespace
}  // namespace lumora
