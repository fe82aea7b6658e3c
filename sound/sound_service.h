#pragma once
// What the Sound object's natives ask of the player's sound part: start
// and stop event sounds, the movie-wide transform, and the sounds that
// loadSound brought in. Until a player's sound part is attached,
// SoundServiceStandIn plays nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/player/sound_transform.h"
#include "sound/sound_object_state.h"

namespace lumora {

struct Character;
struct Instance;

// MPEG audio loaded by loadSound: the file from its first frame on, the
// sound format byte it plays as, its sample count, and its MPEG frames with
// the time each takes (a streaming load plays one MPEG frame per movie
// frame, so this is its frame interval).
struct LoadedSound {
  std::vector<uint8_t> data;
  uint32_t format = 0;
  int32_t samples = 0;
  int32_t mpegFrames = 0;
  double frameIntervalMs = 0;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Makes a playable sound of a loaded MPEG audio file; null when it holds
  // no MPEG audio frames.
  virtual std::shared_ptr<const LoadedSound> makeLoadedSound(const std::vector<uint8_t>& file) { return nullptr; }
  // The transform applied after every clip's; null when there is none.
  virtual SoundTransform* movieTransform() { return nullptr; }
  // An event sound of `owner`'s timeline, transformed by `owner`, that
  // reports to `state`.
  virtual bool startSound(Instance& owner, const Character& sound, double offsetSeconds, int32_t loops,
                          const std::shared_ptr<SoundObjectState>& state) {
    return false;
  }
  virtual bool startLoadedSound(Instance& owner, const std::shared_ptr<const LoadedSound>& sound, double offsetSeconds,
                                int32_t loops, const std::shared_ptr<SoundObjectState>& state) {
    return false;
  }
  // The channels of `owner`'s timeline (every channel when null); with a
  // name only those of sounds exported under it.
  virtual void stopSounds(const Instance* owner, const char* exportName) {}
  // The streaming sound of `owner`'s timeline.
  virtual void stopStream(Instance& owner) {}
  // Every channel that reports to `state`.
  virtual void stopSoundsOf(const SoundObjectState& state) {}
};

class SoundServiceStandIn final : public SoundService {};

}  // namespace lumora
