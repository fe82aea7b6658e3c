/*
 * Switches a button instance between display states by comparing the record flags of the old and
 * new state. First it removes the children whose records showed before but not now, then it places
 * records shown now but not before from the movie's dictionary, at the record's layer plus the
 * button's depth. Records shown in both states are left in place, so their instances persist
 * across the change.
 */
#include "core/input/button_state.h"

#include "core/movie/button_character.h"
#include "core/movie/character.h"
#include "core/stage/display_list.h"
#include "core/movie/movie.h"

namespace lumora {

uint8_t recordFlagForState(uint8_t state) {
  switch (state) {
    case kButtonStateUp: return kButtonRecordUp;
    case kButtonStateOver:
    case kButtonStateOverPressed: return kButtonRecordOver;
    case kButtonStateDown: return kButtonRecordDown;
    default: return 0;
  }
}

void setButtonState(DisplayList& list, Instance& button, uint8_t state) {
  const Character* character = button.character;
  // A non-button character, or a state equal to the current one, only has its state stored, and
  // the display list is left as it is.
  if (!character || character->kind != CharacterKind::Button || button.buttonState == state) {
    button.buttonState = state;
    return;
  }
  const uint8_t was = recordFlagForState(button.buttonState);
  const uint8_t now = recordFlagForState(state);
  button.buttonState = state;
  const std::vector<ButtonRecord> records = readButtonRecords(*character);
  for (const ButtonRecord& r : records) {
    if ((r.flags & was) && !(r.flags & now)) list.remove(button, int32_t(r.layer) + button.depth);
  }
  for (const ButtonRecord& r : records) {
    if (!(r.flags & now) || (r.flags & was)) continue;
    PlaceRecord place;
    place.flags = kPlaceHasCharacter | kPlaceHasMatrix;
    place.character = character->movie->dictionary.find(r.characterId);
    if (!place.character) continue;
    place.matrix = r.matrix;
    if (r.hasColorTransform) {
      place.colorTransform = r.colorTransform;
      place.flags |= kPlaceHasColorTransform;
    }
    place.depth = int32_t(r.layer) + button.depth;
    place.version = character->movie->version;
    list.place(button, place);
  }
}

}  // namespace lumora
