#pragma once
// The scripts' side of the sound part: while a PlayerSound reports here,
// the Sound objects of the scripts play through it, the objects whose
// channels play are held, and a finished sound calls its object's
// onSoundComplete. PlayerScripts owns one; a host plugs the sound part in
// with PlayerSound::setObjectListener(&scripts.soundObjects()).
#include "sound/sound_object_listener.h"

namespace lumora {

class PlayerScripts;

class ScriptSoundObjects final : public SoundObjectListener {
 public:
  explicit ScriptSoundObjects(PlayerScripts& scripts) : scripts_(scripts) {}
  ~ScriptSoundObjects() override { detach(); }
  ScriptSoundObjects(const ScriptSoundObjects&) = delete;
  ScriptSoundObjects& operator=(const ScriptSoundObjects&) = delete;

  // The attached sound part stops reporting here (its held objects are
  // released first).
  void detach();

  // SoundObjectListener
  void soundAttached(PlayerSound* sound) override;
  void holdObject(SoundObjectState& state) override;
  void releaseObject(SoundObjectState& state) override;
  void soundCompleted(SoundObjectState& state) override;

 private:
  PlayerScripts& scripts_;
  PlayerSound* sound_ = nullptr;
};

}  // namespace lumora
