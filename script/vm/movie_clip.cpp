/*
 * Makes a clip's shared handle on first request and, on detach or destruction, clears its clip so
 * held handles read no clip.
 */
#include "script/vm/movie_clip.h"

namespace lumora {

MovieClip::~MovieClip() { detachHandle(); }

ClipHandle* MovieClip::handle() {
  if (!handle_) handle_ = RefPtr<ClipHandle>(new ClipHandle(this));
  return handle_.get();
}

void MovieClip::detachHandle() {
  if (handle_) handle_->clip_ = nullptr;
  handle_ = nullptr;
}

}  // namespace lumora
