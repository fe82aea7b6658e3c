// Gotos driven through the timeline interface on an assembled fixture,
// checked against the expected display-list dumps.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/stage/display_dump.h"
#include "core/stage/timeline_control.h"
#include "tests/core/player_harness.h"

namespace lumora {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

testbytes::Bytes fixture(const char* name) {
  std::string text = readFile(std::string(LUMORA_BINARY_DIR) + "/fixtures/core/" + name);
  return testbytes::Bytes(text.begin(), text.end());
}

TEST(FixtureGotoTest, LabelsForwardAndBackward) {
  testbytes::Bytes bytes = fixture("labels.qmv");
  ASSERT_FALSE(bytes.empty());
  testing::PlayerRig rig(bytes);
  ASSERT_TRUE(rig.player.started());
  Movie& main = rig.movie();
  Instance* keeper = rig.at(1);
  std::string out;
  int step = 0;
  auto snapshot = [&] { out += dumpDisplayList(rig.player.displayList(), step++); };
  snapshot();                      // frame 0, "Intro"
  rig.nextFrame();
  rig.nextFrame();
  snapshot();                      // played to frame 2
  ASSERT_TRUE(gotoLabel(main, "end"));
  snapshot();                      // forward to 4: depth 2 removed, depth 5 placed
  ASSERT_TRUE(gotoLabel(main, "MIDDLE"));
  snapshot();                      // backward to 2: depth 5 goes, depth 2 returns
  gotoFrame(main, 0);
  snapshot();                      // back to the start
  rig.nextFrame();                 // stopped by the goto: only the sprite moves
  snapshot();
  EXPECT_EQ(rig.at(1), keeper);    // the sprite survived every rebuild
  EXPECT_EQ(out, readFile(std::string(LUMORA_SOURCE_DIR) + "/tests/core/expected/labels_gotos.dump"));
}

}  // namespace
}  // namespace lumora
