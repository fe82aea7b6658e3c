/*
 * Implements the headless host's callbacks. Starting the timer only records the interval, the view
 * size comes from the given size or else the movie's, and slow-script and warning prompts go to
 * stderr.
 */
#include "host/headless/headless_host.h"

#include <cstdio>
#include <cstring>

#include "host/projector_file.h"

namespace lumora {

bool HeadlessHost::startTimer(int32_t intervalMs, int32_t caretMs) {
  // An interval below 1 ms becomes 1, so advanceClock never adds a zero or negative step.
  interval_ = intervalMs < 1 ? 1 : intervalMs;
  timerRunning_ = true;
  return true;
}

void HeadlessHost::resizeToMovie(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
}

bool HeadlessHost::confirmAbortScript() {
  std::fprintf(stderr, "lumora: a script ran longer than its time limit; all scripts stopped\n");
  // Returning true stops the script, since there is no one to ask.
  return true;
}

void HeadlessHost::warning(const char* text) { std::fprintf(stderr, "lumora: %s\n", text); }

void HeadlessHost::getClientRect(ClientRect& rect) {
  // Both dimensions must be positive, so a view size of 0 in either falls back to the size set by
  // resizeToMovie.
  const bool sized = viewWidth_ > 0 && viewHeight_ > 0;
  rect.left = rect.top = 0;
  rect.right = sized ? viewWidth_ : width_;
  rect.bottom = sized ? viewHeight_ : height_;
}

void HeadlessHost::hostCommand(const char* command, const char* argument) {
  runHostCommand(*this, command, argument);
}

std::string HeadlessHost::execFolder() { return execFolderBeside(selfExecutablePath()); }

}  // namespace lumora
