#pragma once
// One playing sound in the mixer: its definition and decoder, the start
// record's envelope, loops and in/out points, where its transforms come
// from, and the counters that tell how much of it has been heard. Streams
// use the same record with a feed that loads one stream block at a time.
//
// Units: `position` and `end` are frames at the sound's own rate; in and
// out points, envelope marks and the envelope position are 44.1 kHz units.
#include <array>
#include <cstdint>
#include <memory>

#include "sound/sound_decoder.h"
#include "sound/sound_info.h"

namespace lumora {

struct Character;
struct Instance;
struct Timeline;
struct SoundObjectState;
class SoundMixer;
struct SoundChannel;

// The feeding routine of a streaming channel (the stream read-ahead).
class SoundStreamFeed {
 public:
  virtual ~SoundStreamFeed() = default;
  // Loads the next frame's block into the channel; false when starved.
  virtual bool readAhead(SoundChannel& channel) = 0;
  // The stream reached its end tag.
  virtual bool streamEnded() const = 0;
};

struct SoundChannel {
  static constexpr int kMaxBuffers = 32;

  SoundMixer* mixer = nullptr;
  bool done = false;
  const Timeline* owner = nullptr;        // stop requests
  Instance* transformSource = nullptr;    // null: no transforms (button sounds)
  const Character* soundCharacter = nullptr;  // stop by export name; null for streams
  const SoundDefinition* definition = nullptr;
  // What keeps the definition and its data alive when no character does
  // (a sound loaded by a script).
  std::shared_ptr<const void> definitionOwner;
  int pointCount = 0;
  std::array<EnvelopePoint, SoundInfo::kMaxEnvelopePoints> points{};
  uint8_t syncFlags = 0;  // bit 1 stop, bit 0 no multiple
  int32_t loops = 0;
  uint32_t inPoint = 0;
  uint32_t outPoint = 0x7FFFFFFF;

  // Streaming.
  SoundStreamFeed* streamFeed = nullptr;
  std::array<int32_t, kMaxBuffers> bufferFrames{};  // frames put into each output buffer
  int64_t framesPlayed = 0;  // of completed buffers
  int32_t completionTime = 0;
  int32_t blockFramesLeft = 0;
  int32_t blockSeek = 0;
  bool seekPendingInBlock = false;
  bool silence = false;
  bool firstBuffer = true;
  bool starved = false;

  int64_t envelopePosition = 0;
  int64_t position = 0;
  int64_t end = 0;
  bool havePrevious = false;
  std::array<uint8_t, 4> previousFrame{};
  std::unique_ptr<SoundDecoder> decoder;
  std::shared_ptr<SoundObjectState> soundObject;

  bool isStream() const { return streamFeed != nullptr; }
  bool stopRequest() const { return syncFlags & 2; }
  bool noMultiple() const { return syncFlags & 1; }
  // Takes the start record's fields.
  void applyInfo(const SoundInfo& info);
};

}  // namespace lumora
