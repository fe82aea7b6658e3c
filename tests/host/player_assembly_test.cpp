// The player assembly: every part plugged into its port of the player, the
// front-end's device and settings used, and the teardown in its order (the
// device stopped while the player still plays, then the player closed, then
// the parts unplugged).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/player/player.h"
#include "host/headless/headless_host.h"
#include "host/movie_feed.h"
#include "host/player_assembly.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

// A device that notes what it is asked and whether the player still
// played when it was shut down.
struct RecordingOutput final : AudioOutput {
  // The device keeps references to the player and the log, so both must outlive it; shutdown()
  // reads the one and writes the other.
  explicit RecordingOutput(Player& player, std::vector<std::string>& log) : player(player), log(log) {}
  // Rate and format are ignored; holding the client is all that isOpen() reports, and close()
  // drops it again.
  bool open(uint32_t, int32_t, int32_t, AudioOutputClient* c) override {
    client = c;
    return true;
  }
  void write(int, const uint8_t*, int32_t) override {}
  void close() override { client = nullptr; }
  bool isOpen() const override { return client != nullptr; }
  // Counting the calls lets the test check that the sound pumps its device once per tick.
  void pump() override { pumps++; }
  // The line is chosen by player.started() at the moment of the call, so the log shows whether the
  // device was stopped before or after the player closed.
  void shutdown() override { log.push_back(player.started() ? "shutdown while playing" : "shutdown after close"); }

  Player& player;
  std::vector<std::string>& log;
  AudioOutputClient* client = nullptr;
  int pumps = 0;
};

std::string fixture(const char* name) {
  return test::slurp(std::string(LUMORA_BINARY_DIR) + "/fixtures/host/" + name);
}

// The whole movie goes to level 0 in one call.
void play(Player& player, const std::string& bytes) {
  feedLevel0(player, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Each part is cast to the port's interface before the addresses are compared, because one part
// can serve several ports: the scripts part is both the loading port and the script binding.
TEST(PlayerAssemblyTest, PlugsEachPartIntoItsPort) {
  HeadlessHost host;
  PlayerAssembly assembly(&host);
  Player& player = assembly.player();
  EXPECT_EQ(&player.soundPort(), static_cast<SoundPort*>(&assembly.sound()));
  EXPECT_EQ(&player.renderPort(), static_cast<RenderPort*>(&assembly.renderer()));
  EXPECT_EQ(&player.loadingPort(), static_cast<LoadingPort*>(&assembly.scripts()));
  EXPECT_EQ(&player.scripts(), static_cast<ScriptBinding*>(&assembly.scripts()));
  EXPECT_EQ(&player.textFields(), static_cast<TextFieldService*>(&assembly.textFields()));
  EXPECT_EQ(&player.loader().fetcher(), static_cast<UrlFetcher*>(&assembly.fetcher()));
}

TEST(PlayerAssemblyTest, ShutsTheDeviceDownBeforeThePlayerClosesThenUnplugsTheParts) {
  HeadlessHost host;
  std::vector<std::string> log;
  RecordingOutput* device = nullptr;
  PlayerAssemblySettings settings;
  // The factory is called with the player being built; the raw pointer it keeps lets the test read
  // the pump count after the unique_ptr has moved into the assembly.
  settings.audioOutput = [&](Player& player) {
    auto made = std::make_unique<RecordingOutput>(player, log);
    device = made.get();
    return made;
  };
  PlayerAssembly assembly(&host, std::move(settings));
  Player& player = assembly.player();
  // This confirms that the assembly uses the factory's device and not one of its own.
  ASSERT_EQ(&assembly.audioOutput(), device);
  play(player, fixture("projector.qmv"));
  ASSERT_TRUE(player.started());
  // The sound pumps its device at each tick.
  for (int i = 0; i < 3; ++i) {
    host.advanceClock();
    player.tick(true);
  }
  // Three ticks, each after a clock advance, must give exactly three pumps.
  EXPECT_EQ(device->pumps, 3);
  assembly.shutDown();
  EXPECT_EQ(log, std::vector<std::string>{"shutdown while playing"});
  EXPECT_FALSE(player.started());
  // After shutDown no port still points at the assembly's parts.
  EXPECT_NE(&player.soundPort(), static_cast<SoundPort*>(&assembly.sound()));
  EXPECT_NE(&player.renderPort(), static_cast<RenderPort*>(&assembly.renderer()));
  EXPECT_NE(&player.loadingPort(), static_cast<LoadingPort*>(&assembly.scripts()));
  EXPECT_NE(&player.textFields(), static_cast<TextFieldService*>(&assembly.textFields()));
  EXPECT_NE(&player.loader().fetcher(), static_cast<UrlFetcher*>(&assembly.fetcher()));
  // Once only.
  assembly.shutDown();
  // A second shutDown must not reach the device again, so the log keeps its single entry.
  EXPECT_EQ(log.size(), 1u);
}

TEST(PlayerAssemblyTest, TakesTheFrontEndsSettings) {
  HeadlessHost host;
  std::string traced;
  PlayerAssemblySettings settings;
  settings.view.width = 100;
  settings.view.height = 50;
  // The quality is given as lowercase text and must come out as QualityState::Low.
  settings.quality = "low";
  // The callback gets each trace without a newline and appends one, so a single trace from frame 1
  // gives "projector frame 1\n".
  settings.trace = [&traced](std::string_view text) {
    traced += text;
    traced += "\n";
  };
  PlayerAssembly assembly(&host, std::move(settings));
  Player& player = assembly.player();
  EXPECT_EQ(player.quality().mode(), QualityState::Low);
  play(player, fixture("projector.qmv"));
  ASSERT_TRUE(player.started());
  EXPECT_EQ(traced, "projector frame 1\n");
  ASSERT_NE(assembly.frame(), nullptr);
  EXPECT_EQ(assembly.frame()->width(), 100);
  EXPECT_EQ(assembly.frame()->height(), 50);
  // A zero view size followed by a forced render lets the frame buffer take the movie's own stage
  // size, 200 x 100 here, in place of the 100 x 50 view.
  assembly.setViewSize(0, 0);
  assembly.renderer().render(player.displayList(), true);
  EXPECT_EQ(assembly.frame()->width(), 200);
  EXPECT_EQ(assembly.frame()->height(), 100);
}

TEST(PlayerAssemblyTest, EveryFrontEndTakesTheQualityAndScriptTimeLimit) {
  CommandLine line;
  line.quality = "medium";
  line.scriptTimeoutMs = 250;
  // Whatever front-end parses the command line, assemblySettingsFor must copy the quality and the
  // script time limit into the settings.
  const PlayerAssemblySettings settings = assemblySettingsFor(line);
  EXPECT_EQ(settings.quality, "medium");
  EXPECT_EQ(settings.scriptTimeoutMs, 250);
}

}  // namespace
}  // namespace lumora
