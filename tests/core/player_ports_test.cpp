// The player's ports: each step of the frame loop goes to the port it
// belongs to, in the loop's order, and an unplugged port falls back to a
// stand-in that does nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/player/player.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

using namespace testbytes;
using testing::PlayerRig;

using Log = std::vector<std::string>;

struct RecordingSound final : SoundPort {
  // Each recording port holds a reference to one shared log, so the order of calls across all four
  // ports can be checked as a single sequence.
  explicit RecordingSound(Log& log) : log(log) {}
  void serviceDevice() override { log.push_back("sound.serviceDevice"); }
  int streamingSoundFramesBehind() override {
    log.push_back("sound.streamingSoundFramesBehind");
    return -1;
  }
  void dispatchSoundCompletions() override { log.push_back("sound.dispatchSoundCompletions"); }
  void stopAll() override { log.push_back("sound.stopAll"); }
  Log& log;
};

struct RecordingRender final : RenderPort {
  explicit RecordingRender(Log& log) : log(log) {}
  void render(DisplayList&, bool all) override { log.push_back(all ? "render.all" : "render"); }
  Log& log;
};

struct RecordingLoading final : LoadingPort {
  explicit RecordingLoading(Log& log) : log(log) {}
  void reportLoadInits() override { log.push_back("loading.reportLoadInits"); }
  void processUrlRequests() override { log.push_back("loading.processUrlRequests"); }
  void startPolicyLoads() override { log.push_back("loading.startPolicyLoads"); }
  void collectGarbageIfDue(int32_t) override { log.push_back("loading.collectGarbageIfDue"); }
  void runDeferredCallbacks() override { log.push_back("loading.runDeferredCallbacks"); }
  void stopAll() override { log.push_back("loading.stopAll"); }
  Log& log;
};

struct RecordingConnections final : ConnectionsPort {
  explicit RecordingConnections(Log& log) : log(log) {}
  bool serviceDevicesAndConnections(int32_t) override {
    log.push_back("connections.serviceDevicesAndConnections");
    // Returning false lets the tick carry on through the rest of the frame loop.
    return false;
  }
  void serviceLocalConnections() override { log.push_back("connections.serviceLocalConnections"); }
  void sendSharedObjectUpdates() override { log.push_back("connections.sendSharedObjectUpdates"); }
  void sendRemoteCalls() override { log.push_back("connections.sendRemoteCalls"); }
  void finishPrintJob() override { log.push_back("connections.finishPrintJob"); }
  void stopAll() override { log.push_back("connections.stopAll"); }
  Log& log;
};

Bytes twoFrames() {
  MovieLayout layout;
  layout.frames = 2;
  // A single shape and two show frames give a movie with a frame 1 to advance to.
  return movie(layout, cat(shapeTag(1), showFrame(), showFrame(), endTag()));
}

struct PortsRig {
  // The log is declared before the ports because members are built in order and each port stores a
  // reference to it. rig comes last, so it is built after them.
  Log log;
  RecordingSound sound{log};
  RecordingRender render{log};
  RecordingLoading loading{log};
  RecordingConnections connections{log};
  PlayerRig rig{twoFrames()};

  // The ports are plugged in only after the rig has already loaded the movie and ended its source
  // in its own constructor.
  PortsRig() {
    rig.player.setSoundPort(&sound);
    rig.player.setRenderPort(&render);
    rig.player.setLoadingPort(&loading);
    rig.player.setConnectionsPort(&connections);
  }
  // Unplugs every port before any member is destroyed, so the player holds no pointer to a
  // recorder during teardown.
  ~PortsRig() {
    rig.player.setSoundPort(nullptr);
    rig.player.setRenderPort(nullptr);
    rig.player.setLoadingPort(nullptr);
    rig.player.setConnectionsPort(nullptr);
  }
};

TEST(PlayerPortsTest, AFrameTickCallsEachPortInTheLoopsOrder) {
  PortsRig p;
  ASSERT_TRUE(p.rig.player.started());
  // The first tick after the start advances a frame at once, so one millisecond is enough.
  p.rig.host.now += 1;
  p.rig.player.tick(true);
  ASSERT_EQ(p.rig.player.framesAdvancedLastTick(), 1);
  const Log expected{
      "sound.serviceDevice",
      "connections.serviceDevicesAndConnections",
      "connections.serviceLocalConnections",
      "sound.streamingSoundFramesBehind",
      "sound.dispatchSoundCompletions",
      "loading.reportLoadInits",
      "connections.sendSharedObjectUpdates",
      "connections.sendRemoteCalls",
      "loading.processUrlRequests",
      "loading.startPolicyLoads",
      "loading.collectGarbageIfDue",
      "loading.runDeferredCallbacks",
      "connections.finishPrintJob",
      "render",
  };
  // Automatic quality may render everything once more at the end.
  Log seen = p.log;
  // The final render of everything is optional, so it is removed before the comparison.
  if (!seen.empty() && seen.back() == "render.all") seen.pop_back();
  EXPECT_EQ(seen, expected);
}

TEST(PlayerPortsTest, ATickBetweenFramesServicesTimersAndSoundOnly) {
  PortsRig p;
  // The first tick advances to frame 1. The second tick comes only one millisecond later, well
  // before the next frame time, so no frame advances.
  p.rig.host.now += 1;
  p.rig.player.tick(true);
  p.log.clear();
  p.rig.host.now += 1;
  p.rig.player.tick(true);
  ASSERT_EQ(p.rig.player.framesAdvancedLastTick(), 0);
  EXPECT_EQ(p.log, (Log{"sound.serviceDevice", "connections.serviceDevicesAndConnections",
                        "connections.serviceLocalConnections", "sound.streamingSoundFramesBehind",
                        "sound.dispatchSoundCompletions"}));
}

TEST(PlayerPortsTest, ClosingStopsConnectionsSoundsAndLoadsThenRendersAll) {
  PortsRig p;
  p.log.clear();
  // Closing stops connections before sounds and loads, and ends with a render of everything.
  p.rig.player.close();
  EXPECT_EQ(p.log, (Log{"connections.stopAll", "sound.stopAll", "loading.stopAll", "render.all"}));
}

TEST(PlayerPortsTest, UnpluggedPortsFallBackToStandIns) {
  PortsRig p;
  p.rig.player.setSoundPort(nullptr);
  p.rig.player.setRenderPort(nullptr);
  p.rig.player.setLoadingPort(nullptr);
  p.rig.player.setConnectionsPort(nullptr);
  p.log.clear();
  p.rig.nextFrame();
  EXPECT_EQ(p.rig.movie().currentFrame, 1);
  // The frame still advances, yet nothing reaches the log, which shows none of the recorders is
  // called anymore.
  EXPECT_TRUE(p.log.empty());
  EXPECT_NE(&p.rig.player.soundPort(), static_cast<SoundPort*>(&p.sound));
  EXPECT_EQ(p.rig.player.soundPort().streamingSoundFramesBehind(), -1);
}

}  // namespace
}  // namespace lumora
