// What Key.getCode and Key.getAscii report for the key events a host makes
// from virtual keys and typed characters, special keys above all.
#include <gtest/gtest.h>

#include "core/input/key_event.h"
#include "bindings/key_codes.h"

namespace lumora {
namespace {

// One row: how to build the event, and the code and ascii the script natives must report for it.
struct KeyCase {
  const char* name;
  // When this is -1, `character` builds the event; otherwise it is ignored.
  int32_t virtualKey;  // -1: a typed character
  uint32_t character;  // for a typed character
  bool shift;
  bool capsLock;
  int32_t code;
  int32_t ascii;
};

// Shift and caps lock go into the keyboard state that both paths see. A virtual key is paired with
// its US unshifted character, and a typed character is passed on as it is.
KeyEvent eventOf(const KeyCase& c) {
  KeyboardState keyboard;
  keyboard.shift = c.shift;
  keyboard.capsLock = c.capsLock;
  if (c.virtualKey < 0) return keyEventForCharacter(c.character, keyboard);
  return keyEventForVirtualKey(c.virtualKey, usUnshiftedCharacter(c.virtualKey), false, keyboard, true);
}

TEST(KeyCodesTest, GetCodeAndGetAsciiOfEachKind) {
  // Navigation, lock, modifier, system and function keys report their virtual key as code and 0 as
  // ascii. Delete reports 127, and keypad keys report their digit or operator. Letters follow
  // shift or caps lock, and punctuation keys with shift give the shifted US character. A typed
  // tilde gets the code 192 of the key it sits on, while a typed e acute reports its own value for
  // both.
  const KeyCase cases[] = {
      {"left arrow", 37, 0, false, false, 37, 0},
      {"right arrow", 39, 0, false, false, 39, 0},
      {"up arrow", 38, 0, false, false, 38, 0},
      {"down arrow", 40, 0, false, false, 40, 0},
      {"home", 36, 0, false, false, 36, 0},
      {"end", 35, 0, false, false, 35, 0},
      {"page up", 33, 0, false, false, 33, 0},
      {"page down", 34, 0, false, false, 34, 0},
      {"insert", 45, 0, false, false, 45, 0},
      {"delete types DEL", 46, 0, false, false, 46, 127},
      {"backspace", 8, 0, false, false, 8, 8},
      {"enter", 13, 0, false, false, 13, 13},
      {"tab", 9, 0, false, false, 9, 9},
      {"escape", 27, 0, false, false, 27, 27},
      {"space", 32, 0, false, false, 32, 32},
      {"pause", 19, 0, false, false, 19, 0},
      {"caps lock", 20, 0, false, false, 20, 0},
      {"num lock", 144, 0, false, false, 144, 0},
      {"scroll lock", 145, 0, false, false, 145, 0},
      {"shift", 16, 0, false, false, 16, 0},
      {"control", 17, 0, false, false, 17, 0},
      {"alt", 18, 0, false, false, 18, 0},
      {"left system key", 91, 0, false, false, 91, 0},
      {"menu key", 93, 0, false, false, 93, 0},
      {"F1", 112, 0, false, false, 112, 0},
      {"F12", 123, 0, false, false, 123, 0},
      {"F15", 126, 0, false, false, 126, 0},
      {"keypad 5", 101, 0, false, false, 101, '5'},
      {"keypad 0", 96, 0, false, false, 96, '0'},
      {"keypad multiply", 106, 0, false, false, 106, '*'},
      {"keypad divide", 111, 0, false, false, 111, '/'},
      {"a", 65, 0, false, false, 65, 'a'},
      {"shift a", 65, 0, true, false, 65, 'A'},
      {"caps lock a", 65, 0, false, true, 65, 'A'},
      {"digit 2", 50, 0, false, false, 50, '2'},
      {"shift 2 types at", 50, 0, true, false, 50, '@'},
      {"shift 0 types parenthesis", 48, 0, true, false, 48, ')'},
      {"semicolon", 186, 0, false, false, 186, ';'},
      {"shift semicolon", 186, 0, true, false, 186, ':'},
      {"equals", 187, 0, false, false, 187, '='},
      {"comma", 188, 0, false, false, 188, ','},
      {"hyphen", 189, 0, false, false, 189, '-'},
      {"shift full stop", 190, 0, true, false, 190, '>'},
      {"slash", 191, 0, false, false, 191, '/'},
      {"grave accent", 192, 0, false, false, 192, '`'},
      {"shift left bracket", 219, 0, true, false, 219, '{'},
      {"backslash", 220, 0, false, false, 220, '\\'},
      {"right bracket", 221, 0, false, false, 221, ']'},
      {"shift apostrophe", 222, 0, true, false, 222, '"'},
      {"typed tilde", -1, '~', false, false, 192, '~'},
      {"typed e acute keeps its code", -1, 0xE9, false, false, 0xE9, 0xE9},
      {"typed space", -1, ' ', false, false, 32, 32},
  };
  for (const KeyCase& c : cases) {
    const KeyEvent e = eventOf(c);
    // Each failing check names its row.
    EXPECT_EQ(scriptKeyCode(e), c.code) << c.name;
    EXPECT_EQ(scriptKeyAscii(e), c.ascii) << c.name;
  }
}

TEST(KeyCodesTest, NoKeyYetReportsZero) {
  // A default event stands for no key yet, and both natives give 0 for it.
  const KeyEvent none;
  EXPECT_EQ(scriptKeyCode(none), 0);
  EXPECT_EQ(scriptKeyAscii(none), 0);
}

}  // namespace
}  // namespace lumora
