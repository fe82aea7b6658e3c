#pragma once
// The player's handling of the control tags that act on the display list
// and the action queues: T_PLACE, T_PLACE2, T_REMOVE, T_REMOVE2, T_DO_ACTION
// and T_INIT_ACTION.
#include "core/movie/control_tag_handler.h"
#include "core/movie/place_record.h"

namespace lumora {

class Player;

// Reads a T_PLACE or T_PLACE2 body at the cursor into a record. Returns 1
// when the record is ready, 0 when the tag does nothing (an undefined
// character), -1 when the body runs past its tag.
int readPlaceRecord(Timeline& timeline, TagCode code, PlaceRecord& record);

class PlayerControlTags : public ControlTagHandler {
 public:
  explicit PlayerControlTags(Player& player) : player_(player) {}

  int place(Timeline& timeline, TagCode code) override;
  int remove(Timeline& timeline, TagCode code) override;
  int doAction(Timeline& timeline) override;
  int initAction(Timeline& timeline) override;
  int tabIndex(Timeline& timeline) override;
  int startSound(Timeline& timeline) override;
  int streamHead(Timeline& timeline, TagCode code) override;
  int streamBlock(Timeline& timeline) override;

 private:
  int corrupt(Timeline& timeline, const char* reason);

  Player& player_;
};

}  // namespace lumora
