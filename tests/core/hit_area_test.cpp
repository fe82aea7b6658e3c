// A clip acting as a button is hit through its hit area clip when it has
// one, and through its own content again once that clip is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/stage/hit_testing.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

testbytes::Bytes fixtureBytes(const char* name) {
  std::ifstream in(std::filesystem::path(LUMORA_BINARY_DIR) / "fixtures" / "core" / name, std::ios::binary);
  return testbytes::Bytes(std::istreambuf_iterator<char>(in), {});
}

Point px(int32_t x, int32_t y) { return {x * 20, y * 20}; }

TEST(HitAreaTest, TheHitAreaStandsForTheClipsContent) {
  testing::PlayerRig rig(fixtureBytes("sprite_hits.qmv"));
  Instance* clip = rig.at(2);
  Instance* area = rig.at(3);
  ASSERT_TRUE(clip && area);
  EXPECT_EQ(hitTest(rig.player, px(105, 15)), clip);
  EXPECT_EQ(hitTest(rig.player, px(155, 65)), nullptr);
  rig.player.displayList().setHitArea(*clip, area);
  EXPECT_EQ(hitTest(rig.player, px(105, 15)), nullptr);
  EXPECT_EQ(hitTest(rig.player, px(155, 65)), clip);
  rig.player.displayList().remove(*rig.level(), 3);
  rig.player.displayList().sweepRemovals();
  EXPECT_EQ(rig.player.displayList().hitArea(*clip), nullptr);
  EXPECT_EQ(hitTest(rig.player, px(105, 15)), clip);
}

// The pan drag of a zoomed view: a press where no button is tracked moves
// the zoomed part against the pointer, kept inside the movie, with the pan
// hand as cursor; the release ends it.
TEST(PanDragTest, APressOutsideButtonsPansTheZoomedView) {
  testing::PlayerRig rig(fixtureBytes("sprite_hits.qmv"));
  Player& player = rig.player;
  // The top-left quarter; without a window the view shows it at its own
  // size, one view pixel a movie pixel.
  Rect half{0, 2000, 0, 1000};
  player.setZoomView(&half);
  ASSERT_NE(player.zoomView(), nullptr);
  player.mouseMove(150, 80);
  EXPECT_EQ(player.input().cursor(), CursorKind::PanHand);
  player.mouseDown(150, 80);
  EXPECT_TRUE(player.input().panning());
  player.mouseMove(130, 70);  // the movie follows left and up: the view moves right and down
  EXPECT_EQ(*player.zoomView(), (Rect{400, 2400, 200, 1200}));
  player.mouseMove(400, 400);  // far the other way: held at the movie's corner
  EXPECT_EQ(*player.zoomView(), (Rect{0, 2000, 0, 1000}));
  player.mouseUp(400, 400);
  EXPECT_FALSE(player.input().panning());
  player.mouseMove(100, 100);
  EXPECT_EQ(*player.zoomView(), (Rect{0, 2000, 0, 1000}));
  // A view of the whole movie is no zoom; a press then pans nothing.
  Rect all{0, 4000, 0, 2000};
  player.setZoomView(&all);
  EXPECT_EQ(player.zoomView(), nullptr);
  player.mouseDown(150, 80);
  EXPECT_FALSE(player.input().panning());
}

}  // namespace
}  // namespace lumora
