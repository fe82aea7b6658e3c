/*
 * Receives the sound part's reports for the scripts. Attaching a PlayerSound also makes it the
 * embedder's sound service. Holds keep a Sound object alive while its channels play, and a
 * finished sound calls onSoundComplete on its object.
 */
#include "bindings/script_sound_objects.h"

#include "bindings/player_scripts.h"
#include "script/vm/atom.h"
#include "script/vm/function_object.h"
#include "script/vm/script_object.h"
#include "sound/player_sound.h"

namespace lumora {

void ScriptSoundObjects::detach() {
  if (sound_) sound_->setObjectListener(nullptr);
}

void ScriptSoundObjects::soundAttached(PlayerSound* sound) {
  sound_ = sound;
  scripts_.embedder().setSounds(sound);
}

void ScriptSoundObjects::holdObject(SoundObjectState& state) {
  if (state.object) state.object->hold();
}

void ScriptSoundObjects::releaseObject(SoundObjectState& state) {
  if (state.object) state.object->unhold();
}

void ScriptSoundObjects::soundCompleted(SoundObjectState& state) {
  ScriptObject* object = state.object;
  if (!object) return;
  // The hold keeps the object alive across the script call, even if the handler drops its last
  // reference.
  ObjectHold keep(object);
  static AtomRef name = Atom::intern("onSoundComplete");
  ScriptValue ignored;
  callMethod(scripts_.runtime(), ScriptValue::object(object), name.get(), {}, ignored);
}

}  // namespace lumora
