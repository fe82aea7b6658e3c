#pragma once
// The host's own record of the keyboard, by Windows virtual-key number:
// which keys are down now and the toggle bit of each, which flips on every
// press (so Caps Lock reads toggled while it is on). Hosts feed it from
// their key events and answer HostOperations::keyState from it; a lost
// window focus releases every key, as the keys go up unseen.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lumora {

// The bits of a key state, as the platform's key query reports them.
constexpr uint8_t kKeyStateDown = 0x80;
constexpr uint8_t kKeyStateToggled = 0x01;

class KeyStateTable {
 public:
  static constexpr int32_t kKeys = 256;

  // A key went down; a repeat of a key already down does not toggle.
  void press(int32_t virtualKey);
  void release(int32_t virtualKey);
  // Sets a key's toggle bit outright (a host that learns lock states from
  // modifier masks rather than from presses).
  void setToggled(int32_t virtualKey, bool on);
  // Sets a modifier's down bit outright, without toggling.
  void setDown(int32_t virtualKey, bool down);
  void releaseAll();

  // kKeyStateDown and kKeyStateToggled; 0 for a number outside the table.
  uint8_t state(int32_t virtualKey) const;

 private:
  static bool inTable(int32_t virtualKey) { return virtualKey >= 0 && virtualKey < kKeys; }
  std::array<uint8_t, kKeys> keys_{};
};

}  // namespace lumora
