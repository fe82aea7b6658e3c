#pragma once
// One tag list being played: the stream cursor over it plus the play state.
// A Movie is the Timeline of its main list; a sprite instance gets a Timeline
// over the nested list of its definition.
#include <cstdint>

#include "core/stream_cursor.h"

namespace lumora {

class Movie;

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

  // Points the timeline at a tag list of `movie` and rewinds it. The list
  // may not be read past start + length.
  void openList(Movie* owner, int32_t start, int32_t length, int32_t frames);
  // Back to the start of the list: frame -1, not ended, no label.
  void rewind();
};

}  // namespace lumora
