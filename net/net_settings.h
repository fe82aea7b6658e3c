#pragma once
// Limits and time-outs of network transfers. They bound what a slow or
// hostile server can do to the player: no transfer waits forever, no body
// grows without bound, no redirect chain runs forever.
#include <cstddef>
#include <cstdint>

namespace lumora {

struct NetSettings {
  int32_t connectTimeoutMs = 20000;
  // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds fails.
  int32_t lowSpeedBytes = 1;
  int32_t lowSpeedSeconds = 60;
  int32_t maxRedirects = 10;
  size_t maxBodyBytes = size_t(256) << 20;
  // At each delivery, wait this long at most for running transfers to end
  // (headless runs, so that a run repeats); 0 never waits (the window).
  int32_t settleMs = 0;
  // Streams running at once; later requests fail at once.
  size_t maxStreams = 64;
};

}  // namespace lumora
