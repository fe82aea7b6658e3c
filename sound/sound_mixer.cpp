/*
 * The player's side starts and stops channels under a lock, while the device, through service and
 * bufferCompleted, asks for output buffers to be filled. Each live channel is decoded into its own
 * scratch buffer at the sound's rate, converted to the output format, and given its envelope and
 * transform. The scratch buffers are then summed with clamping. Stream channels pull blocks
 * through their feed and record the frames placed in each buffer, which bufferCompleted turns into
 * frames played. Finished script sounds queue completions for takeCompletions.
 */
#include "sound/sound_mixer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "sound/sound_object_state.h"
#include "sound/sample_conversion.h"
#include "sound/sound_envelope.h"

namespace lumora {

namespace {

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

SoundMixer::SoundMixer(AudioOutput& device, Clock clock, SoundMixerSettings settings)
    : device_(device), clock_(std::move(clock)), settings_(settings) {
  // Buffer indices also index each channel's bufferFrames, hence the cap of kMaxBuffers; at least
  // 2 buffers are kept.
  settings_.maxBuffers = std::clamp(settings_.maxBuffers, 2, int(SoundChannel::kMaxBuffers));
  settings_.initialBuffers = std::clamp(settings_.initialBuffers, 2, settings_.maxBuffers);
  chooseOutputFormat();
}

SoundMixer::~SoundMixer() {
  stopAll();
  closeDevice();
}

// The proposed 44.1 kHz 16-bit stereo, narrowed by what the device plays;
// the narrowings accumulate.
void SoundMixer::chooseOutputFormat() {
  int rateCode = 3;
  bool wide = true, stereo = true;
  // Without 44.1 kHz 16-bit mono the rate drops to 22050 Hz. Without 22050 Hz 16-bit mono it drops
  // to at most 11025 Hz and 8-bit. Without 22050 Hz 16-bit stereo the output becomes mono.
  if (!device_.supports(makeSoundFormat(0, 3, true, false))) rateCode = 2;
  if (!device_.supports(makeSoundFormat(0, 2, true, false))) {
    rateCode = std::min(rateCode, 1);
    wide = false;
  }
  if (!device_.supports(makeSoundFormat(0, 2, true, true))) stereo = false;
  outputFormat_ = makeSoundFormat(0, rateCode, wide, stereo);
  // bufferLength_ is in 44.1 kHz units: say 4096 bytes at 22050 Hz 16-bit stereo give 1024 frames,
  // 2048 units, and framesPerBuffer_ 1024.
  bufferLength_ = (settings_.bufferBytes / soundBytesPerFrame(outputFormat_)) << soundRateShift(outputFormat_);
  framesPerBuffer_ = bufferLength_ >> soundRateShift(outputFormat_);
  bytesPerBuffer_ = framesPerBuffer_ * soundBytesPerFrame(outputFormat_);
}

int SoundMixer::liveChannels() {
  std::lock_guard guard(lock_);
  return int(std::count_if(channels_.begin(), channels_.end(), [](const auto& c) { return !c->done; }));
}

// ---- starting and stopping ---------------------------------------------

bool SoundMixer::start(const std::shared_ptr<SoundChannel>& ch) {
  // The decoder is made before the channel limit is checked, and a stop request still stops its
  // definition when the limit refuses the channel. On any false return the channel does not play.
  if (!ch || !ch->definition) return false;
  std::unique_lock guard(lock_);
  const int live = liveChannels();
  ch->decoder = createSoundDecoder(ch->definition->format);
  if (!ch->decoder) return false;
  const SoundDefinition& def = *ch->definition;
  const int shift = soundRateShift(def.format);
  if (live >= settings_.maxLiveChannels) {
    if (!ch->isStream() && ch->stopRequest()) stopDefinition(ch->definition);
    return false;
  }
  if (!ch->isStream()) {
    if (ch->stopRequest()) {
      stopDefinition(ch->definition);
      return false;
    }
    if (ch->noMultiple() && isPlaying(ch->definition)) return false;
    // A stop request plays nothing itself. In and out points are 44.1 kHz units, so at 22050 Hz an
    // in point of 44100 starts at frame 22050. The end is capped at the sample count, and an empty
    // range is refused.
    ch->position = ch->inPoint >> shift;
    ch->end = std::min<int64_t>(ch->outPoint >> shift, def.sampleCount);
    if (ch->end <= ch->position) return false;
    ch->decoder->setup(def, true);
    if (ch->position > 0) ch->decoder->decode(nullptr, int32_t(ch->position));
  } else {
    if (def.sampleCount <= 0) return false;  // a stream position would divide by it
    ch->bufferFrames.fill(0);
    ch->completionTime = clock_();
    ch->decoder->setup(def, true);
  }
  ch->havePrevious = false;
  removeDoneChannels();
  channels_.push_back(ch);
  ch->mixer = this;
  // The first start opens the device after releasing the lock. If opening fails, every channel
  // stops and the start is refused.
  if (!device_.isOpen()) {
    guard.unlock();
    if (!openDevice()) {
      stopAll();
      return false;
    }
  }
  return true;
}

void SoundMixer::release(SoundChannel& channel) {
  std::lock_guard guard(lock_);
  channel.done = true;
}

// Called with lock_ held.
void SoundMixer::removeDoneChannels() {
  std::erase_if(channels_, [](const std::shared_ptr<SoundChannel>& c) { return c->done; });
}

void SoundMixer::stopAll() {
  std::lock_guard guard(lock_);
  for (auto& c : channels_) c->done = true;
  removeDoneChannels();
}

void SoundMixer::stopOwner(const Timeline* owner, const char* name) {
  std::lock_guard guard(lock_);
  for (auto& c : channels_) {
    if (c->owner != owner) continue;
    // With a name, only channels whose sound character has a matching export name (ignoring case)
    // stop; a null name stops all of the owner's channels.
    if (name && !(c->soundCharacter && c->soundCharacter->exportName &&
                  equalsIgnoringCase(c->soundCharacter->exportName, name)))
      continue;
    c->done = true;
  }
  removeDoneChannels();
}

void SoundMixer::stopDefinition(const SoundDefinition* definition) {
  std::lock_guard guard(lock_);
  for (auto& c : channels_)
    if (c->definition == definition) c->done = true;
  removeDoneChannels();
}

void SoundMixer::stopObject(const SoundObjectState* state) {
  std::lock_guard guard(lock_);
  for (auto& c : channels_)
    if (c->soundObject.get() == state) c->done = true;
  removeDoneChannels();
}

void SoundMixer::movieReleased(const Movie& movie) {
  std::lock_guard guard(lock_);
  for (auto& c : channels_) {
    // The movie's own sounds stop, while channels it owns keep playing without an owner, so stop
    // requests by owner no longer reach them.
    if (c->soundCharacter && c->soundCharacter->movie == &movie) c->done = true;
    if (c->owner == &movie) c->owner = nullptr;
  }
  removeDoneChannels();
}

bool SoundMixer::isPlaying(const SoundDefinition* definition) {
  std::lock_guard guard(lock_);
  return std::any_of(channels_.begin(), channels_.end(),
                     [definition](const auto& c) { return !c->done && c->definition == definition; });
}

void SoundMixer::instanceRemoved(const Instance& instance, Instance* replacement) {
  std::lock_guard guard(lock_);
  for (auto& c : channels_)
    if (c->transformSource == &instance) c->transformSource = isLevelRoot(instance) ? nullptr : replacement;
}

// ---- the device ---------------------------------------------------------

bool SoundMixer::addBuffer() {
  OutputBuffer b;
  b.data.assign(size_t(bytesPerBuffer_), soundZeroByte(outputFormat_));
  buffers_.push_back(std::move(b));
  return true;
}

bool SoundMixer::openDevice() {
  silentBuffers_ = 0;
  while (int(buffers_.size()) < settings_.initialBuffers) addBuffer();
  // Buffer length in milliseconds: 1024 units give 10240 / 441 = 23 ms, and half of that (at least
  // 1) goes to the device.
  const int32_t bufferMs = int32_t(int64_t(bufferLength_) * 10 / 441);
  if (!device_.open(outputFormat_, bytesPerBuffer_, std::max(1, bufferMs / 2), this)) {
    closeDevice();
    return false;
  }
  std::lock_guard guard(lock_);
  serviceBusy_ = false;
  // The first service after opening finds every buffer free; without this flag that would count as
  // a drained queue and add a buffer.
  growthSuppressed_ = true;
  return true;
}

void SoundMixer::closeDevice() {
  device_.close();
  std::lock_guard guard(lock_);
  for (OutputBuffer& b : buffers_) b.inUse = false;
}

void SoundMixer::bufferCompleted(int index) {
  std::lock_guard guard(lock_);
  // Called when buffer `index` has played. Out-of-range indices are ignored. Each channel's frames
  // in that buffer move into framesPlayed.
  if (index < 0 || index >= int(buffers_.size())) return;
  buffers_[size_t(index)].inUse = false;
  const int32_t now = clock_();
  for (auto& c : channels_) {
    c->framesPlayed += c->bufferFrames[size_t(index)];
    c->bufferFrames[size_t(index)] = 0;
    c->completionTime = now;
  }
}

void SoundMixer::service() {
  // serviceBusy_ is tested again under the lock, so a call arriving while a fill runs returns at
  // once.
  if (!device_.isOpen() || serviceBusy_) return;
  {
    std::lock_guard guard(lock_);
    if (serviceBusy_) return;
    serviceBusy_ = true;
    int filled = 0;
    // The second sweep takes buffers that completed during the first.
    for (int sweep = 0; sweep < 2; ++sweep) {
      for (int i = 0; i < int(buffers_.size()); ++i) {
        if (buffers_[size_t(i)].inUse) continue;
        fillBuffer(i);
        ++filled;
      }
    }
    if (growthSuppressed_) {
      growthSuppressed_ = false;
    } else if (filled >= int(buffers_.size()) - 1 && int(buffers_.size()) < settings_.maxBuffers) {
      addBuffer();
    }
  }
  // More silent buffers in a row than the queue holds closes the device; the next start reopens
  // it.
  if (silentBuffers_ > int(buffers_.size())) closeDevice();
  serviceBusy_ = false;
}

void SoundMixer::fillBuffer(int index) {
  mixBuffer(index);
  OutputBuffer& b = buffers_[size_t(index)];
  b.inUse = true;
  device_.write(index, b.data.data(), bytesPerBuffer_);
}

// ---- mixing -------------------------------------------------------------

void SoundMixer::mixBuffer(int index) {
  // Four bytes per 44.1 kHz unit is the largest intermediate convertSamples needs at any rate.
  const size_t scratchBytes = size_t(bufferLength_) * 4;
  int used = 0;
  bool anyLive = false;
  // Channels started by a stream feed during this pass join at the end.
  for (size_t i = 0; i < channels_.size(); ++i) {
    std::shared_ptr<SoundChannel> ch = channels_[i];
    if (ch->soundObject && ch->soundObject->abandoned) ch->done = true;
    if (ch->done) continue;
    anyLive = true;
    uint8_t* scratch = nullptr;
    // Channels past maxScratchBuffers still run with a null destination, so they advance and
    // finish on time but are not heard.
    if (used < settings_.maxScratchBuffers) {
      if (int(scratch_.size()) <= used) scratch_.emplace_back(scratchBytes, 0);
      scratch = scratch_[size_t(used++)].data();
    }
    const SoundDefinition& def = *ch->definition;
    // Frames at the sound's own rate that fill one output buffer: 2048 units at 11025 Hz (shift 2)
    // give 512.
    const int32_t frames = bufferLength_ >> soundRateShift(def.format);
    if (scratch) std::memset(scratch, soundZeroByte(def.format), size_t(frames) * soundBytesPerFrame(def.format));
    if (ch->isStream()) produceStreamFrames(*ch, scratch, frames, index);
    else produceEventFrames(*ch, scratch, frames);
    if (!scratch) continue;
    const int bpf = soundBytesPerFrame(def.format);
    if ((def.format & 0x0F) != (outputFormat_ & 0x0F)) {
      // The last source frame is saved before conversion overwrites it and becomes the next
      // buffer's `previous`. On a channel's first buffer, the first frame is used, so doubling
      // averages it with itself.
      std::array<uint8_t, 4> last{};
      std::memcpy(last.data(), scratch + (frames - 1) * bpf, size_t(bpf));
      if (!ch->havePrevious) {
        std::memcpy(ch->previousFrame.data(), scratch, size_t(bpf));
        ch->havePrevious = true;
      }
      convertSamples(scratch, frames, def.format, outputFormat_, ch->previousFrame);
      ch->previousFrame = last;
    }
    if (ch->pointCount > 0) {
      // The envelope runs over output frames, and its position advances by one buffer's length in
      // 44.1 kHz units.
      applyEnvelope(scratch, framesPerBuffer_, outputFormat_, ch->points.data(), ch->pointCount, ch->envelopePosition);
      ch->envelopePosition += bufferLength_;
    }
    if (ch->transformSource) {
      const SoundTransform t = transformFor(*ch);
      if (!t.isIdentity() && soundIs16Bit(outputFormat_)) applyTransform(scratch, framesPerBuffer_, t);
    }
  }
  uint8_t* out = buffers_[size_t(index)].data.data();
  if (used == 0) {
    std::memset(out, soundZeroByte(outputFormat_), size_t(bytesPerBuffer_));
  } else if (used == 1) {
    std::memcpy(out, scratch_[0].data(), size_t(bytesPerBuffer_));
  } else if (soundIs16Bit(outputFormat_)) {
    const int32_t samples = bytesPerBuffer_ / 2;
    for (int32_t s = 0; s < samples; ++s) {
      int64_t sum = 0;
      for (int u = 0; u < used; ++u) {
        int16_t v;
        std::memcpy(&v, scratch_[size_t(u)].data() + s * 2, 2);
        sum += v;
      }
      const int16_t r = clamp16(sum);
      std::memcpy(out + s * 2, &r, 2);
    }
  } else {
    for (int32_t s = 0; s < bytesPerBuffer_; ++s) {
      int32_t sum = 0;
      for (int u = 0; u < used; ++u) sum += scratch_[size_t(u)][size_t(s)];
      // Each 8-bit channel carries 128, so the extra ones are taken off: two silent channels give
      // 256 - 128 = 128.
      out[s] = uint8_t(std::clamp(sum - 128 * (used - 1), 0, 255));
    }
  }
  silentBuffers_ = anyLive ? 0 : silentBuffers_ + 1;
}

void SoundMixer::produceEventFrames(SoundChannel& ch, uint8_t* at, int32_t n) {
  const SoundDefinition& def = *ch.definition;
  const int shift = soundRateShift(def.format);
  const int bpf = soundBytesPerFrame(def.format);
  while (n > 0) {
    const int32_t k = int32_t(std::min<int64_t>(n, ch.end - ch.position));
    if (k > 0) {
      ch.decoder->decode(at, k);
      ch.position += k;
      if (at) at += k * bpf;
      n -= k;
      if (ch.soundObject) ch.soundObject->position = ch.position << shift;
      continue;
    }
    // Pre-decrement: loops 0 or 1 play once, and 3 plays three times. Each restart resets the
    // decoder and skips to the in point.
    if (--ch.loops > 0) {
      ch.position = ch.inPoint >> shift;
      ch.decoder->setup(def, true);
      if (ch.position > 0) ch.decoder->decode(nullptr, int32_t(ch.position));
      continue;
    }
    finishChannel(ch, at, n);
    return;
  }
}

void SoundMixer::finishChannel(SoundChannel& ch, uint8_t* at, int32_t framesLeft) {
  if (ch.soundObject) queueCompletion(ch.soundObject);
  // The rest of the buffer becomes silence.
  if (at) std::memset(at, soundZeroByte(ch.definition->format), size_t(framesLeft) * soundBytesPerFrame(ch.definition->format));
  ch.done = true;
}

void SoundMixer::produceStreamFrames(SoundChannel& ch, uint8_t* scratch, int32_t n, int index) {
  const SoundDefinition& def = *ch.definition;
  const int shift = soundRateShift(def.format);
  const int bpf = soundBytesPerFrame(def.format);
  const int32_t frames = n;
  uint8_t* at = scratch;
  ch.bufferFrames[size_t(index)] = 0;
  while (n > 0) {
    const int32_t k = std::min(n, ch.blockFramesLeft);
    if (k > 0) {
      if (ch.silence) {
        if (at) std::memset(at, soundZeroByte(def.format), size_t(k) * bpf);
      } else if (ch.decoder->decode(at, k) == 0 && ch.starved) {
        break;
      }
      if (!ch.starved) ch.bufferFrames[size_t(index)] += k;
      if (at) at += k * bpf;
      n -= k;
      ch.blockFramesLeft -= k;
      continue;
    }
    // After a read, frames left mean a real block. A pending negative seek plays -blockSeek frames
    // of silence. Otherwise the channel plays silence for one timeline frame.
    ch.starved = !ch.streamFeed->readAhead(ch);
    if (ch.blockFramesLeft > 0) {
      ch.silence = false;
    } else if (ch.seekPendingInBlock) {
      ch.seekPendingInBlock = false;
      if (ch.blockSeek < 0) {
        ch.blockFramesLeft = -ch.blockSeek;
        ch.blockSeek = 0;
        ch.silence = true;
      }
    } else {
      // A frame without a block plays one frame of silence.
      ch.blockFramesLeft = def.sampleCount;
      ch.silence = true;
    }
    if (ch.soundObject && ch.blockFramesLeft > 0 && !ch.silence)
      ch.soundObject->position += int64_t(def.sampleCount) << shift;
  }
  // The first buffer fades in from 0 to full over its length or 11025 units (a quarter second),
  // whichever is less.
  if (ch.firstBuffer) {
    ch.firstBuffer = false;
    if (scratch) {
      const EnvelopePoint fade[2] = {{0, 0, 0}, {uint32_t(std::min(bufferLength_, 11025)), 32768, 32768}};
      applyEnvelope(scratch, frames, def.format, fade, 2, 0);
    }
  }
  if (ch.streamFeed->streamEnded()) {
    ch.done = true;
    if (ch.soundObject) queueCompletion(ch.soundObject);
  }
}

// ---- transforms -----------------------------------------------------------

SoundTransform SoundMixer::transformFor(const SoundChannel& ch) const {
  SoundTransform t;
  const Instance* source = ch.transformSource;
  // A level root gives only its own transform. Any other source combines its own with those of its
  // sprite ancestors below the level root. Every chain ends with the movie transform.
  if (isLevelRoot(*source)) {
    t = combineSoundTransforms(t, source->soundTransform);
  } else {
    for (const Instance* i = source; i && !isLevelRoot(*i); i = i->parent) {
      if (i == source || (i->character && i->character->kind == CharacterKind::Sprite))
        t = combineSoundTransforms(t, i->soundTransform);
    }
  }
  return combineSoundTransforms(t, movieTransform_);
}

void SoundMixer::applyTransform(uint8_t* buffer, int32_t frames, const SoundTransform& t) const {
  if (!soundIsStereo(outputFormat_)) {
    for (int32_t i = 0; i < frames; ++i) {
      int16_t s;
      std::memcpy(&s, buffer + i * 2, 2);
      s = clamp16(int64_t(s) * t.volume / 100);
      std::memcpy(buffer + i * 2, &s, 2);
    }
    return;
  }
  for (int32_t i = 0; i < frames; ++i) {
    int16_t lr[2];
    std::memcpy(lr, buffer + i * 4, 4);
    const int64_t l = lr[0], r = lr[1];
    // The mix percentages are scaled by the volume percentage, hence the division by 10000: ll
    // 100, lr 0 and volume 50 give l/2.
    lr[0] = clamp16((l * t.ll + r * t.lr) * t.volume / 10000);
    lr[1] = clamp16((l * t.rl + r * t.rr) * t.volume / 10000);
    std::memcpy(buffer + i * 4, lr, 4);
  }
}

// ---- completions ---------------------------------------------------------

void SoundMixer::queueCompletion(const std::shared_ptr<SoundObjectState>& state) {
  std::lock_guard guard(lock_);
  // Completions beyond completionSlots are dropped.
  if (int(completions_.size()) >= settings_.completionSlots) return;
  completions_.push_back(state);
}

std::vector<std::shared_ptr<SoundObjectState>> SoundMixer::takeCompletions() {
  std::lock_guard guard(lock_);
  return std::exchange(completions_, {});
}

}  // namespace lumora
