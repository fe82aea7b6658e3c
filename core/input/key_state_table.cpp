/*
 * Keeps one byte per virtual key holding its down and toggled bits. Every method ignores numbers
 * outside 0..255, and state reports 0 for them.
 */
#include "core/input/key_state_table.h"

namespace lumora {

void KeyStateTable::press(int32_t virtualKey) {
  if (!inTable(virtualKey)) return;
  uint8_t& k = keys_[size_t(virtualKey)];
  // The toggle flips only on the up-to-down edge, so auto-repeat leaves it alone and two separate
  // presses restore it.
  if (!(k & kKeyStateDown)) k ^= kKeyStateToggled;
  k |= kKeyStateDown;
}

void KeyStateTable::release(int32_t virtualKey) {
  if (inTable(virtualKey)) keys_[size_t(virtualKey)] &= uint8_t(~kKeyStateDown);
}

void KeyStateTable::setToggled(int32_t virtualKey, bool on) {
  if (!inTable(virtualKey)) return;
  uint8_t& k = keys_[size_t(virtualKey)];
  k = on ? uint8_t(k | kKeyStateToggled) : uint8_t(k & ~kKeyStateToggled);
}

void KeyStateTable::setDown(int32_t virtualKey, bool down) {
  if (!inTable(virtualKey)) return;
  uint8_t& k = keys_[size_t(virtualKey)];
  k = down ? uint8_t(k | kKeyStateDown) : uint8_t(k & ~kKeyStateDown);
}

void KeyStateTable::releaseAll() {
  // Toggle bits survive, so lock states outlast a lost focus.
  for (uint8_t& k : keys_) k &= uint8_t(~kKeyStateDown);
}

uint8_t KeyStateTable::state(int32_t virtualKey) const {
  return inTable(virtualKey) ? keys_[size_t(virtualKey)] : 0;
}

}  // namespace lumora
