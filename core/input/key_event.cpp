/*
 * Turns host key reports into KeyEvents. keyEventForVirtualKey tries, in order, the special-key
 * table, the function keys, the number-pad digits (only with Num Lock on) and the number-pad
 * operators, and marks each of these special. Any other key gets a character code derived from its
 * unshifted character, shift and Caps Lock, and keeps its virtual key. keyEventForCharacter builds
 * events for typed characters, and usUnshiftedCharacter supplies unshifted characters for hosts
 * without a layout.
 */
#include "core/input/key_event.h"

#include "base/ascii_text.h"

namespace lumora {

namespace {

// Windows virtual-key numbers of the keys with codes of their own.
struct SpecialKey {
  int32_t virtualKey;
  int32_t code;
};

// Searched linearly before anything else, so these virtual keys never reach the character path.
constexpr SpecialKey kSpecialKeys[] = {
    {0x25, kKeyLeft},     {0x27, kKeyRight},      {0x24, kKeyHome},        {0x23, kKeyEnd},
    {0x2D, kKeyInsert},   {0x2E, kKeyDelete},     {0x0C, kKeyClear},       {0x08, kKeyBackspace},
    {0x0D, kKeyEnter},    {0x26, kKeyUp},         {0x28, kKeyDown},        {0x21, kKeyPageUp},
    {0x22, kKeyPageDown}, {0x09, kKeyTab},        {0x1B, kKeyEscape},      {0x13, kKeyPause},
    {0x14, kKeyCapsLock}, {0x90, kKeyNumLock},    {0x91, kKeyScrollLock},  {0x20, kKeySpace},
    {0x5B, kKeyLeftSystem}, {0x5C, kKeyRightSystem}, {0x5D, kKeyMenu},     {0x10, kKeyShift},
    {0x11, kKeyControl},  {0x12, kKeyAlt},
};

// Function keys map to kKeyF1 plus their offset: kVkF1 + 3 becomes 44.
constexpr int32_t kVkF1 = 0x70, kVkF15 = 0x7E;
// Only used while Num Lock is on; with it off these keys fall through to characterCode.
constexpr int32_t kVkNumpad0 = 0x60, kVkNumpad9 = 0x69;
constexpr int32_t kVkMultiply = 0x6A, kVkDivide = 0x6F;

// The shifted characters of the US layout.
uint32_t shifted(uint32_t ch) {
  switch (ch) {
    case 0x27: return 0x22;
    case 0x2C: return 0x3C;
    case 0x2D: return 0x5F;
    case 0x2E: return 0x3E;
    case 0x2F: return 0x3F;
    case 0x30: return 0x29;
    case 0x31: return 0x21;
    case 0x32: return 0x40;
    case 0x33: return 0x23;
    case 0x34: return 0x24;
    case 0x35: return 0x25;
    case 0x36: return 0x5E;
    case 0x37: return 0x26;
    case 0x38: return 0x2A;
    case 0x39: return 0x28;
    case 0x3B: return 0x3A;
    case 0x3D: return 0x2B;
    case 0x5B: return 0x7B;
    case 0x5C: return 0x7C;
    case 0x5D: return 0x7D;
    case 0x60: return 0x7E;
    // Characters not in the table, letters included, come back unchanged; the caller handles
    // letter case.
    default: return ch;
  }
}

bool isUpperLetter(uint32_t ch) { return ch >= 'A' && ch <= 'Z'; }

// Steps of the character code of a key that has no code of its own.
int32_t characterCode(int32_t virtualKey, uint32_t unshifted, bool dead, const KeyboardState& k) {
  // 0 means the key types nothing. Dead keys and characters above 255 report the virtual key as
  // their code, and characters 128..255 pass through without case changes.
  if (unshifted == 0) return 0;
  if (dead || unshifted > 255) return virtualKey;
  if (unshifted > 127) return int32_t(unshifted);
  // Without Caps Lock, shift gives the shifted character and no shift the lowercase one, so an
  // unshifted 'A' gives 'a' and shift+'A' stays 'A'.
  if (!k.capsLock) {
    if (k.shift) return int32_t(shifted(unshifted));
    return int32_t(asciiLower(unshifted));
  }
  // With Caps Lock, letters stay upper case unless shift lowers them, while shift still shifts
  // other characters.
  if (k.shift) return int32_t(isUpperLetter(unshifted) ? asciiLower(unshifted) : shifted(unshifted));
  return int32_t(unshifted);
}

}  // namespace

KeyEvent keyEventForVirtualKey(int32_t virtualKey, uint32_t unshifted, bool dead,
                               const KeyboardState& keyboard, bool down) {
  KeyEvent e;
  e.shift = keyboard.shift;
  e.control = keyboard.control;
  e.down = down;
  for (const SpecialKey& s : kSpecialKeys) {
    if (s.virtualKey == virtualKey) {
      e.code = s.code;
      e.special = 1;
      return e;
    }
  }
  if (virtualKey >= kVkF1 && virtualKey <= kVkF15) {
    e.code = kKeyF1 + (virtualKey - kVkF1);
    e.special = 1;
    return e;
  }
  if (virtualKey >= kVkNumpad0 && virtualKey <= kVkNumpad9 && keyboard.numLock) {
    e.code = '0' + (virtualKey - kVkNumpad0);
    e.special = 1;
    e.keypad = 1;
    return e;
  }
  // The operator keys map to consecutive codes from 42, so kVkDivide, five past kVkMultiply, gives
  // 47. Num Lock does not affect them.
  if (virtualKey >= kVkMultiply && virtualKey <= kVkDivide) {
    e.code = 42 + (virtualKey - kVkMultiply);
    e.special = 1;
    e.keypad = 1;
    return e;
  }
  e.code = characterCode(virtualKey, unshifted, dead, keyboard);
  // Only this path keeps the virtual key; every special key keeps the default -1.
  e.virtualKey = virtualKey;
  return e;
}

// The event keeps down 0 and virtual key -1.
KeyEvent keyEventForCharacter(uint32_t character, const KeyboardState& keyboard) {
  KeyEvent e;
  e.code = int32_t(character);
  e.shift = keyboard.shift;
  e.control = keyboard.control;
  return e;
}

bool isEditingKey(int32_t code) {
  return (code >= kKeyLeft && code <= kKeyDelete) || code == kKeyBackspace ||
         (code >= kKeyEnter && code <= kKeyEscape);
}

uint32_t usUnshiftedCharacter(int32_t vk) {
  // Digits and letters have virtual keys equal to their characters, so letters come back upper
  // case; keys that are not mapped give 0.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return uint32_t(vk);
  switch (vk) {
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
  }
}

}  // namespace lumora
