#pragma once
// Reading a button definition in place: its records (what each display
// state shows and what the hit test uses), its condition records (T_BUTTON2)
// or its release actions (T_BUTTON), and the sound slots of its
// T_BUTTON_SOUND. Nothing is copied; every reader stops at the end of the
// defining tag, so a malformed body reads as fewer records.
#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace lumora {

struct Character;

enum : uint8_t {
  kButtonRecordUp = 0x01,
  kButtonRecordOver = 0x02,
  kButtonRecordDown = 0x04,
  kButtonRecordHitTest = 0x08,
};

struct ButtonRecord {
  uint8_t flags = 0;
  uint16_t characterId = 0;
  uint16_t layer = 0;
  Matrix matrix;
  ColorTransform colorTransform;
  bool hasColorTransform = false;
};

// Every record of the button, with the T_BUTTON_CXFORM entries applied to
// the records of the first form.
std::vector<ButtonRecord> readButtonRecords(const Character& button);

struct ButtonActions {
  const uint8_t* actions = nullptr;
  uint32_t length = 0;
  uint16_t conditions = 0;  // transition bits 0..8, key code above them
};

// T_BUTTON2: the condition records; T_BUTTON: one entry holding the release
// actions, with only the bit of the over-down to over-up transition set.
std::vector<ButtonActions> readButtonActions(const Character& button);

// The key code of a condition word (0 for none).
inline uint8_t conditionKey(uint16_t conditions) { return uint8_t(conditions >> 9); }

// Sound slot 0..3 of the button's T_BUTTON_SOUND: the sound id (0 for none)
// and the position of its sound-info record.
struct ButtonSoundSlot {
  uint16_t soundId = 0;
  int32_t infoPosition = 0;
};
ButtonSoundSlot readButtonSound(const Character& button, int slot);

}  // namespace lumora
