#pragma once
// The steps of the frame loop that belong to the player's sound: the
// device, streaming sound, event sounds and their completions. The sound
// part of a player (sound/player_sound) implements it; the defaults do
// nothing, so a player without sound still runs its loop.
#include <cstdint>

namespace lumora {

struct Character;
class Movie;
struct Instance;
struct Timeline;

class SoundPort {
 public:
  virtual ~SoundPort() = default;

  // At each tick, before the other devices and connections: a sound device
  // without a timer of its own plays on.
  virtual void serviceDevice() {}

  // Frames the streaming-sound master is behind its sound, or -1 when no
  // timeline's streaming sound is playing.
  virtual int streamingSoundFramesBehind() { return -1; }
  // A timeline that plays its own streaming sound and has caught up with
  // it waits instead of advancing.
  virtual bool waitsForItsSound(const Timeline& timeline) { return false; }
  virtual void releaseStreamingSound(Timeline& timeline) {}
  virtual void dispatchSoundCompletions() {}

  // The sound of a button transition: the sound character and the position
  // of its sound-info record in the button's movie.
  virtual void startButtonSound(const Character& sound, int32_t infoPosition) {}
  // T_START_SOUND on a timeline: the sound character and the position of
  // its sound-info record.
  virtual void startSound(Timeline& timeline, const Character& sound, int32_t infoPosition) {}
  // T_STREAM_HEAD and T_STREAM_HEAD2 (the cursor at the body), and a
  // T_STREAM_BLOCK the timeline plays (the cursor at the body, its tag
  // start in cursor.tagStart). Return -1 for corrupt data.
  virtual int streamHead(Timeline& timeline) { return 0; }
  virtual int streamBlock(Timeline& timeline) { return 0; }
  // A_STOP_SOUNDS: every sound stops.
  virtual void stopSounds() {}
  // An instance leaves the display list (its timeline still exists):
  // sounds whose transforms it gave take them from elsewhere.
  virtual void instanceRemoved(Instance& instance) {}

  // A movie leaves memory: the sounds defined in it stop, and its own
  // streaming sound is forgotten.
  virtual void movieReleased(Movie& movie) {}

  // The player closes: every sound and stream stops.
  virtual void stopAll() {}
};

}  // namespace lumora
