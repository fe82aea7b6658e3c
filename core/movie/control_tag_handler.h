#pragma once
// Control tags act on the timeline that plays them. doTag has already read
// the header (the cursor is at the body, tagCode and tagEnd set) and has
// applied the skip rules (actions while seeking, sound blocks while seeking
// or reading ahead); the handler only performs the tag. Each operation
// returns 0, or -1 when it found corrupt data (after requesting the quit).
// The defaults do nothing, so tags are read over until the player installs
// its handler.
#include "format/stream_cursor.h"
#include "format/tag_codes.h"

namespace lumora {

struct Timeline;

class ControlTagHandler {
 public:
  virtual ~ControlTagHandler() = default;

  virtual int place(Timeline& timeline, TagCode code) { return 0; }      // T_PLACE, T_PLACE2
  virtual int remove(Timeline& timeline, TagCode code) { return 0; }     // T_REMOVE, T_REMOVE2
  virtual int doAction(Timeline& timeline) { return 0; }                 // T_DO_ACTION
  virtual int initAction(Timeline& timeline) { return 0; }               // T_INIT_ACTION
  virtual int startSound(Timeline& timeline) { return 0; }               // T_START_SOUND
  virtual int streamHead(Timeline& timeline, TagCode code) { return 0; } // T_STREAM_HEAD, 2
  virtual int streamBlock(Timeline& timeline) { return 0; }              // T_STREAM_BLOCK
  virtual int frameLabel(Timeline& timeline) { return 0; }               // T_FRAME_LABEL
  virtual int videoFrame(Timeline& timeline) { return 0; }               // T_VIDEO_FRAME
  virtual int tabIndex(Timeline& timeline) { return 0; }                 // T_TAB_INDEX
};

ControlTagHandler& nullControlTagHandler();

}  // namespace lumora
