#pragma once
// doTag: read one tag of a timeline and act on it.
#include "core/stage/timeline.h"

namespace lumora {

enum : int {
  kDoTagDone = 0,     // a tag was processed
  kDoTagWaiting = 1,  // more data is needed (or an import is pending)
  kDoTagEnded = 2,    // the tag list has ended
  kDoTagCorrupt = -1, // corrupt data; the quit request is set
};

int doTag(Timeline& timeline);

}  // namespace lumora
