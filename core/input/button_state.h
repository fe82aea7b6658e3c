#pragma once
// The display state of a button instance: its children are the instances
// of the records whose flags match the state, each placed at the record's
// layer plus the button's own depth.
#include <cstdint>

namespace lumora {

class DisplayList;
struct Instance;

enum : uint8_t {
  kButtonStateNone = 0,
  kButtonStateUp = 1,
  kButtonStateOver = 2,
  kButtonStateDown = 3,
  kButtonStateOverPressed = 4,  // pressed and dragged out: shows the over records
};

// The record flag a display state shows (0 for none).
uint8_t recordFlagForState(uint8_t state);

// Removes the children of records no longer shown and places those newly
// shown. A record whose character is not defined places nothing.
void setButtonState(DisplayList& displayList, Instance& button, uint8_t state);

}  // namespace lumora
