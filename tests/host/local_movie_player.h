#pragma once
// A player with its script engine, inside the test process, on a fixture
// movie read from local files: what its scripts trace, and the player to
// tick and inspect.
#include <filesystem>
#include <string>

#include "bindings/player_scripts.h"
#include "core/player/player.h"
#include "net/local_file_fetcher.h"
#include "resources/bootstrap_movie.h"
#include "tests/host/lumora_program.h"

namespace lumora::test {

struct LocalMoviePlayer {
  Player player;
  PlayerScripts scripts{player};
  LocalFileFetcher fetcher;
  std::string out;  // one line per trace

  LocalMoviePlayer() {
    scripts.setTraceSink([this](std::string_view text) {
      out += text;
      out += '\n';
    });
    player.loader().setFetcher(&fetcher);
  }
  // The built-in classes (MovieClip's methods among them), as the program
  // has them; without this call only the native core exists.
  void withBuiltInClasses() { scripts.setBootstrapStream(bootstrapMovieStream()); }
  // Level 0 takes the whole file; loads from it resolve beside it.
  void open(const std::filesystem::path& movie) {
    player.level0().url = LocalFileFetcher::fileUrl(movie.string());
    const std::string bytes = slurp(movie);
    player.pushData(player.level0(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    player.endOfData(player.level0());
  }
};

}  // namespace lumora::test
