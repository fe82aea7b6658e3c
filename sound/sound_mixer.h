#pragma once
// The player's mixer: the list of playing channels, the output buffers it
// fills whole and hands to the device, and the queue of finished script
// sounds. The device's periodic service pass fills every free buffer; the
// device reports each played buffer by index, which credits the streams'
// played frames. Under starvation (nearly every buffer free at a pass) one
// more buffer is added, up to the limit; after more silent buffers in a row
// than there are buffers, the device is closed until the next start.
//
// Threads: the main thread starts and stops channels and drains the
// completion queue; the service pass (and the stream feeds it calls) and
// the device's completions may run on other threads. The recursive mixer
// lock guards the channel list, the channels' mixer-written fields, the
// completion queue and the scratch buffers.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/player/sound_transform.h"
#include "sound/audio_output.h"
#include "sound/sound_channel.h"
#include "sound/sound_format.h"

namespace lumora {

class Movie;

struct SoundMixerSettings {
  int32_t bufferBytes = 8192;     // proposed per output buffer at 16-bit stereo
  int initialBuffers = 4;
  int maxBuffers = SoundChannel::kMaxBuffers;
  int maxLiveChannels = 8;
  int maxScratchBuffers = 8;      // channels past these are decoded without being heard
  int completionSlots = 16;       // finished sounds kept between two ticks
};

class SoundMixer final : public AudioOutputClient {
 public:
  using Clock = std::function<int32_t()>;

  SoundMixer(AudioOutput& device, Clock clock, SoundMixerSettings settings = {});
  ~SoundMixer() override;
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Adds a channel (event sound or stream); false when it was refused.
  bool start(const std::shared_ptr<SoundChannel>& channel);
  void stopAll();
  // Channels of an owner; with a name, only those whose sound's export
  // name matches it (ASCII case-insensitive).
  void stopOwner(const Timeline* owner, const char* exportName = nullptr);
  void stopDefinition(const SoundDefinition* definition);
  // Channels that report to a script object's state.
  void stopObject(const SoundObjectState* state);
  // The movie leaves memory: its sounds stop; sounds its timeline started
  // from other movies play on without an owner.
  void movieReleased(const Movie& movie);
  bool isPlaying(const SoundDefinition* definition);
  // A removed instance no longer gives transforms: its channels take the
  // replacement (the level root), or none when the root itself goes.
  void instanceRemoved(const Instance& instance, Instance* replacement);
  // Marks a channel done and unlinks it at the next start or stop.
  void release(SoundChannel& channel);

  // The movie-wide transform, applied after every clip's.
  SoundTransform& movieTransform() { return movieTransform_; }

  // AudioOutputClient.
  void service() override;
  void bufferCompleted(int index) override;

  // The script sounds finished since the last call, oldest first.
  std::vector<std::shared_ptr<SoundObjectState>> takeCompletions();
  // Queues a finished script sound (also used by streams); dropped when full.
  void queueCompletion(const std::shared_ptr<SoundObjectState>& state);

  std::recursive_mutex& lock() { return lock_; }
  uint32_t outputFormat() const { return outputFormat_; }
  int32_t bufferLength() const { return bufferLength_; }  // 44.1 kHz units per output buffer
  int bufferCount() const { return int(buffers_.size()); }
  bool deviceOpen() const { return device_.isOpen(); }
  int liveChannels();
  int32_t now() const { return clock_(); }

 private:
  struct OutputBuffer {
    std::vector<uint8_t> data;
    bool inUse = false;
  };

  void chooseOutputFormat();
  bool openDevice();
  void closeDevice();
  bool addBuffer();
  void removeDoneChannels();
  void fillBuffer(int index);
  void mixBuffer(int index);
  // Decode one channel's share of a buffer into `scratch` (null: heard by
  // nobody).
  void produceEventFrames(SoundChannel& channel, uint8_t* scratch, int32_t frames);
  void produceStreamFrames(SoundChannel& channel, uint8_t* scratch, int32_t frames, int bufferIndex);
  void finishChannel(SoundChannel& channel, uint8_t* scratch, int32_t framesLeft);
  SoundTransform transformFor(const SoundChannel& channel) const;
  void applyTransform(uint8_t* buffer, int32_t frames, const SoundTransform& t) const;

  AudioOutput& device_;
  Clock clock_;
  SoundMixerSettings settings_;
  std::recursive_mutex lock_;
  std::vector<std::shared_ptr<SoundChannel>> channels_;
  SoundTransform movieTransform_;

  uint32_t outputFormat_ = kStandardOutputFormat;
  int32_t bufferLength_ = 0;
  int32_t framesPerBuffer_ = 0;
  int32_t bytesPerBuffer_ = 0;
  std::vector<OutputBuffer> buffers_;
  std::vector<std::vector<uint8_t>> scratch_;
  int silentBuffers_ = 0;
  bool growthSuppressed_ = false;
  bool serviceBusy_ = false;
  std::vector<std::shared_ptr<SoundObjectState>> completions_;

};

}  // namespace lumora
