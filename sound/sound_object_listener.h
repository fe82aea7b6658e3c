#pragma once
// What the sound part reports to the scripts whose Sound objects play
// through it: it attaches and detaches, it keeps the object of a state alive
// while channels play for it, and it tells when such a sound has finished.
// The sound part knows the objects only as the states they share with it;
// the scripts' side (bindings/script_sound_objects.h) implements this.
#include "sound/sound_object_state.h"

namespace lumora {

class PlayerSound;

class SoundObjectListener {
 public:
  virtual ~SoundObjectListener() = default;

  // The sound part starts reporting here (`sound`), or stops (null): from
  // then on the Sound objects play through `sound`, or through nothing.
  virtual void soundAttached(PlayerSound* sound) = 0;
  // A channel started for the state's object (set): the object stays alive
  // until it is released.
  virtual void holdObject(SoundObjectState& state) = 0;
  virtual void releaseObject(SoundObjectState& state) = 0;
  // The sound the state's object (set) started has finished: on the main
  // thread, as the frame tick delivers completions.
  virtual void soundCompleted(SoundObjectState& state) = 0;
};

}  // namespace lumora
