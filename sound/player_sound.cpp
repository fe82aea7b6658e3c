/*
 * Connects the player to the sound mixer and the stream sounds. Event sounds come from timeline
 * and button tags, which carry a SoundInfo read from the movie's bytes, or from scripts, which
 * carry an offset and a loop count. Loaded MP3 files get a definition of their own that the
 * channel keeps alive. Script sound states are held for the object listener and released once
 * nothing but the list and their record still refers to them. Instance and movie removal make the
 * streams and the mixer forget whatever pointed into them.
 */
#include "sound/player_sound.h"

#include <algorithm>
#include <utility>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "format/stream_cursor.h"
#include "core/stage/timeline_control.h"
#include "sound/mpeg_frame_header.h"
#include "sound/sound_definition.h"
#include "sound/sound_format.h"

namespace lumora {

PlayerSound::PlayerSound(Player& player, AudioOutput& device, SoundMixerSettings settings)
    : player_(player),
      device_(device),
      mixer_(device, [&player] { return player.clock(); }, settings),
      streams_(player, mixer_) {
  // The stream sounds start their event sounds through this callback; a SoundInfo that cannot be
  // read drops the sound.
  streams_.setSoundStarter([this](Timeline& t, const Character& sound, int32_t infoPosition) {
    if (!sound.movie) return;
    StreamCursor c(sound.movie->buffer, sound.movie->bytesPresent, infoPosition);
    SoundInfo info = readSoundInfo(c);
    if (!c.error) startEventSound(&t, t.root, sound, &info);
  });
}

PlayerSound::~PlayerSound() {
  // The listener is detached first, so held objects go back to it before the channels stop.
  setObjectListener(nullptr);
  stopAll();
}

// The held objects belong to the listener that goes: it releases them.
void PlayerSound::setObjectListener(SoundObjectListener* listener) {
  if (listener == listener_) return;
  // listener_ is cleared before the old listener is called, so a holdObject reached during
  // detachment returns early.
  if (SoundObjectListener* old = std::exchange(listener_, nullptr)) {
    old->soundAttached(nullptr);
    for (auto& held : heldObjects_)
      if (held->object) old->releaseObject(*held);
    heldObjects_.clear();
  }
  listener_ = listener;
  if (listener_) listener_->soundAttached(this);
}

bool PlayerSound::startEventSound(const Timeline* owner, Instance* transformSource, const Character& sound,
                                  const SoundInfo* info, double offsetSeconds, int32_t loops,
                                  std::shared_ptr<SoundObjectState> object) {
  const SoundDefinition* def = soundDefinitionOf(sound);
  if (!def) return false;
  auto ch = std::make_shared<SoundChannel>();
  ch->definition = def;
  ch->owner = owner;
  ch->transformSource = transformSource;
  ch->soundCharacter = &sound;
  return startChannel(std::move(ch), info, offsetSeconds, loops, std::move(object));
}

bool PlayerSound::startChannel(std::shared_ptr<SoundChannel> ch, const SoundInfo* info, double offsetSeconds,
                               int32_t loops, std::shared_ptr<SoundObjectState> object) {
  if (info) {
    ch->applyInfo(*info);
  } else {
    // A SoundInfo takes precedence over both arguments. Otherwise the offset is converted at 44100
    // frames a second whatever the sound's rate, so 1.5 s becomes 66150, capped at the int32
    // limit. A loop count of zero or less keeps the channel's default.
    if (offsetSeconds > 0) ch->inPoint = uint32_t(std::min(offsetSeconds * 44100, 2147483647.0));
    if (loops > 0) ch->loops = loops;
  }
  if (object) {
    // The state is held before the mixer is asked to start, and it stays held even if the start
    // fails.
    holdObject(object);
    ch->soundObject = std::move(object);
  }
  return mixer_.start(ch);
}

bool PlayerSound::startSound(Instance& owner, const Character& sound, double offsetSeconds, int32_t loops,
                             const std::shared_ptr<SoundObjectState>& state) {
  return startEventSound(owner.timeline, &owner, sound, nullptr, offsetSeconds, loops, state);
}

// A loaded sound plays from its own copy of the file, which the channel
// keeps alive.
bool PlayerSound::startLoadedSound(Instance& owner, const std::shared_ptr<const LoadedSound>& sound,
                                   double offsetSeconds, int32_t loops, const std::shared_ptr<SoundObjectState>& state) {
  if (!sound) return false;
  struct Holder {
    std::shared_ptr<const LoadedSound> sound;
    SoundDefinition definition;
  };
  auto holder = std::make_shared<Holder>();
  holder->sound = sound;
  holder->definition = SoundDefinition{sound->format, sound->samples, sound->data.data(), int32_t(sound->data.size()), 0};
  auto ch = std::make_shared<SoundChannel>();
  // The definition lives inside the holder, which the channel owns through definitionOwner, so the
  // pointer remains valid for as long as the channel does.
  ch->definition = &holder->definition;
  ch->definitionOwner = holder;
  ch->owner = owner.timeline;
  ch->transformSource = &owner;
  return startChannel(std::move(ch), nullptr, offsetSeconds, loops, state);
}

std::shared_ptr<const LoadedSound> PlayerSound::makeLoadedSound(const std::vector<uint8_t>& file) {
  const MpegAudioRun run = scanMpegAudio(file.data(), file.size());
  if (run.start < 0) return nullptr;
  auto sound = std::make_shared<LoadedSound>();
  // Any bytes before the first confirmed frame are dropped.
  sound->data.assign(file.begin() + run.start, file.end());
  sound->samples = int32_t(std::min<int64_t>(run.samples, 0x7FFFFFFF));
  sound->format = makeSoundFormat(kSoundMp3, mpegRateCode(run.first), true, !run.first.mono);
  sound->mpegFrames = run.frames;
  // For example, 1152 samples at 44100 Hz gives about 26.12 ms per frame.
  sound->frameIntervalMs = double(run.first.samplesPerFrame) * 1000 / run.first.sampleRate;
  return sound;
}

void PlayerSound::stopSounds(const Instance* owner, const char* exportName) {
  // A null owner stops everything, streams included; a given owner stops only that timeline's
  // mixer channels, filtered by exportName.
  if (!owner) {
    stopAll();
    return;
  }
  mixer_.stopOwner(owner->timeline, exportName);
}

void PlayerSound::stopStream(Instance& owner) {
  if (owner.timeline) streams_.stopStream(*owner.timeline);
}

void PlayerSound::startSound(Timeline& t, const Character& sound, int32_t infoPosition) {
  if (!sound.movie) return;
  StreamCursor c(sound.movie->buffer, sound.movie->bytesPresent, infoPosition);
  SoundInfo info = readSoundInfo(c);
  if (c.error) return;
  startEventSound(&t, t.root, sound, &info);
}

// Button sounds take no sound transform, not even the movie-wide one.
void PlayerSound::startButtonSound(const Character& sound, int32_t infoPosition) {
  if (!sound.movie) return;
  StreamCursor c(sound.movie->buffer, sound.movie->bytesPresent, infoPosition);
  SoundInfo info = readSoundInfo(c);
  if (c.error) return;
  startEventSound(nullptr, nullptr, sound, &info);
}

void PlayerSound::holdObject(const std::shared_ptr<SoundObjectState>& object) {
  if (!listener_) return;
  // A state already in the list is skipped. States without an object are still listed, so
  // releaseUnusedObjects can drop them later.
  if (std::find(heldObjects_.begin(), heldObjects_.end(), object) != heldObjects_.end()) return;
  if (object->object) listener_->holdObject(*object);
  heldObjects_.push_back(object);
}

void PlayerSound::releaseUnusedObjects() {
  // The lock keeps use counts steady against copies the mixer's channels hold. The list is
  // non-empty only while a listener is set, so listener_ is never null where it is used below.
  std::lock_guard guard(mixer_.lock());
  std::erase_if(heldObjects_, [this](const std::shared_ptr<SoundObjectState>& held) {
    // Only this list and the object's own record still know the state.
    if (held.use_count() > 2 || (held.use_count() > 1 && !held->object)) return false;
    if (held->object) listener_->releaseObject(*held);
    return true;
  });
}

// Each finished script sound, in order: its onSoundComplete, then the
// actions that call queued.
void PlayerSound::dispatchSoundCompletions() {
  auto finished = mixer_.takeCompletions();
  for (auto& state : finished) {
    if (!listener_ || !state->object) continue;
    listener_->soundCompleted(*state);
    // Actions run after each handler, so those queued by one completion run before the next
    // completion is handled.
    player_.runActions();
  }
  // The batch's copies are released before the use counts are checked; otherwise finished states
  // would look in use.
  finished.clear();
  releaseUnusedObjects();
}

// Called before the instance's own timeline (a sprite's) is deleted.
void PlayerSound::instanceRemoved(Instance& instance) {
  // Level timelines stay known to the streams, since only a sprite's own timeline is deleted here.
  if (instance.timeline && !isLevelTimeline(*instance.timeline)) streams_.forget(*instance.timeline);
  Instance* levelZeroRoot = player_.level0().root;
  // The mixer receives level 0's root, or null when the removed instance is that root itself.
  mixer_.instanceRemoved(instance, levelZeroRoot == &instance ? nullptr : levelZeroRoot);
}

// The movie's buffer goes with it: nothing may read its sounds any more.
void PlayerSound::movieReleased(Movie& movie) {
  streams_.forget(movie);
  mixer_.movieReleased(movie);
}

void PlayerSound::stopAll() {
  streams_.stopAll();
  mixer_.stopAll();
}

}  // namespace lumora
