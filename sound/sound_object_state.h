#pragma once
// What the mixer shares with a script Sound object: the position of the
// sound the object started, which the mixer writes as it plays, and the
// object itself, which the main thread reaches when that sound completes.
// The object's record and every channel it started hold this state, so a
// channel never points at a script object that has gone.
#include <atomic>
#include <cstdint>

namespace lumora {

class ScriptObject;

struct SoundObjectState {
  std::atomic<int64_t> position{0};  // 44.1 kHz units
  ScriptObject* object = nullptr;    // main thread only; null once the object is gone
  // Set when the object goes or loads another sound: the loaded sound's
  // channels stop.
  std::atomic<bool> abandoned{false};
};

}  // namespace lumora
