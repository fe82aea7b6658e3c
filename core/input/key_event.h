#pragma once
// The key event record the host hands the player, shared by buttons, clip
// events, the Key object and text fields, and the player's key codes.
//
// Special keys (arrows, editing keys, function keys, modifiers, the keypad
// operators) have codes of their own below 128 and carry -1 as the virtual
// key; every other key carries the character it types, derived from the
// platform's unshifted character for its virtual key, and the virtual key.
#include <cstdint>

namespace lumora {

enum KeyCode : int32_t {
  kKeyLeft = 1,
  kKeyRight = 2,
  kKeyHome = 3,
  kKeyEnd = 4,
  kKeyInsert = 5,
  kKeyDelete = 6,
  kKeyClear = 7,
  kKeyBackspace = 8,
  kKeyEnter = 13,
  kKeyUp = 14,
  kKeyDown = 15,
  kKeyPageUp = 16,
  kKeyPageDown = 17,
  kKeyTab = 18,
  kKeyEscape = 19,
  kKeyPause = 22,
  kKeyCapsLock = 23,
  kKeyNumLock = 24,
  kKeyScrollLock = 25,
  kKeySpace = 32,
  kKeyF1 = 41,  // F1..F15 are 41..55
  kKeyLeftSystem = 56,
  kKeyRightSystem = 57,
  kKeyMenu = 58,
  kKeyShift = 101,
  kKeyControl = 102,
  kKeyAlt = 104,
};

struct KeyEvent {
  int32_t code = 0;
  int32_t virtualKey = -1;
  uint8_t special = 0;
  uint8_t shift = 0;
  uint8_t control = 0;
  uint8_t keypad = 0;
  uint8_t down = 0;
};

// What the host knows about the keyboard when a key goes down.
struct KeyboardState {
  bool shift = false;
  bool control = false;
  bool capsLock = false;
  bool numLock = true;
};

// The event of a key press or release: `unshifted` is the platform's
// unshifted character for the virtual key, `dead` whether it is a dead key.
KeyEvent keyEventForVirtualKey(int32_t virtualKey, uint32_t unshifted, bool dead,
                               const KeyboardState& keyboard, bool down);

// The event of a typed character: the character as the code, no virtual key.
KeyEvent keyEventForCharacter(uint32_t character, const KeyboardState& keyboard);

// Editing keys that the host also delivers as characters after their
// key-down: codes 1-6, 8 and 13-19.
bool isEditingKey(int32_t code);

// The unshifted character of a virtual key on a US keyboard (0 for none):
// what hosts without a layout of their own, such as headless runs, use.
uint32_t usUnshiftedCharacter(int32_t virtualKey);

}  // namespace lumora
