#pragma once
// The sound part of a player: its mixer and streams, the sounds that tags,
// buttons and scripts start, and the completions of script sounds that the
// frame tick delivers to its SoundObjectListener. It is the player's
// SoundPort; a host makes one over its output device and plugs it and the
// scripts' listener in (see host/player_assembly).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/player/sound_port.h"
#include "sound/sound_object_listener.h"
#include "sound/sound_object_state.h"
#include "sound/sound_service.h"
#include "sound/audio_output.h"
#include "sound/sound_info.h"
#include "sound/sound_mixer.h"
#include "sound/stream_sound.h"

namespace lumora {

class Player;
struct Character;
struct Instance;
struct Timeline;

class PlayerSound final : public SoundPort, public SoundService {
 public:
  PlayerSound(Player& player, AudioOutput& device, SoundMixerSettings settings = {});
  ~PlayerSound() override;
  PlayerSound(const PlayerSound&) = delete;
  PlayerSound& operator=(const PlayerSound&) = delete;

  // Where the Sound objects that play here are held and hear that their
  // sounds completed (null: nowhere). The listener is told with
  // soundAttached(); one that goes first releases its objects.
  void setObjectListener(SoundObjectListener* listener);

  SoundMixer& mixer() { return mixer_; }
  StreamSounds& streams() { return streams_; }

  // SoundPort, the player's sound operations. The device is pumped at
  // each tick (a device with a timer of its own ignores it).
  void serviceDevice() override { device_.pump(); }
  void startSound(Timeline& timeline, const Character& sound, int32_t infoPosition) override;
  void startButtonSound(const Character& sound, int32_t infoPosition) override;
  int streamHead(Timeline& timeline) override { return streams_.streamHead(timeline); }
  int streamBlock(Timeline& timeline) override { return streams_.streamBlock(timeline); }
  void releaseStreamingSound(Timeline& timeline) override { streams_.stopStream(timeline); }
  int streamingSoundFramesBehind() override { return streams_.framesBehind(); }
  bool waitsForItsSound(const Timeline& timeline) override { return streams_.waitsForItsSound(timeline); }
  void dispatchSoundCompletions() override;
  void instanceRemoved(Instance& instance) override;
  void movieReleased(Movie& movie) override;
  void stopSounds() override { stopAll(); }
  void stopAll() override;

  // SoundService, for the Sound objects of scripts.
  std::shared_ptr<const LoadedSound> makeLoadedSound(const std::vector<uint8_t>& file) override;
  SoundTransform* movieTransform() override { return &mixer_.movieTransform(); }
  bool startSound(Instance& owner, const Character& sound, double offsetSeconds, int32_t loops,
                  const std::shared_ptr<SoundObjectState>& state) override;
  bool startLoadedSound(Instance& owner, const std::shared_ptr<const LoadedSound>& sound, double offsetSeconds,
                        int32_t loops, const std::shared_ptr<SoundObjectState>& state) override;
  void stopSounds(const Instance* owner, const char* exportName) override;
  void stopStream(Instance& owner) override;
  void stopSoundsOf(const SoundObjectState& state) override { mixer_.stopObject(&state); }

  // An event sound started by a tag (`info` set) or a script (an offset in
  // seconds and a loop count, and the object's state). False when refused.
  bool startEventSound(const Timeline* owner, Instance* transformSource, const Character& sound,
                       const SoundInfo* info, double offsetSeconds = 0, int32_t loops = 0,
                       std::shared_ptr<SoundObjectState> object = nullptr);

 private:
  bool startChannel(std::shared_ptr<SoundChannel> channel, const SoundInfo* info, double offsetSeconds,
                    int32_t loops, std::shared_ptr<SoundObjectState> object);
  // Script objects that started channels are held until their channels and
  // queued completions are gone.
  void holdObject(const std::shared_ptr<SoundObjectState>& object);
  void releaseUnusedObjects();

  Player& player_;
  AudioOutput& device_;
  SoundMixer mixer_;
  StreamSounds streams_;
  SoundObjectListener* listener_ = nullptr;
  std::vector<std::shared_ptr<SoundObjectState>> heldObjects_;
};

}  // namespace lumora
