/*
 * Points a timeline at one tag list of a movie and puts it back before its first frame; openList
 * sets the cursor, its read limit and the list bounds, then calls rewind for the play position.
 */
#include "core/stage/timeline.h"

#include "core/movie/movie.h"

namespace lumora {

void Timeline::openList(Movie* owner, int32_t start, int32_t length, int32_t frames) {
  movie = owner;
  cursor = StreamCursor(owner->buffer, owner->fileLength > 0 ? owner->fileLength : 0, start);
  cursor.version = owner->version;
  const int64_t end = int64_t{start} + length;
  // The end is summed in 64 bits so start + length cannot overflow; an end at or past kNoLimit
  // leaves the cursor without a limit.
  cursor.limit = end < StreamCursor::kNoLimit ? static_cast<int32_t>(end) : StreamCursor::kNoLimit;
  startPosition = start;
  listLength = length;
  frameCount = frames;
  rewind();
}

void Timeline::rewind() {
  cursor.position = startPosition;
  cursor.align();
  cursor.error = false;
  currentFrame = -1;
  ended = false;
  labelPosition = 0;
}

}  // namespace lumora
