/*
 * Converts GDK key events into the player's key events with numeric key codes. A key's code is
 * looked up from the value it gives with no modifiers in the first layout group, so Shift or the
 * active layout does not change the code, and its character comes from that same value.
 * virtualKeyForGdk maps letters, digits and function keys by arithmetic and everything else
 * through kKeys. Keys that map to nothing are dropped unless they are dead keys.
 */
#include "host/gtk/gdk_keys.h"

namespace lumora {

namespace {

struct KeyMapping {
  guint keyval;
  int32_t virtualKey;
};

// Keys without a character of their own, the keypad and the punctuation
// keys of a US layout, by their unshifted key value.
constexpr KeyMapping kKeys[] = {
    {GDK_KEY_BackSpace, 8},    {GDK_KEY_Tab, 9},          {GDK_KEY_ISO_Left_Tab, 9},
    {GDK_KEY_Clear, 12},       {GDK_KEY_Return, 13},      {GDK_KEY_KP_Enter, 13},
    {GDK_KEY_Shift_L, 16},     {GDK_KEY_Shift_R, 16},     {GDK_KEY_Control_L, 17},
    {GDK_KEY_Control_R, 17},   {GDK_KEY_Alt_L, 18},       {GDK_KEY_Alt_R, 18},
    {GDK_KEY_Pause, 19},       {GDK_KEY_Caps_Lock, 20},   {GDK_KEY_Escape, 27},
    {GDK_KEY_space, 32},       {GDK_KEY_Page_Up, 33},     {GDK_KEY_Page_Down, 34},
    {GDK_KEY_End, 35},         {GDK_KEY_Home, 36},        {GDK_KEY_Left, 37},
    {GDK_KEY_Up, 38},          {GDK_KEY_Right, 39},       {GDK_KEY_Down, 40},
    {GDK_KEY_Insert, 45},      {GDK_KEY_Delete, 46},      {GDK_KEY_Super_L, 91},
    {GDK_KEY_Super_R, 92},     {GDK_KEY_Menu, 93},        {GDK_KEY_KP_0, 96},
    {GDK_KEY_KP_1, 97},        {GDK_KEY_KP_2, 98},        {GDK_KEY_KP_3, 99},
    {GDK_KEY_KP_4, 100},       {GDK_KEY_KP_5, 101},       {GDK_KEY_KP_6, 102},
    {GDK_KEY_KP_7, 103},       {GDK_KEY_KP_8, 104},       {GDK_KEY_KP_9, 105},
    {GDK_KEY_KP_Multiply, 106}, {GDK_KEY_KP_Add, 107},    {GDK_KEY_KP_Separator, 108},
    {GDK_KEY_KP_Subtract, 109}, {GDK_KEY_KP_Decimal, 110}, {GDK_KEY_KP_Divide, 111},
    {GDK_KEY_KP_Home, 36},     {GDK_KEY_KP_End, 35},      {GDK_KEY_KP_Page_Up, 33},
    {GDK_KEY_KP_Page_Down, 34}, {GDK_KEY_KP_Left, 37},    {GDK_KEY_KP_Up, 38},
    {GDK_KEY_KP_Right, 39},    {GDK_KEY_KP_Down, 40},     {GDK_KEY_KP_Insert, 45},
    {GDK_KEY_KP_Delete, 46},   {GDK_KEY_KP_Begin, 12},    {GDK_KEY_Num_Lock, 144},
    {GDK_KEY_Scroll_Lock, 145}, {GDK_KEY_semicolon, 186}, {GDK_KEY_equal, 187},
    {GDK_KEY_comma, 188},      {GDK_KEY_minus, 189},      {GDK_KEY_period, 190},
    {GDK_KEY_slash, 191},      {GDK_KEY_grave, 192},      {GDK_KEY_bracketleft, 219},
    {GDK_KEY_backslash, 220},  {GDK_KEY_bracketright, 221}, {GDK_KEY_apostrophe, 222},
};

bool isKeypad(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9; }

bool isDead(guint keyval) { return keyval >= GDK_KEY_dead_grave && keyval <= GDK_KEY_dead_greek; }

// The key value the key gives with no modifier in the first group.
guint unshiftedKeyval(const GdkEventKey& event) {
  // Keypad values are kept as the event reports them, so the Num Lock state that chose KP_4 or
  // KP_Left survives instead of being translated away.
  if (isKeypad(event.keyval)) return event.keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  guint keyval = 0;
  if (keymap && gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode,
                                                    GdkModifierType(0), 0, &keyval, nullptr,
                                                    nullptr, nullptr)) {
    return keyval;
  }
  // Without a keymap or a translation, the event's own value lower-cased stands in for the
  // unshifted one.
  return gdk_keyval_to_lower(event.keyval);
}

}  // namespace

int32_t virtualKeyForGdk(guint keyval) {
  // Both letter cases give the upper-case code, so GDK_KEY_q gives 'Q' (81). F1 to F15 give 112 to
  // 126, and a value in no range or table gives 0.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return int32_t('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return int32_t('A' + (keyval - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return int32_t('0' + (keyval - GDK_KEY_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F15) return int32_t(112 + (keyval - GDK_KEY_F1));
  for (const KeyMapping& k : kKeys) {
    if (k.keyval == keyval) return k.virtualKey;
  }
  return 0;
}

int32_t virtualKeyOfEvent(const GdkEventKey& event) {
  const int32_t virtualKey = virtualKeyForGdk(unshiftedKeyval(event));
  // Shift+1 gives the value exclam, but the unshifted 1 gives '1' (49). The event's own value is
  // the fallback when the unshifted one maps to nothing.
  return virtualKey ? virtualKey : virtualKeyForGdk(event.keyval);
}

bool keyEventForGdk(const GdkEventKey& event, KeyEvent& out) {
  const guint unshifted = unshiftedKeyval(event);
  const int32_t virtualKey = virtualKeyOfEvent(event);
  // A dead key passes even with code 0, so keyEventForVirtualKey sees its dead flag; any other
  // unmapped key is dropped and false is returned.
  if (!virtualKey && !isDead(unshifted)) return false;
  KeyboardState keyboard;
  keyboard.shift = (event.state & GDK_SHIFT_MASK) != 0;
  keyboard.control = (event.state & GDK_CONTROL_MASK) != 0;
  keyboard.capsLock = (event.state & GDK_LOCK_MASK) != 0;
  // GDK's MOD2 modifier is taken as Num Lock here.
  keyboard.numLock = (event.state & GDK_MOD2_MASK) != 0;
  const bool down = event.type == GDK_KEY_PRESS;
  // Keypad keys get no character here, and other keys get the character of their unshifted value,
  // or 0 when it has none.
  uint32_t character = isKeypad(unshifted) ? 0 : gdk_keyval_to_unicode(unshifted);
  out = keyEventForVirtualKey(virtualKey, character, isDead(unshifted), keyboard, down);
  return true;
}

}  // namespace lumora
