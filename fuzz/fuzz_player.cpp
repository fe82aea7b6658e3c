// Plays arbitrary bytes as a movie for a few frames with the display list
// dumped after each, the way `lumora --headless --dump` does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/headless/headless_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumora::CommandLine line;
  line.frames = 12;
  line.dump = true;
  line.maxMovieMb = 16;
  line.trace = true;
  line.scriptTimeoutMs = 50;  // an endless script stops soon
  std::string reason;
  size_t dumped = 0;
  auto count = [&](const std::string& text) { dumped += text.size(); };
  lumora::playMovieBytes(line, data, size, count, reason, count);
  return 0;
}
