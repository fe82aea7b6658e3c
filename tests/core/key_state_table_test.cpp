// The host's key table: down while held, toggled by each new press (not by
// repeats), released all at once when the window loses the keyboard.
#include <gtest/gtest.h>

#include "core/input/key_state_table.h"

namespace lumora {
namespace {

TEST(KeyStateTableTest, PressesToggleAndReleasesClearDown) {
  KeyStateTable keys;
  EXPECT_EQ(keys.state(20), 0);
  keys.press(20);
  EXPECT_EQ(keys.state(20), kKeyStateDown | kKeyStateToggled);
  keys.press(20);  // auto-repeat
  EXPECT_EQ(keys.state(20), kKeyStateDown | kKeyStateToggled);
  keys.release(20);
  EXPECT_EQ(keys.state(20), kKeyStateToggled);
  keys.press(20);
  keys.release(20);
  EXPECT_EQ(keys.state(20), 0);
}

TEST(KeyStateTableTest, ReleaseAllKeepsToggles) {
  KeyStateTable keys;
  keys.press(65);
  keys.press(16);
  keys.setToggled(144, true);
  keys.releaseAll();
  EXPECT_EQ(keys.state(65), kKeyStateToggled);
  EXPECT_EQ(keys.state(16), kKeyStateToggled);
  EXPECT_EQ(keys.state(144), kKeyStateToggled);
  keys.setDown(17, true);
  EXPECT_EQ(keys.state(17), kKeyStateDown);
}

TEST(KeyStateTableTest, NumbersOutsideTheTableAreNeverDown) {
  KeyStateTable keys;
  for (int32_t vk : {-1, 256, 1 << 30}) {
    keys.press(vk);
    keys.setDown(vk, true);
    keys.setToggled(vk, true);
    EXPECT_EQ(keys.state(vk), 0) << vk;
  }
}

}  // namespace
}  // namespace lumora
