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
  // The built loading fixtures and the test photo, side by side in `dir`.
  void copyFixtures() {
    for (const auto& entry : fs::directory_iterator(loadingFixtures())) {
      if (entry.path().extension() == ".qmv") fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    fs::copy_file(fs::path(LUMORA_SOURCE_DIR) / "tests" / "fixtures" / "photo.jpg", dir / "photo.jpg");
  }
  fs::path dir;
};

// Lines of the dump of frame `n` (up to the next frame's dump).
std::string frameDump(const std::string& out, int n) {
  size_t start = out.find("frame " + std::to_string(n) + "\n");
  if (start == std::string::npos) return "";
  size_t end = out.find("frame " + std::to_string(n + 1) + "\n", start);
  return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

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

// A sprite attached from the library of another movie plays its own
// timeline, frame 0's actions first, as a sprite the movie exports does.
TEST_F(LoadingTest, AttachedSpritesRunTheirFramesWhetherExportedOrImported) {
  ProgramRun r = test::runLumora("--headless --trace --frames 3 " + (loadingFixtures() / "attach_import.qmv").string(),
                                 dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "own sprite frame 0\nlibrary sprite frame 0\nlibrary sprite frame 1\nown sprite frame 1\n");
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

// Sources that are no movie or end short still release the importer, and
// its actions run in their order.
TEST_F(LoadingTest, BrokenImportSourcesNeverKeepTheImporterWaiting) {
  copyFixtures();
  std::ofstream(dir / "not_a_movie.txt") << "hello";
  std::string library = test::slurp(dir / "library.qmv");
  std::ofstream(dir / "cut.qmv", std::ios::binary).write(library.data(), std::streamsize(library.size() / 2));
  ProgramRun r = test::runLumora("--headless --trace --dump --frames 2 " + (dir / "import_broken.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("before the imports\nplayed on\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("kind=shape"), std::string::npos);
}

// A variables load reaches an existing clip (its data event runs) and makes
// the level it names; a missing file reaches nothing.
TEST_F(LoadingTest, VariablesReachTheirClipOrANewLevel) {
  copyFixtures();
  std::ofstream(dir / "vars.txt") << "a=1&b=2";
  ProgramRun r = test::runLumora("--headless --trace --dump --frames 3 " + (dir / "variables.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(frameDump(r.out, 1).find("level 4 frame=-1"), std::string::npos) << r.out;
  size_t first = r.out.find("box data");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(r.out.find("box data", first + 1), std::string::npos);
}

// Variables into a clip, LoadVars and XML objects read files beside the
// movie; a missing file ends the load as failed.
TEST_F(LoadingTest, VariablesAndXmlArriveFromFiles) {
  copyFixtures();
  std::ofstream(dir / "vars.txt") << "a=1&b=two+words";
  std::ofstream(dir / "doc.xml") << "<r>\n  <item/>\n</r>";
  ProgramRun r = test::runLumora("--headless --trace --frames 3 " + (dir / "data.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "vars true two words\nxml true item 0\nmissing false\nbox a=1\n");
}

TEST_F(LoadingTest, StyleSheetsLoadTheirCss) {
  copyFixtures();
  std::ofstream(dir / "styles.css") << "p { font-size: 18px; }\n";
  ProgramRun r = test::runLumora("--headless --trace --frames 3 " + (dir / "style_sheet.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "css true 18px\nmissing false\n");
}

TEST_F(LoadingTest, AsfunctionUrlsCallAFunctionWithOneArgument) {
  ProgramRun r = test::runLumora("--headless --trace --frames 2 " + (loadingFixtures() / "asfunction.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "hello world\nhello a, b\n");
}

// An image opened as the movie plays at its pixel size, as in a clip.
TEST_F(LoadingTest, AJpegOpenedAsTheMovieShowsAtItsSize) {
  const fs::path photo = fs::path(LUMORA_SOURCE_DIR) / "tests" / "fixtures" / "photo.jpg";
  ProgramRun r = test::runLumora("--headless --frames 1 --png " + (dir / "png").string() + " " + photo.string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  test::Image image;
  ASSERT_TRUE(test::readPng(dir / "png" / "frame-00000.png", image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  EXPECT_NE(image.at(8, 8), 0xFFFFFFFFu);
}

// A clip's movie unloaded, a movie that never arrived and a JPEG image: the
// clip keeps its name, depth and position as an empty placeholder (0xFFFC)
// or as the movie made around the image, with the image's shape inside.
TEST_F(LoadingTest, UnloadedAndMissingMoviesLeaveAPlaceholderAndImagesShow) {
  copyFixtures();
  ProgramRun r = test::runLumora("--headless --trace --dump --frames 5 " + (dir / "unload.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string loaded = frameDump(r.out, 2);
  EXPECT_NE(loaded.find("depth=1 id=65533 kind=loaded_movie name=box matrix=[1 0 0 1 400 400]"), std::string::npos)
      << loaded;
  EXPECT_NE(loaded.find("    depth=1 id=1 kind=shape name=blue"), std::string::npos);
  EXPECT_NE(loaded.find("depth=2 id=65532 kind=sprite name=gone matrix=[1 0 0 1 1200 400]"), std::string::npos);
  const std::string last = frameDump(r.out, 4);
  EXPECT_NE(last.find("  depth=1 id=65532 kind=sprite name=box matrix=[1 0 0 1 400 400]"), std::string::npos) << last;
  EXPECT_EQ(last.find("name=blue"), std::string::npos);
  EXPECT_NE(last.find("depth=3 id=65533 kind=loaded_movie name=photo matrix=[1 0 0 1 2000 400]"), std::string::npos);
  EXPECT_NE(last.find("    depth=1 id=2 kind=shape"), std::string::npos);
  EXPECT_NE(last.find("level 3 frame=0"), std::string::npos);
  // Each instance that gave way ran its unload handler; the placeholder
  // itself never had a frame, so only the original and the loaded movie
  // ran their load handlers.
  size_t loads = 0, unloads = 0;
  for (size_t at = r.out.find("box load"); at != std::string::npos; at = r.out.find("box load", at + 1)) ++loads;
  for (size_t at = r.out.find("box unload"); at != std::string::npos; at = r.out.find("box unload", at + 1)) ++unloads;
  EXPECT_EQ(loads, 2u) << r.out;
  EXPECT_EQ(unloads, 3u) << r.out;
}

}  // namespace
}  // namespace lumora
