#pragma once
// The player as the script engine's embedder. A runtime carries one
// ScriptEmbedder* that the engine never looks into (ScriptRuntime::
// embedder); the bindings define the class, so the player's natives reach
// the services they need through it without a cast: the player's scripts,
// sounds, clip and data loads, interval timers and the text channel to
// local programs. A runtime without a player (tests, fuzzers) has an
// embedder whose services are stand-ins that do nothing.
#include "bindings/loading/clip_load_service.h"
#include "bindings/loading/data_load_service.h"
#include "script/vm/script_runtime.h"
#include "sound/sound_service.h"

namespace lumora {

class IntervalTimers;
class LocalTextChannel;
class PlayerScripts;
class SharedObjects;

class ScriptEmbedder {
 public:
  ScriptEmbedder() = default;
  ScriptEmbedder(const ScriptEmbedder&) = delete;
  ScriptEmbedder& operator=(const ScriptEmbedder&) = delete;

  // The scripts of the player; null without a player.
  PlayerScripts* scripts() const { return scripts_; }
  void setScripts(PlayerScripts* scripts) { scripts_ = scripts; }

  ClipLoadService& clipLoads() { return *clipLoads_; }
  void setClipLoads(ClipLoadService* loads) { clipLoads_ = loads ? loads : &standInClipLoads_; }
  DataLoadService& dataLoads() { return *dataLoads_; }
  void setDataLoads(DataLoadService* loads) { dataLoads_ = loads ? loads : &noDataLoads_; }
  // The player's sound part; a stand-in that plays nothing until one is set.
  SoundService& sounds() { return *sounds_; }
  void setSounds(SoundService* sounds) { sounds_ = sounds ? sounds : &standInSounds_; }

  // The player's interval timers (setInterval); null without a player.
  IntervalTimers* intervalTimers() const { return intervalTimers_; }
  void setIntervalTimers(IntervalTimers* timers) { intervalTimers_ = timers; }

  // The player's local shared objects; null without a player.
  SharedObjects* sharedObjects() const { return sharedObjects_; }
  void setSharedObjects(SharedObjects* objects) { sharedObjects_ = objects; }

  // The text channel to local programs; null when the player has none.
  LocalTextChannel* textChannel() const { return textChannel_; }
  void setTextChannel(LocalTextChannel* channel) { textChannel_ = channel; }

 private:
  PlayerScripts* scripts_ = nullptr;
  ClipLoadServiceStandIn standInClipLoads_;
  ClipLoadService* clipLoads_ = &standInClipLoads_;
  NoDataLoads noDataLoads_;
  DataLoadService* dataLoads_ = &noDataLoads_;
  SoundServiceStandIn standInSounds_;
  SoundService* sounds_ = &standInSounds_;
  IntervalTimers* intervalTimers_ = nullptr;
  LocalTextChannel* textChannel_ = nullptr;
  SharedObjects* sharedObjects_ = nullptr;
};

// The embedder of a runtime that the player's classes were registered
// into (registerPlayerClasses gives it one).
inline ScriptEmbedder& embedderOf(ScriptRuntime& rt) { return *rt.embedder(); }

}  // namespace lumora
