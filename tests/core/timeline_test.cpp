// Timelines driven through their interface: looping, stopping, gotos with
// the rebuild, labels, and the clip events a timeline raises.
#include "core/stage/timeline_control.h"

#include <gtest/gtest.h>

#include "core/stage/clip_events.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

using namespace testbytes;
using testing::PlayerRig;

// Clip actions of a version-6 movie: one record per (event, marker).
Bytes clipActions(std::initializer_list<std::pair<uint32_t, uint8_t>> records) {
  Bytes b;
  u16(b, 0);
  uint32_t all = 0;
  for (auto [event, marker] : records) all |= event;
  u32(b, all);
  for (auto [event, marker] : records) {
    u32(b, event);
    u32(b, 2);
    b.push_back(marker);
    b.push_back(0);
  }
  u32(b, 0);
  return b;
}

// Main timeline of `frames` frames: frame i runs doAction(100 + i) and the
// extra tags given for it.
Bytes framesWithActions(int frames, const std::vector<Bytes>& extra = {}) {
  Bytes tags;
  for (int i = 0; i < frames; ++i) {
    if (size_t(i) < extra.size()) append(tags, extra[size_t(i)]);
    append(tags, doAction(uint8_t(100 + i)));
    append(tags, showFrame());
  }
  append(tags, endTag());
  return tags;
}

MovieLayout layout(uint16_t frames, uint8_t version = 7) {
  MovieLayout s;
  s.frames = frames;
  s.version = version;
  return s;
}

TEST(TimelineTest, ThreeFrameSpriteLoopsThroughTheRebuild) {
  Bytes sprite = spriteTag(2, 3, cat(place2({.depth = 1, .id = 1}), showFrame(), showFrame(),
                                     showFrame(), endTag()));
  PlayerRig rig(movie(layout(1), cat(shapeTag(1), sprite, place2({.depth = 1, .id = 2}),
                                   showFrame(), endTag())));
  Instance* clip = rig.at(1);
  ASSERT_NE(clip, nullptr);
  Instance* shape = rig.at(1, clip);
  std::vector<int32_t> frames{clip->timeline->currentFrame};
  for (int i = 0; i < 5; ++i) {
    rig.nextFrame();
    frames.push_back(clip->timeline->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(rig.at(1, clip), shape);  // the unchanged shape survived the rebuilds
  EXPECT_EQ(rig.at(1), clip);         // the one-frame main timeline stopped at frame 0
  EXPECT_FALSE(rig.movie().playing);
}

TEST(TimelineTest, GotoForwardRunsOnlyTheTargetFramesActions) {
  PlayerRig rig(movie(layout(6), framesWithActions(6)));
  rig.scripts.take();
  rig.nextFrame();
  rig.nextFrame();
  rig.scripts.take();
  gotoFrame(rig.movie(), 5);
  rig.player.runActions();
  EXPECT_EQ(rig.scripts.take(), "a105");
  EXPECT_FALSE(rig.movie().playing);
  gotoFrame(rig.movie(), 1);
  rig.player.runActions();
  EXPECT_EQ(rig.scripts.take(), "a101");
  // A goto to the current frame runs nothing.
  gotoFrame(rig.movie(), 1);
  rig.player.runActions();
  EXPECT_EQ(rig.scripts.take(), "");
}

TEST(TimelineTest, BackwardGotoKeepsPersistentSpritesAndRemovesLaterOnes) {
  Bytes sprite = spriteTag(2, 1, cat(showFrame(), endTag()));
  std::vector<Bytes> extra{cat(place2({.depth = 1, .id = 2})), {}, {},
                           cat(place2({.depth = 5, .id = 1}))};
  PlayerRig rig(movie(layout(5), cat(shapeTag(1), sprite, framesWithActions(5, extra))));
  Instance* clip = rig.at(1);
  for (int i = 0; i < 4; ++i) rig.nextFrame();
  EXPECT_EQ(rig.movie().currentFrame, 4);
  ASSERT_NE(rig.at(5), nullptr);
  // A script-made clip at script depth 0.
  PlaceRecord scripted;
  scripted.flags = kPlaceHasCharacter | kPlaceHasMatrix;
  scripted.character = rig.movie().dictionary.find(2);
  scripted.depth = kScriptDepthOffset;
  scripted.ratio = kScriptPlacedRatio;
  scripted.version = 7;
  Instance* made = rig.player.displayList().place(*rig.level(), scripted);
  ASSERT_NE(made, nullptr);

  gotoFrame(rig.movie(), 1);
  EXPECT_EQ(rig.movie().currentFrame, 1);
  EXPECT_EQ(rig.at(1), clip);
  EXPECT_EQ(rig.at(5), nullptr);
  EXPECT_EQ(rig.at(kScriptDepthOffset), made);
}

TEST(TimelineTest, LabelsAreFoundIgnoringAsciiCase) {
  std::vector<Bytes> extra{label("intro"), {}, label("Main"), label("end")};
  PlayerRig rig(movie(layout(4), framesWithActions(4, extra)));
  EXPECT_EQ(findLabel(rig.movie(), "MAIN", 0), 2);
  EXPECT_EQ(findLabel(rig.movie(), "intro", 0), 0);
  EXPECT_EQ(findLabel(rig.movie(), "intro", 1), -1);
  EXPECT_EQ(findLabel(rig.movie(), "missing", 0), -1);
  rig.scripts.take();
  EXPECT_TRUE(gotoLabel(rig.movie(), "End"));
  EXPECT_EQ(rig.movie().currentFrame, 3);
  EXPECT_FALSE(gotoLabel(rig.movie(), "nowhere"));
  EXPECT_EQ(rig.movie().currentFrame, 3);
}

TEST(TimelineTest, StopPlayAndRewind) {
  PlayerRig rig(movie(layout(3), framesWithActions(3)));
  stop(rig.movie());
  rig.nextFrame();
  EXPECT_EQ(rig.movie().currentFrame, 0);
  play(rig.movie(), true);
  rig.nextFrame();
  rig.nextFrame();
  EXPECT_EQ(rig.movie().currentFrame, 2);
  // Without loop the timeline stops at its end; play with rewind restarts it.
  rig.movie().loop = false;
  rig.nextFrame();
  EXPECT_EQ(rig.movie().currentFrame, 2);
  EXPECT_FALSE(rig.movie().playing);
  play(rig.movie(), true);
  EXPECT_EQ(rig.movie().currentFrame, 0);
  EXPECT_TRUE(rig.movie().playing);
}

TEST(TimelineTest, CallFrameRunsActionsWithoutMovingThePlayHead) {
  PlayerRig rig(movie(layout(3), framesWithActions(3)));
  rig.scripts.take();
  callFrame(rig.movie(), 2);
  EXPECT_EQ(rig.scripts.take(), "a102");
  EXPECT_EQ(rig.movie().currentFrame, 0);
  callFrame(rig.movie(), 9);
  EXPECT_EQ(rig.scripts.take(), "");
}

TEST(TimelineTest, ClipEventsAtPlacementAndEnterFrameEvenWhenStopped) {
  Bytes sprite = spriteTag(2, 1, cat(showFrame(), endTag()));
  Bytes events = clipActions({{kClipEventInitialize, 1}, {kClipEventLoad, 2},
                              {kClipEventEnterFrame, 3}});
  PlayerRig rig(movie(layout(1), cat(sprite, place2({.depth = 1, .id = 2, .clipActions = events}),
                                   showFrame(), endTag())));
  // initialize goes to the init queue; load and the version-6 onLoad call to
  // the frame queue.
  EXPECT_EQ(rig.scripts.take(), "a1 a2 h0");
  Timeline& clip = *rig.at(1)->timeline;
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a3");
  EXPECT_FALSE(clip.playing);  // one frame: it stopped at its end
  // A second enterFrame within the same frame is ignored, and so is a
  // second load; a stopped clip still gets enterFrame every frame.
  EXPECT_FALSE(dispatchEvent(clip, kClipEventEnterFrame));
  EXPECT_TRUE(dispatchEvent(clip, kClipEventLoad));
  EXPECT_FALSE(dispatchEvent(clip, kClipEventLoad));
  rig.player.runActions();
  rig.scripts.take();
  rig.nextFrame();
  EXPECT_EQ(rig.scripts.take(), "a3");
}

TEST(TimelineTest, UnloadHandlerRunsWhileTheClipWaitsAtANegativeDepth) {
  Bytes sprite = spriteTag(2, 1, cat(showFrame(), endTag()));
  Bytes events = clipActions({{kClipEventUnload, 9}});
  PlayerRig rig(movie(layout(2), cat(sprite, place2({.depth = 3, .id = 2, .clipActions = events}),
                                   showFrame(), remove2(3), showFrame(), endTag())));
  rig.scripts.take();
  struct Probe : testing::RecordingScripts {
    PlayerRig* rig;
    bool sawNegativeDepth = false;
    void run(const ActionEntry& entry) override {
      sawNegativeDepth |= rig->at(-4) != nullptr;
      RecordingScripts::run(entry);
    }
  } probe;
  probe.rig = &rig;
  rig.player.setScriptBinding(&probe);
  rig.nextFrame();
  EXPECT_EQ(probe.take(), "a9");
  EXPECT_TRUE(probe.sawNegativeDepth);
  EXPECT_EQ(rig.at(-4), nullptr);  // swept once the handler ran
  rig.player.setScriptBinding(&rig.scripts);
}

TEST(TimelineTest, VersionFiveDropsHandlerCallsAndUsesNarrowEventFlags) {
  Bytes narrow;
  u16(narrow, 0);
  u16(narrow, kClipEventLoad);
  u16(narrow, kClipEventLoad);
  u32(narrow, 2);
  narrow.push_back(7);
  narrow.push_back(0);
  u16(narrow, 0);
  Bytes sprite = spriteTag(2, 1, cat(showFrame(), endTag()));
  PlayerRig rig(movie(layout(1, 5), cat(sprite, place2({.depth = 1, .id = 2, .clipActions = narrow}),
                                      showFrame(), endTag())));
  EXPECT_EQ(rig.scripts.take(), "a7");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

using namespace testbytes;

// T_FREE_CHARACTER takes the id out of the dictionary; instances placed
// from it keep a valid record, and the id can be defined anew.
TEST(TimelineTest, FreedCharacterLeavesPlacedInstancesIntact) {
  Bytes freeShape = tag(T_FREE_CHARACTER, idBody(1));
  Bytes freeRoot = tag(T_FREE_CHARACTER, idBody(0xFFFE));
  MovieLayout s;
  s.frames = 3;
  testing::PlayerRig rig(movie(s, cat(shapeTag(1), place2({.depth = 1, .id = 1}), showFrame(),
                                      freeShape, freeRoot, showFrame(), shapeTag(1),
                                      place2({.depth = 2, .id = 1}), showFrame(), endTag())));
  Instance* first = rig.at(1);
  rig.nextFrame();
  EXPECT_EQ(rig.movie().dictionary.findOwn(1), nullptr);
  EXPECT_EQ(first->character->id, 1);
  EXPECT_NE(rig.dump().find("depth=1 id=1 kind=shape"), std::string::npos);
  rig.nextFrame();
  ASSERT_NE(rig.at(2), nullptr);
  EXPECT_NE(rig.at(2)->character, first->character);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

using namespace testbytes;

// A sprite that places itself would nest for ever, each copy showing its
// first frame at once; the nesting limit ends the chain.
TEST(TimelineTest, SelfPlacingSpriteStopsAtTheNestingLimit) {
  Bytes sprite = spriteTag(2, 1, cat(place2({.depth = 1, .id = 2}), showFrame(), endTag()));
  testing::PlayerRig rig(movie(MovieLayout{}, cat(sprite, place2({.depth = 1, .id = 2}),
                                               showFrame(), endTag())));
  int chain = 0;
  for (Instance* i = rig.at(1); i; i = i->firstChild) chain++;
  EXPECT_EQ(chain, DisplayList::kDefaultMaxNesting - 1);
  rig.nextFrame();
  rig.nextFrame();
  EXPECT_FALSE(rig.player.quitRequested());
}

}  // namespace
}  // namespace lumora
