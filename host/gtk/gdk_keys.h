#pragma once
// GDK key values to the Windows virtual-key codes of the player's key
// event record, with the unshifted character of each key.
#include <gdk/gdk.h>

#include "core/input/key_event.h"

namespace lumora {

// The key event of a GDK press or release; false for keys the player has
// no code for.
bool keyEventForGdk(const GdkEventKey& event, KeyEvent& out);

// The virtual key of a GDK key value (0 for none); keypad values keep
// their keypad codes.
int32_t virtualKeyForGdk(guint keyval);

// The virtual key of the physical key of a press or release, whatever the
// modifiers made it type (0 for none): what the host's key table records.
int32_t virtualKeyOfEvent(const GdkEventKey& event);

}  // namespace lumora
