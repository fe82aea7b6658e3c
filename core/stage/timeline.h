#pragma once
// One tag list being played: the stream cursor over it plus the play state.
// A Movie is the Timeline of its main list; a sprite instance gets a Timeline
// over the nested list of its definition.
#include <cstdint>

#include <vector>

#include "format/stream_cursor.h"

namespace lumora {

class Movie;
class Player;
struct Instance;

// Clip actions attached to a timeline's instance (the rest of a T_PLACE2
// with flag 0x80), kept in place in the movie buffer.
struct ClipActionBlock {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

struct Timeline {
  StreamCursor cursor;  // first member: every tag reader starts from it
  Movie* movie = nullptr;
  int32_t startPosition = 0;  // first tag of the list
  int32_t listLength = 0;
  bool ended = false;          // T_END reached
  int32_t currentFrame = -1;   // 0-based, -1 before the first frame
  bool seeking = false;        // a goto is running through earlier frames
  bool streamReadAhead = false;  // the streaming-sound read-ahead plays sound tags itself
  int32_t frameCount = 0;
  int32_t status = 0;
  int32_t labelPosition = 0;   // body of the last T_FRAME_LABEL met, 0 = none

  // Play state (timeline_control.h).
  bool playing = true;
  bool loop = true;
  bool playRequested = true;
  bool skipNextAdvance = false;
  bool soundResync = false;
  bool unloaded = false;       // its instance was removed: it never advances again
  int32_t depth = 0;           // level number or instance depth
  Player* player = nullptr;
  Instance* root = nullptr;    // the level root, or the sprite's own instance
  Movie* alternateMovie = nullptr;
  // Clip events.
  std::vector<ClipActionBlock> clipActions;
  int clipEventVersion = 0;    // selects the width of event-flag fields
  uint32_t firedEvents = 0;    // once-per-frame events delivered since enterFrame

  // Points the timeline at a tag list of `movie` and rewinds it. The list
  // may not be read past start + length.
  void openList(Movie* owner, int32_t start, int32_t length, int32_t frames);
  // Back to the start of the list: frame -1, not ended, no label.
  void rewind();
};

}  // namespace lumora
