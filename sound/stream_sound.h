#pragma once
// Streaming sound: each timeline with a stream head plays its frames'
// stream blocks through one mixer channel, fed by a read-ahead that reads
// the timeline's tags ahead of the display, one frame per call, on the
// mixer's thread. While such a stream plays, the player advances frames as
// far as the sound has been heard: the first live stream (not of a loaded
// sound) sets the pace, other timelines with their own streams wait for
// theirs.
//
// Stream position in timeline frames = (spf / 2 + frames played + extra)
// / spf, where spf is the stream's frames per timeline frame and extra
// estimates what was heard since the last buffer completion (44 frames per
// ms, at most 63 ms, none while starved).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "sound/sound_channel.h"
#include "sound/sound_definition.h"

namespace lumora {

class Player;
class SoundMixer;
class StreamCursor;
struct Character;
struct Timeline;

class StreamSounds {
 public:
  StreamSounds(Player& player, SoundMixer& mixer);
  ~StreamSounds();

  // _soundbuftime: seconds of frames that must be loaded before a stream
  // that ran out of data resumes.
  void setBufferSeconds(int32_t seconds) { bufferSeconds_ = seconds; }
  // How the read-ahead starts the event sounds it meets.
  using SoundStarter = std::function<void(Timeline&, const Character&, int32_t infoPosition)>;
  void setSoundStarter(SoundStarter starter) { startSound_ = std::move(starter); }

  // T_STREAM_HEAD, T_STREAM_HEAD2 with the timeline's cursor at the body.
  int streamHead(Timeline& timeline);
  // A T_STREAM_BLOCK the timeline executes: starts its stream if it has none.
  int streamBlock(Timeline& timeline);
  // Stops and releases the timeline's stream (gotos, wraps, the end, removal).
  void stopStream(Timeline& timeline);
  void stopAll();
  // Forgets a timeline that is going away.
  void forget(Timeline& timeline);

  // Frames the pacing stream is ahead of its timeline (0 or less: wait), or
  // -1 when no stream sets the pace.
  int framesBehind();
  bool waitsForItsSound(const Timeline& timeline);
  // The stream position in frames of a timeline's live stream, -1 without.
  int32_t streamPosition(const Timeline& timeline);

 private:
  struct Stream;

  Stream* find(const Timeline& timeline);
  bool readAhead(Stream& s, SoundChannel& channel);
  void loadBlock(Stream& s, SoundChannel& channel, StreamCursor& cursor);
  bool live(const Stream& s) const;
  int32_t position(const Stream& s) const;

  Player& player_;
  SoundMixer& mixer_;
  int32_t bufferSeconds_ = 5;
  SoundStarter startSound_;
  std::unordered_map<const Timeline*, std::unique_ptr<Stream>> streams_;
  const Timeline* pacing_ = nullptr;
  std::array<int32_t, 5> latency_{};
  int latencyNext_ = 0;
};

}  // namespace lumora
