#include "bindings/key_codes.h"

namespace lumora {
namespace {

constexpr int32_t kVkShift = 16, kVkControl = 17, kVkAlt = 18;

// The player's code of a special key to its virtual key.
int32_t specialKeyCode(int32_t code) {
  if (code >= kKeyF1 && code <= kKeyF1 + 14) return code + 71;
  switch (code) {
    case kKeyLeft: return 37;
    case kKeyRight: return 39;
    case kKeyHome: return 36;
    case kKeyEnd: return 35;
    case kKeyInsert: return 45;
    case kKeyDelete: return 46;
    case kKeyClear: return 12;
    case kKeyBackspace: return 8;
    case kKeyEnter: return 13;
    case kKeyUp: return 38;
    case kKeyDown: return 40;
    case kKeyPageUp: return 33;
    case kKeyPageDown: return 34;
    case kKeyTab: return 9;
    case kKeyEscape: return 27;
    case kKeyPause: return 19;
    case kKeyCapsLock: return 20;
    case kKeyNumLock: return 144;
    case kKeyScrollLock: return 145;
    case kKeySpace: return 32;
    case kKeyLeftSystem: return 91;
    case kKeyRightSystem: return 92;
    case kKeyMenu: return 93;
    case kKeyShift: return kVkShift;
    case kKeyControl: return kVkControl;
    case kKeyAlt: return kVkAlt;
    default: return code;
  }
}

// The key a printable character lies on, on a US keyboard.
int32_t layoutKeyCode(int32_t ch) {
  if (ch >= '0' && ch <= '9') return ch;
  if (ch >= 'A' && ch <= 'Z') return ch;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
  switch (ch) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    default: return ch;
  }
}

}  // namespace

// The keypad comes first: its digits also carry the special flag, and they
// must give the keypad's own codes (96-111), not the digit keys'.
int32_t scriptKeyCode(const KeyEvent& event) {
  if (event.keypad) {
    if (event.code >= '0' && event.code <= '9') return event.code + 48;
    if (event.code >= 42 && event.code <= 47) return event.code + 64;
  }
  if (event.special) return specialKeyCode(event.code);
  if (event.code >= 0x21 && event.code <= 0x7E) return layoutKeyCode(event.code);
  return event.code;
}

// The keypad types its digits and operators, so they report their
// characters like the main keys do.
int32_t scriptKeyAscii(const KeyEvent& event) {
  if (event.keypad) return event.code;
  if (!event.special) return event.code;
  switch (event.code) {
    case kKeyDelete: return 127;
    case kKeyBackspace: return 8;
    case kKeyEnter: return 13;
    case kKeyTab: return 9;
    case kKeyEscape: return 27;
    case kKeySpace: return 32;
    default: return 0;
  }
}

}  // namespace lumora
