// A movie-clip loader driven by a fixture movie through the player, the
// script engine and local files: the notices reach the loader's listeners
// in their order, for a movie that arrives and one that is missing. The
// class is registered here as the bootstrap movie registers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/player/player.h"
#include "script/vm/common_names.h"
#include "script/vm/function_object.h"
#include "bindings/loading/movie_clip_loader_natives.h"
#include "script/lib/object_natives.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_object.h"
#include "tests/host/local_movie_player.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

void registerMovieClipLoader(ScriptRuntime& rt) {
  ScriptObject* constructor = makeNativeFunction(rt, movieClipLoaderNatives, kMovieClipLoaderNativeClass, 0, true);
  ScriptObject* proto = constructor->get(rt, names::prototype()).asObject();
  const std::pair<const char*, int> methods[] = {{"loadClip", 100}, {"getProgress", 101}, {"unloadClip", 102}};
  for (const auto& [name, number] : methods) {
    ScriptObject* f = makeNativeFunction(rt, movieClipLoaderNatives, kMovieClipLoaderNativeClass, number);
    proto->put(rt, Atom::intern(name).get(), ScriptValue::object(f));
  }
  ScriptObject* broadcast = makeNativeFunction(rt, objectNatives, kObjectNativeClass, 12);
  proto->put(rt, Atom::intern("broadcastMessage").get(), ScriptValue::object(broadcast));
  rt.global()->put(rt, Atom::intern("MovieClipLoader").get(), ScriptValue::object(constructor));
}

std::string playFixture(const fs::path& movie, int frames) {
  test::LocalMoviePlayer run;
  registerMovieClipLoader(run.scripts.runtime());
  run.open(movie);
  for (int i = 0; i < frames; ++i) run.player.tick(false);
  return run.out;
}

// Start, progress and completion arrive with the transfer at the end of
// the tick that processes the request; init after the loaded movie's first
// frame has run, at the end of the next frame's actions.
TEST(MovieClipLoaderTest, NoticesComeInTheirOrder) {
  const fs::path fixtures = fs::path(LUMORA_BINARY_DIR) / "fixtures" / "loading";
  const std::string clipSize = std::to_string(fs::file_size(fixtures / "clip.qmv"));
  const std::string out = playFixture(fixtures / "clip_loader.qmv", 3);
  EXPECT_EQ(out,
            "true\n"
            "true\n"
            "false\n"
            "frame 1\n"
            "start _level0.box \n"
            "progress _level0.box " + clipSize + " " + clipSize + " \n"
            "complete _level0.box \n"
            "error undefined URLNotFound \n"
            "frame 2\n"
            "init _level0.box \n");
}

// Through the program and its bootstrap: a listener added with addListener
// hears completion and then init, once the loaded movie's first frame ran.
TEST(MovieClipLoaderTest, ListenerHearsInitThroughTheBootstrap) {
  const fs::path fixtures = fs::path(LUMORA_BINARY_DIR) / "fixtures" / "loading";
  const fs::path dir = fs::path(::testing::TempDir()) / "clip_loader_listener";
  fs::create_directories(dir);
  test::ProgramRun r =
      test::runLumora("--headless --trace --frames 4 " + (fixtures / "clip_loader_listener.qmv").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "true\n"
            "true\n"
            "frame 1\n"
            "complete _level0.box\n"
            "frame 2\n"
            "init _level0.box\n");
}

}  // namespace
}  // namespace lumora
