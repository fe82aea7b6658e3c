#pragma once
// What the Key object reports of the last key event: the Windows
// virtual-key code (getCode) and the character code (getAscii), from the
// player's key codes.
#include <cstdint>

#include "core/input/key_event.h"

namespace lumora {

int32_t scriptKeyCode(const KeyEvent& event);
int32_t scriptKeyAscii(const KeyEvent& event);

}  // namespace lumora
