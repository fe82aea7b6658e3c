#pragma once
// What the player stopped or refused without the movie being able to tell:
// limits that end scripts, caps on what a movie may make, data it would not
// decode. Each is said to the host once per movie, since a movie that runs
// into one usually runs into it on every frame.
#include <cstdint>

namespace lumora {

enum class PlayerWarning : uint8_t {
  Recursion,
  PrototypeChain,
  StringLength,
  WithNesting,
  ScriptMemory,
  Instances,
  IntervalTimers,
  OversizedBitmap,
  kCount
};

// The one-line text of a warning, without the program's name.
const char* warningText(PlayerWarning warning);

// Which warnings were given for the movie playing now.
class PlayerWarnings {
 public:
  // True the first time `warning` is raised since the last reset.
  bool first(PlayerWarning warning) {
    const uint32_t bit = 1u << uint32_t(warning);
    if (given_ & bit) return false;
    given_ |= bit;
    return true;
  }
  // A new movie plays: every warning may be given again.
  void reset() { given_ = 0; }

 private:
  uint32_t given_ = 0;
};

}  // namespace lumora
