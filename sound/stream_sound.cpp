/*
 * Keeps one streaming sound per timeline and paces timelines by it. streamHead stores the format a
 * stream head tag gives. When a block tag is met with no channel playing, streamBlock starts a
 * mixer channel whose feed is the Stream. From then on the mixer calls readAhead through that
 * feed, and readAhead walks the timeline's tags one frame ahead of playback, loading each block
 * into the channel's decoder. position turns the channel's played frames into a timeline frame,
 * and framesBehind and waitsForItsSound use it to let the timeline keep up with the sound or wait
 * for it. The mixer lock guards the stream map and the fields the service pass shares with the
 * main thread.
 */
#include "sound/stream_sound.h"

#include <algorithm>

#include "core/movie/definition_tags.h"
#include "base/frame_clock.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "core/stage/timeline.h"
#include "core/stage/timeline_control.h"
#include "sound/sound_format.h"
#include "sound/sound_mixer.h"

namespace lumora {

// The per-timeline feed the mixer's channel pulls from. readAheadPosition and frameCounter run
// ahead of the timeline's own cursor and frame, and ended reports the end of the tag list to the
// mixer.
struct StreamSounds::Stream final : SoundStreamFeed {
  StreamSounds* owner = nullptr;
  Timeline* timeline = nullptr;
  SoundDefinition definition;
  std::shared_ptr<SoundChannel> channel;
  int32_t readAheadPosition = 0;
  int32_t frameCounter = 0;
  bool waitingForData = true;
  bool ended = false;
  bool seekPending = false;

  bool readAhead(SoundChannel& ch) override { return owner->readAhead(*this, ch); }
  bool streamEnded() const override { return ended; }
};

StreamSounds::StreamSounds(Player& player, SoundMixer& mixer) : player_(player), mixer_(mixer) {}

StreamSounds::~StreamSounds() { stopAll(); }

StreamSounds::Stream* StreamSounds::find(const Timeline& t) {
  auto it = streams_.find(&t);
  return it == streams_.end() ? nullptr : it->second.get();
}

// Reads a stream head tag. For MP3 it also reads a latency seek. A malformed head leaves any
// earlier definition untouched, and a repeated head replaces the format but keeps the Stream and
// its channel.
int StreamSounds::streamHead(Timeline& t) {
  StreamCursor& c = t.cursor;
  c.readU8();  // the playback format proposed: not used
  const uint8_t format = c.readU8();
  const uint16_t samplesPerFrame = c.readU16();
  const uint16_t latencySeek = soundFormatCode(format) == kSoundMp3 ? c.readU16() : 0;
  if (c.error || c.position > c.tagEnd) return 0;
  std::lock_guard guard(mixer_.lock());
  auto& slot = streams_[&t];
  if (!slot) {
    slot = std::make_unique<Stream>();
    slot->owner = this;
    slot->timeline = &t;
  }
  // Data stays null until loadBlock points it at a block's body.
  slot->definition = SoundDefinition{format, samplesPerFrame, nullptr, 0, latencySeek};
  return 0;
}

int StreamSounds::streamBlock(Timeline& t) {
  Stream* s = find(t);
  // A block met while the channel still plays is already covered by the read-ahead, so only a
  // missing or finished channel starts a new one.
  if (!s || (s->channel && !s->channel->done)) return 0;
  if (!t.playing || soundFormatCode(s->definition.format) > 6 || !player_.running()) return 0;
  if (s->definition.sampleCount <= 0) return 0;
  auto ch = std::make_shared<SoundChannel>();
  ch->definition = &s->definition;
  // Credits the frames before the current one so position matches the timeline, e.g. 1470 samples
  // per frame at frame 10 gives 14700.
  ch->framesPlayed = t.currentFrame >= 1 ? int64_t(s->definition.sampleCount) * t.currentFrame : 0;
  ch->owner = &t;
  ch->streamFeed = s;
  ch->transformSource = t.root;
  std::lock_guard guard(mixer_.lock());
  s->ended = false;
  s->frameCounter = t.currentFrame;
  // Read-ahead restarts at this block tag itself, so the block that triggered the start is the
  // first one loaded.
  s->readAheadPosition = t.cursor.tagStart;
  s->definition.data = nullptr;
  s->definition.dataLength = 0;
  if (!mixer_.start(ch)) return 0;
  s->channel = ch;
  t.streamReadAhead = true;
  return 0;
}

void StreamSounds::stopStream(Timeline& t) {
  std::lock_guard guard(mixer_.lock());
  Stream* s = find(t);
  if (!s) return;
  if (s->channel) {
    mixer_.release(*s->channel);
    s->channel.reset();
  }
  t.streamReadAhead = false;
  // A level timeline waits again for enough loaded data before its next start reads ahead.
  s->waitingForData = isLevelTimeline(t);
}

void StreamSounds::stopAll() {
  std::lock_guard guard(mixer_.lock());
  for (auto& [timeline, s] : streams_) stopStream(*s->timeline);
}

void StreamSounds::forget(Timeline& t) {
  stopStream(t);
  std::lock_guard guard(mixer_.lock());
  streams_.erase(&t);
  if (pacing_ == &t) pacing_ = nullptr;
}

// Called by the mixer when the channel has used up its block: reads one
// frame's tags, loading the frame's block, defining and starting the sounds
// met on the way.
bool StreamSounds::readAhead(Stream& s, SoundChannel& ch) {
  if (s.ended) return false;
  Timeline& t = *s.timeline;
  Movie* movie = t.movie;
  if (!movie) return false;
  if (s.waitingForData) {
    const int32_t interval = player_.frameDelay() > 0 ? player_.frameDelay() : 100;
    // Converts the buffer time to movie frames, e.g. 5 seconds at 83 ms per frame needs 60 frames
    // loaded past frameCounter.
    const int32_t needed = bufferSeconds_ * 1000 / interval;
    const int32_t loaded = movie->dataEnded() ? Movie::kAllFramesLoaded : movie->framesLoaded;
    if (loaded < s.frameCounter + needed) return false;
    s.waitingForData = false;
  }
  // Works on a copy so the timeline's own cursor is not moved.
  StreamCursor c = t.cursor;
  c.position = s.readAheadPosition;
  c.bitCount = 0;
  for (;;) {
    // The end of what arrived from a source that ended is the end of the list.
    if (&t == movie && movie->listEndsAt(c.position)) {
      s.ended = true;
      return true;
    }
    TagHeaderInfo info;
    const int code = readTagHeader(c, movie->bytesPresent, &info);
    if (code == kTagIncomplete) {
      if (movie->dataEnded()) {
        s.ended = true;
        return true;
      }
      s.waitingForData = true;
      return false;
    }
    if (code == kTagCorrupt) {
      movie->requestQuit(info.start, "stream read-ahead: " + describeTagHeaderFault(info));
      return false;
    }
    // Recorded before the tag is handled, so the next pass resumes after this tag whatever the
    // handler reads.
    s.readAheadPosition = c.tagEnd;
    switch (code) {
      case T_END:
        s.ended = true;
        return true;
      case T_SHOW_FRAME:
        ++s.frameCounter;
        // One call delivers at most one frame's tags; the mixer calls again when the block runs
        // out.
        return true;
      case T_SOUND: {
        // A throwaway timeline lets the definition handler read this tag without touching t's
        // cursor.
        Timeline reader;
        reader.movie = movie;
        reader.cursor = c;
        doDefinitionTag(reader, code);
        break;
      }
      case T_START_SOUND: {
        const uint16_t id = c.readU16();
        const Character* sound = movie->dictionary.find(id);
        if (!c.error && sound && sound->kind == CharacterKind::Sound && startSound_)
          startSound_(t, *sound, c.position);
        break;
      }
      case T_STREAM_BLOCK:
        loadBlock(s, ch, c);
        break;
      default:
        break;
    }
    c.position = s.readAheadPosition;
  }
}

void StreamSounds::loadBlock(Stream& s, SoundChannel& ch, StreamCursor& c) {
  SoundDefinition& def = s.definition;
  const int code = soundFormatCode(def.format);
  int32_t bodyStart = c.position;
  const int32_t bodyBytes = c.tagEnd - c.position;
  ch.seekPendingInBlock = false;
  if (code == kSoundMp3) {
    // An MP3 block begins with its sample count and a signed seek; the audio body follows them.
    ch.blockFramesLeft = c.readU16();
    ch.blockSeek = int16_t(c.readU16());
    ch.seekPendingInBlock = true;
    bodyStart = c.position;
  } else if (code == kSoundBlockCodec5 || code == kSoundBlockCodec6) {
    // Each body byte gives four frames.
    ch.blockFramesLeft = bodyBytes * 4;
  } else {
    ch.blockFramesLeft = def.sampleCount;
  }
  if (c.error) {
    ch.blockFramesLeft = 0;
    return;
  }
  def.data = c.data + bodyStart;
  def.dataLength = c.tagEnd - bodyStart;
  const int32_t seek = def.seekSamples;
  // The definition's seek is zeroed around setup so the per-block setup does not apply it, then
  // restored.
  def.seekSamples = 0;
  ch.decoder->setup(def, s.timeline->soundResync);
  def.seekSamples = seek;
  if (code != kSoundMp3) {
    s.timeline->soundResync = false;
    return;
  }
  if (s.timeline->soundResync) {
    s.timeline->soundResync = false;
    // A resync arms a seek for the next block that has frames, or keeps it armed while the seek is
    // negative.
    if (ch.blockFramesLeft > 0 || ch.blockSeek < 0) s.seekPending = true;
  }
  if (s.seekPending && ch.blockFramesLeft > 0) {
    s.seekPending = false;
    ch.blockFramesLeft -= ch.blockSeek;
    // A positive seek is decoded with no output, dropping those frames from the block's start.
    if (ch.blockSeek > 0) ch.decoder->decode(nullptr, ch.blockSeek);
    if (ch.blockSeek < 0) s.seekPending = true;
  }
}

bool StreamSounds::live(const Stream& s) const { return s.channel && s.channel->mixer && !s.channel->done; }

int32_t StreamSounds::position(const Stream& s) const {
  const SoundChannel& ch = *s.channel;
  const int32_t spf = s.definition.sampleCount;
  int64_t extra = 0;
  if (!ch.starved) {
    // Adds the time since the last completed buffer, capped at 63 ms, at 44 units per ms scaled by
    // the rate. Example: 14700 frames played, 10 ms since, 1470 per frame gives (735 + 14700 +
    // 440) / 1470 = 10.
    const int32_t since = std::clamp(clockDifference(mixer_.now(), ch.completionTime), 0, 63);
    extra = (int64_t(since) * 44) >> soundRateShift(s.definition.format);
  }
  return int32_t((spf / 2 + ch.framesPlayed + extra) / spf);
}

int32_t StreamSounds::streamPosition(const Timeline& t) {
  std::lock_guard guard(mixer_.lock());
  Stream* s = find(t);
  return s && live(*s) ? position(*s) : -1;
}

// Picks the first timeline in display-list order with a live, unstarved stream. It becomes
// pacing_, and the result is how many frames its sound is ahead; -1 means no stream paces.
int StreamSounds::framesBehind() {
  std::lock_guard guard(mixer_.lock());
  pacing_ = nullptr;
  Stream* sync = nullptr;
  player_.displayList().forEachTimeline([&](Timeline& t) {
    if (sync) return;
    Stream* s = find(t);
    if (s && live(*s) && !s->channel->starved) sync = s;
  });
  if (!sync) return -1;
  pacing_ = sync->timeline;
  const Timeline& t = *sync->timeline;
  int behind = position(*sync) - t.currentFrame;
  if (t.movie && t.movie->version >= 6) {
    const int32_t now = mixer_.now();
    // Records the time left until the next frame in a ring of recent values.
    latency_[size_t(latencyNext_)] = clockDifference(now, player_.nextFrameTime());
    latencyNext_ = (latencyNext_ + 1) % int(latency_.size());
    int64_t sum = 0;
    int32_t largest = latency_[0];
    for (int32_t v : latency_) {
      sum += v;
      largest = std::max(largest, v);
    }
    // Averages the ring while leaving out its largest value.
    const int64_t average = (sum - largest) / 4;
    const int32_t interval = player_.frameDelay();
    // Milliseconds per movie frame, e.g. 1470 samples at shift 0 gives 14700 / 441 = 33.
    const int32_t frameMs = int32_t((int64_t(sync->definition.sampleCount) << soundRateShift(sync->definition.format)) * 10 / 441);
    if (average > 10 && average < 1000) {
      // Adds one and a half frame intervals plus the average latency, in sound frames. With
      // interval 33, average 20 and frameMs 33, that is (16 + 33 + 20) / 33 = 2.
      if (frameMs > 0) behind += int((interval / 2 + interval + average) / frameMs);
    } else if (largest > 0) {
      // An average outside the range clears the history.
      latency_.fill(0);
    }
  }
  return behind < 0 ? 0 : behind;
}

bool StreamSounds::waitsForItsSound(const Timeline& t) {
  // The pacing timeline is driven by framesBehind, so it never waits here.
  if (&t == pacing_) return false;
  std::lock_guard guard(mixer_.lock());
  Stream* s = find(t);
  if (!s || !live(*s)) return false;
  // Other timelines with a live stream hold until their sound reaches the current frame, unless
  // the stream has ended.
  return position(*s) < t.currentFrame && !s->ended;
}

}  // namespace lumora
