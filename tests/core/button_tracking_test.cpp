// Button tracking through the player's input calls: which actions each
// transition queues, disabled buttons, key conditions, dragging and the
// cursor. The fixture movies are the ones the end-to-end tests drive.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/input/button_tracking.h"
#include "core/input/key_event.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

testbytes::Bytes fixture(const std::string& path) {
  std::ifstream in(std::string(LUMORA_BINARY_DIR) + "/fixtures/" + path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  return testbytes::Bytes(text.begin(), text.end());
}

// An object whose enabled setting the test chooses.
struct SwitchableObject : InstanceObject {
  bool on = true;
  bool enabled() const override { return on; }
};

// Records the first string each action list pushes ("?" for none).
struct PushRecorder : testing::RecordingScripts {
  InstanceObject* createInstanceObject(Instance&) override { return new SwitchableObject; }
  void run(const ActionEntry& entry) override {
    const uint8_t* a = entry.actions;
    if (a && entry.length > 4 && a[0] == 0x96 && a[3] == 0) {
      ran.push_back(reinterpret_cast<const char*>(a + 4));
    } else {
      ran.push_back("?");
    }
  }
};

struct ButtonRig {
  testing::TestHost host;
  PushRecorder scripts;
  Player player{&host};

  explicit ButtonRig(const std::string& movie) {
    player.setScriptBinding(&scripts);
    testbytes::Bytes bytes = fixture(movie);
    player.pushData(player.level0(), bytes.data(), bytes.size());
    player.endOfData(player.level0());
    scripts.take();  // what the first frame ran
  }
  Instance* named(const std::string& name) {
    for (Instance* i = player.level0().root->firstChild; i; i = i->next) {
      if (i->name == name) return i;
    }
    return nullptr;
  }
};

TEST(ButtonTrackingTest, EachTransitionQueuesTheConditionsWithItsBit) {
  ButtonRig rig("core/button_states.qmv");
  ASSERT_TRUE(rig.player.started());
  rig.player.mouseMove(100, 50);
  rig.player.mouseDown(100, 50);
  rig.player.mouseMove(150, 95);  // outside the bounds, which stand in for the shape here
  rig.player.mouseMove(100, 50);
  rig.player.mouseUp(100, 50);
  rig.player.mouseMove(5, 5);
  // rollOver, press, dragOut, dragOver (no condition), release, rollOut (none).
  EXPECT_EQ(rig.scripts.take(), "rollOver press dragOut release");
  rig.player.mouseMove(100, 50);
  rig.player.mouseDown(100, 50);
  rig.player.mouseMove(5, 5);
  rig.player.mouseUp(5, 5);
  EXPECT_EQ(rig.scripts.take(), "rollOver press dragOut releaseOutside");
}

TEST(ButtonTrackingTest, FirstFormRunsItsActionsOnReleaseOnly) {
  ButtonRig rig("buttons.qmv");
  ASSERT_TRUE(rig.player.started());
  rig.player.mouseMove(20, 20);
  rig.player.mouseDown(20, 20);
  EXPECT_EQ(rig.scripts.take(), "");
  rig.player.mouseUp(20, 20);
  EXPECT_EQ(rig.scripts.take(), "pressed");
  // Its over record comes with the T_BUTTON_CXFORM entry of the second record.
  Instance* plain = rig.named("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->buttonState, 2);
  ASSERT_NE(plain->firstChild, nullptr);
  EXPECT_EQ(plain->firstChild->depth, 2 + 1);
  EXPECT_EQ(plain->firstChild->colorTransform.redAdd, 40);
}

TEST(ButtonTrackingTest, DisabledButtonRunsNothingAndStaysUp) {
  ButtonRig rig("core/button_states.qmv");
  Instance* round = rig.named("round");
  ASSERT_NE(round, nullptr);
  static_cast<SwitchableObject*>(round->object)->on = false;
  rig.player.mouseMove(100, 50);
  rig.player.mouseDown(100, 50);
  rig.player.mouseUp(100, 50);
  EXPECT_EQ(rig.scripts.take(), "");
  EXPECT_EQ(round->buttonState, 1);
  EXPECT_EQ(rig.player.displayList().trackedButton(), nullptr);
  EXPECT_EQ(rig.player.input().cursor(), CursorKind::Arrow);
}

TEST(ButtonTrackingTest, KeyConditionRunsWithoutFocusBeforeNavigation) {
  ButtonRig rig("core/button_states.qmv");
  KeyEvent enter = keyEventForVirtualKey(13, 0, false, {}, true);
  rig.player.keyDown(enter);
  rig.player.keyChar(enter);
  EXPECT_EQ(rig.scripts.take(), "enter");
  EXPECT_EQ(rig.player.input().focus(), nullptr);
}

TEST(ButtonTrackingTest, HandCursorOverAnEnabledButton) {
  ButtonRig rig("core/button_states.qmv");
  rig.player.mouseMove(100, 50);
  EXPECT_EQ(rig.player.input().cursor(), CursorKind::Hand);
  rig.player.mouseMove(60, 95);
  EXPECT_EQ(rig.player.input().cursor(), CursorKind::Arrow);
  rig.player.input().setPointerHidden(true);
  EXPECT_EQ(rig.player.input().cursor(), CursorKind::Hidden);
  rig.player.mouseMove(100, 50);
  EXPECT_EQ(rig.player.input().cursor(), CursorKind::Hidden);
}

TEST(ButtonTrackingTest, RemovingTheTrackedButtonClearsTracking) {
  ButtonRig rig("core/button_states.qmv");
  rig.player.mouseMove(100, 50);
  Instance* round = rig.named("round");
  ASSERT_EQ(rig.player.displayList().trackedButton(), round);
  rig.player.displayList().remove(*rig.player.level0().root, round->depth);
  EXPECT_EQ(rig.player.displayList().trackedButton(), nullptr);
  rig.player.mouseMove(101, 50);  // nothing tracked, nothing under the pointer
  EXPECT_EQ(rig.scripts.take(), "rollOver");
}

TEST(ButtonTrackingTest, DragFollowsThePointerInsideItsBounds) {
  ButtonRig rig("core/button_states.qmv");
  Instance* clip = rig.named("clip");
  ASSERT_NE(clip, nullptr);  // registration point at (25, 25) pixels
  PlayerInput& input = rig.player.input();
  rig.player.mouseMove(30, 30);
  // Locked to the center, clamped to 0..60 x 0..40 pixels of the parent.
  input.startDrag(*clip, true, true, Rect{0, 1200, 0, 800});
  rig.player.mouseMove(50, 35);
  EXPECT_EQ(clip->matrix.tx, 1000);
  EXPECT_EQ(clip->matrix.ty, 700);
  rig.player.mouseMove(150, 90);
  EXPECT_EQ(clip->matrix.tx, 1200);
  EXPECT_EQ(clip->matrix.ty, 800);
  EXPECT_TRUE(clip->scriptTransformed);
  // Unlocked, the clip keeps its offset from the pointer.
  input.stopDrag();
  rig.player.mouseMove(40, 30);
  input.startDrag(*clip, false, false, Rect{});
  rig.player.mouseMove(45, 20);
  EXPECT_EQ(clip->matrix.tx, 1200 + 100);
  EXPECT_EQ(clip->matrix.ty, 800 - 200);
  input.stopDrag();
  rig.player.mouseMove(10, 10);
  EXPECT_EQ(clip->matrix.tx, 1300);
}

}  // namespace
}  // namespace lumora
