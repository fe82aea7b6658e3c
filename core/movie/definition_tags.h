#pragma once
// Definition tags record characters and per-movie data in the dictionary.
// Each handler starts with the cursor at the tag body and returns 0, or -1
// on corrupt data after the quit request was set. The caller moves the
// position to the tag end afterwards.
#include <cstdint>

#include "core/stage/timeline.h"

namespace lumora {

class Movie;

// True for the codes whose handling is a definition (T_END included: it
// ends the list whatever the timeline's state).
bool isDefinitionTag(int code);

int doDefinitionTag(Timeline& timeline, int code);

// Walks a sprite's nested tag list [start, end) to its T_END. Returns 0 when
// T_END was found, -1 (with the quit request set) when the list is corrupt.
int scanSpriteEnd(Movie& movie, int32_t start, int32_t end);

}  // namespace lumora
