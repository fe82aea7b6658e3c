// The frame loop: frame delay and timer interval, when frames advance, the
// order timelines advance and actions run, automatic quality, quitting.
#include "core/player/player.h"

#include <gtest/gtest.h>

#include "base/frame_clock.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

using namespace testbytes;
using testing::PlayerRig;

Bytes simpleMovie(uint16_t rate, uint16_t frames, uint8_t version = 7) {
  MovieLayout layout;
  layout.rate = rate;
  layout.frames = frames;
  layout.version = version;
  Bytes tags = shapeTag(1);
  for (int i = 0; i < frames; ++i) append(tags, showFrame());
  append(tags, endTag());
  return movie(layout, tags);
}

struct RateCase {
  uint16_t rate;
  int32_t frameDelay;
  int32_t timerInterval;
  int ticksPerFrame;  // timer ticks from one frame advance to the next
};

class FrameRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRateTest, DelayIntervalAndAdvance) {
  const RateCase& c = GetParam();
  PlayerRig rig(simpleMovie(c.rate, 100));
  ASSERT_TRUE(rig.player.started());
  EXPECT_EQ(rig.player.frameDelay(), c.frameDelay);
  EXPECT_EQ(rig.host.timerInterval, c.timerInterval);
  // The first tick after the start advances at once; from then on a frame
  // advances on the first tick at or after the next frame time.
  rig.nextFrame();
  EXPECT_EQ(rig.movie().currentFrame, 1);
  int ticks = 0;
  do {
    rig.host.now += c.timerInterval;
    rig.player.tick(true);
    ticks++;
  } while (rig.player.framesAdvancedLastTick() == 0 && ticks < 1000);
  EXPECT_EQ(ticks, c.ticksPerFrame);
  EXPECT_EQ(rig.movie().currentFrame, 2);
}

INSTANTIATE_TEST_SUITE_P(Player, FrameRateTest,
                         ::testing::Values(RateCase{0x0C00, 83, 8, 11},  // 12 fps
                                           RateCase{0x7800, 8, 1, 8},    // 120 fps
                                           RateCase{0x0000, 1, 1, 1}));  // 0 fps

TEST(PlayerTest, LateTickAdvancesOneFrameAndResetsTheFrameTime) {
  PlayerRig rig(simpleMovie(0x0C00, 100));
  rig.nextFrame();
  rig.host.now += 5000;
  rig.player.tick(true);
  EXPECT_EQ(rig.player.framesAdvancedLastTick(), 1);
  EXPECT_EQ(rig.movie().currentFrame, 2);
  EXPECT_EQ(rig.player.nextFrameTime(), rig.host.now + 83);
}

TEST(PlayerTest, ClockComparisonsSurviveTheWrap) {
  const int32_t afterWrap = maskClock(0x80000010u);
  EXPECT_EQ(afterWrap, 0x10);
  EXPECT_TRUE(clockBefore(0x7FFFFFF0, afterWrap));
  EXPECT_FALSE(clockBefore(afterWrap, 0x7FFFFFF0));
  EXPECT_EQ(clockDifference(afterWrap, 0x7FFFFFF0), 32);
  EXPECT_EQ(clockDifference(0x7FFFFFF0, afterWrap), -32);
  EXPECT_EQ(clockDifference(1000, 917), 83);
}

TEST(PlayerTest, NothingHappensBeforeTheStart) {
  MovieLayout layout;
  Bytes bytes = movie(layout, cat(shapeTag(1), showFrame(), endTag()));
  PlayerRig rig(Bytes(bytes.begin(), bytes.begin() + 25), false);  // header, no frame yet
  EXPECT_FALSE(rig.player.started());
  rig.player.tick(true);
  EXPECT_EQ(rig.movie().currentFrame, -1);
  rig.player.pushData(rig.movie(), bytes.data() + 25, bytes.size() - 25);
  EXPECT_TRUE(rig.player.started());
  EXPECT_EQ(rig.movie().currentFrame, 0);
  EXPECT_EQ(rig.host.width, 550);
}

// Newest timeline first; init actions before frame actions; each sprite's
// init actions once per movie.
TEST(PlayerTest, TimelinesNewestFirstAndQueueOrder) {
  MovieLayout layout;
  layout.frames = 2;
  Bytes sprite = spriteTag(2, 2, cat(doAction(20), showFrame(), doAction(21), showFrame(), endTag()));
  Bytes tags = cat(shapeTag(1), sprite, doAction(10), place2({.depth = 1, .id = 2}), showFrame(),
                   doAction(11), initAction(2, 30), showFrame(), endTag());
  PlayerRig rig(movie(layout, tags));
  EXPECT_EQ(rig.scripts.take(), "a10 a20");
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a30 a21 a11");
  rig.nextFrame();  // both loop back to frame 0
  EXPECT_EQ(rig.scripts.take(), "a20 a10");
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a21 a11");
}

TEST(PlayerTest, TimelineMadeThisFrameAdvancesFirstNextFrame) {
  MovieLayout layout;
  layout.frames = 3;
  Bytes older = spriteTag(2, 3, cat(showFrame(), doAction(21), showFrame(), doAction(22),
                                    showFrame(), endTag()));
  Bytes newer = spriteTag(3, 3, cat(showFrame(), doAction(31), showFrame(), doAction(32),
                                    showFrame(), endTag()));
  Bytes tags = cat(older, newer, place2({.depth = 1, .id = 2}), showFrame(),
                   place2({.depth = 2, .id = 3}), showFrame(), showFrame(), endTag());
  PlayerRig rig(movie(layout, tags));
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a21");
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a31 a22");
}

TEST(PlayerTest, CorruptDataQuitsAtTheNextTick) {
  MovieLayout layout;
  layout.frames = 2;
  Bytes bad = {uint8_t(T_SHOW_FRAME << 6 | 0x3F), uint8_t(T_SHOW_FRAME >> 2), 0, 0, 0, 0x80};
  Bytes bytes = movie(layout, cat(showFrame(), bad, endTag()));
  PlayerRig rig(bytes);
  // The whole file arrived at once, so the frame scan had nothing to read;
  // the timeline meets the bad header when it plays frame 1.
  EXPECT_FALSE(rig.player.quitRequested());
  rig.host.now += 8;
  rig.player.tick(true);
  EXPECT_TRUE(rig.player.quitRequested());
  EXPECT_EQ(rig.player.framesAdvancedLastTick(), 0);  // the broken frame is not shown
  rig.host.now += 8;
  rig.player.tick(true);
  EXPECT_TRUE(rig.player.quitDone());
  EXPECT_EQ(rig.host.commands, std::vector<std::string>{"quit"});
  EXPECT_FALSE(rig.player.started());
  EXPECT_FALSE(rig.player.quitReason().empty());
}

TEST(QualityTest, AutomaticQualityFollowsTheWholeRun) {
  QualityState q;
  q.set(QualityState::High, true, false);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(q.measureFrame(100, 83, 1)) << i;
  EXPECT_TRUE(q.measureFrame(100, 83, 1));  // the fifth measured frame
  EXPECT_EQ(q.mode(), QualityState::Low);
  // Ten fast frames are not enough time since the change; the eleventh is.
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(q.measureFrame(0, 83, 1)) << i;
  EXPECT_TRUE(q.measureFrame(0, 83, 1));
  EXPECT_EQ(q.mode(), QualityState::High);
  // More than one frame advanced counts as slow whatever the time.
  QualityState late;
  late.set(QualityState::High, true, false);
  for (int i = 0; i < 5; ++i) late.measureFrame(0, 83, 2);
  EXPECT_EQ(late.mode(), QualityState::Low);
}

TEST(QualityTest, Names) {
  QualityState q;
  struct {
    const char* set;
    const char* read;
    uint8_t mode;
    bool autoQuality;
  } cases[] = {{"low", "LOW", 0, false},         {"MEDIUM", "MEDIUM", 1, false},
               {"AutoHigh", "HIGH", 2, true},    {"AUTOLOW", "LOW", 0, true},
               {"BEST", "BEST", 2, false},       {"AUTOMEDIUM", "MEDIUM", 1, true}};
  for (const auto& c : cases) {
    EXPECT_TRUE(q.setByName(c.set)) << c.set;
    EXPECT_STREQ(q.name(), c.read) << c.set;
    EXPECT_EQ(q.mode(), c.mode) << c.set;
    EXPECT_EQ(q.autoQuality(), c.autoQuality) << c.set;
  }
  EXPECT_FALSE(q.setByName("ULTRA"));
  q.setFromMenu(0);
  EXPECT_FALSE(q.autoQuality());
}

struct CountingCall : IntervalCall {
  int* calls;
  bool* alive;
  CountingCall(int* c, bool* a) : calls(c), alive(a) {}
  bool ownerAlive() const override { return *alive; }
  void call() override { ++*calls; }
};

TEST(IntervalTimersTest, BetweenFramesOnlyShortIntervals) {
  IntervalTimers timers;
  int fastCalls = 0, slowCalls = 0;
  bool alive = true;
  timers.add(50, 0, std::make_unique<CountingCall>(&fastCalls, &alive));
  int32_t slow = timers.add(100, 0, std::make_unique<CountingCall>(&slowCalls, &alive));
  int32_t clockNow = 0;
  auto clock = [&] { return clockNow; };
  clockNow = 40;
  timers.service(IntervalTimers::Mode::BetweenFrames, 40, 83, nullptr, clock);
  EXPECT_EQ(fastCalls, 0);
  clockNow = 120;
  timers.service(IntervalTimers::Mode::BetweenFrames, 120, 83, nullptr, clock);
  EXPECT_EQ(fastCalls, 1);
  EXPECT_EQ(slowCalls, 0);  // longer than a frame: only on frame ticks
  timers.service(IntervalTimers::Mode::Frame, 120, 83, nullptr, clock);
  EXPECT_EQ(slowCalls, 1);
  EXPECT_EQ(timers.find(slow)->lastFired, 120);
  alive = false;
  timers.service(IntervalTimers::Mode::Frame, 500, 83, nullptr, clock);
  EXPECT_EQ(fastCalls, 1);
  timers.removeCleared();
  EXPECT_EQ(timers.size(), 0u);
}

}  // namespace
}  // namespace lumora
