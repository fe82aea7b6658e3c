// Movies loaded into clips leave memory once no clip shows them: a movie
// that loads into one clip over and over keeps what the loader holds flat,
// read from the loader's own counts of movies, buffer bytes and records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/player/player.h"
#include "tests/host/local_movie_player.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

TEST(ClipMovieRelease, AThousandLoadsIntoOneClipStayUnderACeiling) {
  const fs::path fixtures = fs::path(LUMORA_BINARY_DIR) / "fixtures" / "loading";
  const int64_t clipBytes = int64_t(fs::file_size(fixtures / "clip.qmv"));
  test::LocalMoviePlayer run;
  Player& player = run.player;
  MovieLoader& loader = player.loader();
  run.open(fixtures / "reload_clip.qmv");
  const std::string& out = run.out;

  size_t mostMovies = 0, mostRecords = 0;
  int64_t mostBytes = 0;
  // 500 passes of three frames, each pass loading twice.
  for (int tick = 0; tick < 2000 && out.empty(); ++tick) {
    player.tick(false);
    mostMovies = std::max(mostMovies, loader.heldMovies());
    mostBytes = std::max(mostBytes, loader.heldMovieBytes());
    mostRecords = std::max(mostRecords, loader.heldRecords());
  }
  ASSERT_EQ(out, "500\n");
  // At most the movie shown and the one taking its place.
  EXPECT_LE(mostMovies, 2u);
  EXPECT_LE(mostBytes, 2 * (clipBytes + 1));
  EXPECT_LE(mostRecords, 4u);
  // Unloaded at the end of the last pass: nothing is left.
  player.tick(false);
  EXPECT_EQ(loader.heldMovies(), 0u);
  EXPECT_EQ(loader.heldMovieBytes(), 0);
}

// A loaded movie that another movie imports from stays after its clip
// unloads, as long as the importer lives: its sprite still plays.
TEST(ClipMovieRelease, AMovieOthersImportFromStaysWhileTheyLive) {
  test::LocalMoviePlayer run;
  run.withBuiltInClasses();
  run.open(fs::path(LUMORA_BINARY_DIR) / "fixtures" / "loading" / "import_from_clip.qmv");
  for (int tick = 0; tick < 6; ++tick) run.player.tick(false);
  EXPECT_EQ(run.out, "library sprite frame 0\nlibrary sprite frame 1\n");
  EXPECT_EQ(run.player.loader().heldMovies(), 1u);
}

}  // namespace
}  // namespace lumora
