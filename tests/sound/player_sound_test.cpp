// The sound part reports to its SoundObjectListener: it attaches and
// detaches, holds the object of a state while its channel plays, tells of
// the completion at the frame tick and releases the object after it.
#include "sound/player_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/player/host_operations.h"
#include "core/player/player.h"
#include "core/stage/instance.h"
#include "sound/null_audio_output.h"
#include "sound/sound_format.h"

namespace lumora {
namespace {

struct ClockHost final : HostOperations {
  int32_t now = 1000;
  int32_t clock() override { return now; }
};

class RecordingListener final : public SoundObjectListener {
 public:
  void soundAttached(PlayerSound* sound) override {
    this->sound = sound;
    log.push_back(sound ? "attached" : "detached");
  }
  void holdObject(SoundObjectState& state) override { log.push_back("hold"); }
  void releaseObject(SoundObjectState& state) override { log.push_back("release"); }
  void soundCompleted(SoundObjectState& state) override { log.push_back("completed"); }

  PlayerSound* sound = nullptr;
  std::vector<std::string> log;
};

// A tenth of a second of 44.1 kHz 16-bit stereo silence.
std::shared_ptr<LoadedSound> shortSound() {
  auto sound = std::make_shared<LoadedSound>();
  sound->format = kStandardOutputFormat;
  sound->samples = 4410;
  sound->data.assign(size_t(sound->samples) * 4, 0);
  return sound;
}

struct SoundRig {
  ClockHost host;
  Player player{&host};
  NullAudioOutput device{[this] { return host.now; }};
  PlayerSound sound{player, device};
  Instance owner;
  // The state a Sound object shares; the sound part never looks at the
  // object, so any address stands for one.
  int object = 0;
  std::shared_ptr<SoundObjectState> state = std::make_shared<SoundObjectState>();

  SoundRig() { state->object = reinterpret_cast<ScriptObject*>(&object); }

  // Plays on for a second, a tick every 50 ms.
  void playOn() {
    for (int i = 0; i < 20; ++i) {
      host.now += 50;
      device.pump();
      sound.dispatchSoundCompletions();
    }
  }
};

TEST(PlayerSound, ReportsItsObjectsToTheListener) {
  SoundRig rig;
  RecordingListener listener;
  rig.sound.setObjectListener(&listener);
  EXPECT_EQ(listener.sound, &rig.sound);
  ASSERT_TRUE(rig.sound.startLoadedSound(rig.owner, shortSound(), 0, 0, rig.state));
  EXPECT_EQ(listener.log, (std::vector<std::string>{"attached", "hold"}));
  rig.playOn();
  ASSERT_GE(listener.log.size(), 3u);
  EXPECT_EQ(listener.log[2], "completed");
  // Released once: when only the object's record knows the state, or else
  // as the listener goes.
  rig.sound.setObjectListener(nullptr);
  EXPECT_EQ(listener.sound, nullptr);
  EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "release"), 1);
  EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "detached"), 1);
}

// A listener that goes releases what is still held, and hears nothing more.
TEST(PlayerSound, ADetachedListenerReleasesItsObjects) {
  SoundRig rig;
  RecordingListener listener;
  rig.sound.setObjectListener(&listener);
  ASSERT_TRUE(rig.sound.startLoadedSound(rig.owner, shortSound(), 0, 0, rig.state));
  rig.sound.setObjectListener(nullptr);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"attached", "hold", "detached", "release"}));
  rig.playOn();
  EXPECT_EQ(listener.log.size(), 4u);
}

TEST(PlayerSound, TellsItsListenerWhenItGoes) {
  RecordingListener listener;
  {
    SoundRig rig;
    rig.sound.setObjectListener(&listener);
  }
  EXPECT_EQ(listener.log, (std::vector<std::string>{"attached", "detached"}));
}

}  // namespace
}  // namespace lumora
