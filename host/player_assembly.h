#pragma once
// Every part of one player, made in the order they depend on each other
// and torn down in reverse: the Player, its text fields and fonts, its
// renderer, its text channel, its scripts, its sound over the audio device
// the front-end gives, the security manager and the fetcher. The parts are
// plugged into the player's ports as they are made; the teardown (the
// shutdown request, the device stopped before the player closes, the ports
// unplugged) happens here, once for every front-end.
//
// The window (host/gtk) and the headless run (host/headless) each make one
// and keep only their platform code: the host operations with the clock,
// the window or the virtual clock, the device choice, and where frames go.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bindings/player_scripts.h"
#include "bindings/stored_settings.h"
#include "core/player/panel_stand_in.h"
#include "host/local_storage_files.h"
#include "host/panel_legacy_question.h"
#include "core/player/host_operations.h"
#include "core/player/player.h"
#include "host/command_line.h"
#include "net/loopback_text_channel.h"
#include "net/net_fetcher.h"
#include "net/net_settings.h"
#include "net/security_manager.h"
#include "render/scene/player_renderer.h"
#include "sound/audio_output.h"
#include "sound/player_sound.h"
#include "text/device_fonts.h"
#include "text/text_fields.h"

namespace lumora {

// What differs between players: the front-end's choices and the command
// line's options.
struct PlayerAssemblySettings {
  // The movie size limit and the nesting depth.
  PlayerSettings player;
  // The view the renderer paints (a size of 0 takes the movie's frame
  // size), the renderer's limits, and whether every update paints the
  // whole view.
  StageView view;
  StageRenderLimits renderLimits;
  bool fullRedraw = false;
  // The device sound plays through, made for the player; when empty, the
  // null device on the player's clock (pumped at each tick, playing
  // nothing).
  std::function<std::unique_ptr<AudioOutput>(Player&)> audioOutput;
  // Transfers: a headless run waits at each tick for running ones (so that
  // a run repeats), a window never does.
  NetSettings net;
  // Where trace() output goes; empty: nowhere.
  PlayerScripts::TraceSink trace;
  // A script time limit from outside the movie (ms); -1 keeps the movie's.
  int32_t scriptTimeoutMs = -1;
  // The script heap ceiling in bytes (ObjectHeap::setCeiling).
  size_t scriptHeapBytes = ObjectHeap::kDefaultCeiling;
  // The quality by name (QualityState::setByName); empty: the player's.
  std::string quality;
  // As the player closes for good, the request the movie asked for
  // (System.shutdownURL) is sent; both front-ends ask for it.
  bool sendShutdownRequest = false;
  // Dates follow the player's clock (a virtual clock gives the same dates
  // every run) from `startDate` (ISO 8601; empty: the wall-clock time
  // now). Otherwise they follow the system's wall clock.
  bool datesFollowPlayerClock = false;
  std::string startDate;
  // How the settings panel's questions are answered until the player
  // shows the panel: the window declines them.
  PanelAnswer panelAnswer = PanelAnswer::Decline;
};

// The settings that every front-end takes from the command line: the
// quality, the script time limit, the size limits and the caps on
// instances and timers.
PlayerAssemblySettings assemblySettingsFor(const CommandLine& line);

class PlayerAssembly {
 public:
  // `host` is the front-end's (it gives the clock, the timer and the view)
  // and outlives the assembly.
  explicit PlayerAssembly(HostOperations* host, PlayerAssemblySettings settings = {});
  // Shuts down when shutDown() was not called.
  ~PlayerAssembly();
  PlayerAssembly(const PlayerAssembly&) = delete;
  PlayerAssembly& operator=(const PlayerAssembly&) = delete;

  // The player closes for good: the request the movie asked for
  // (System.shutdownURL) is sent when the settings say so, the audio
  // device stops (its thread calls
  // into the mixer), the player closes while every part is still there,
  // and the parts are unplugged. Call it while the host can still take the
  // player's last calls (a window before its widgets go); safe to call
  // twice.
  void shutDown();

  Player& player() { return player_; }
  PlayerScripts& scripts() { return scripts_; }
  PlayerSound& sound() { return sound_; }
  AudioOutput& audioOutput() { return *audio_; }
  PlayerRenderer& renderer() { return renderer_; }
  const PlayerRenderer& renderer() const { return renderer_; }
  TextFields& textFields() { return textFields_; }
  LoopbackTextChannel& textChannel() { return textChannel_; }
  SecurityManager& security() { return security_; }
  // The user's settings; valid until shutDown.
  SettingsStore& userSettings() { return *userSettings_; }
  PanelManager& panels() { return panels_; }
  NetFetcher& fetcher() { return fetcher_; }

  // A new view size (the window or --input resized it); 0 takes the
  // movie's size.
  void setViewSize(int width, int height) { renderer_.setViewSize(width, height); }
  // The last rendered frame, or null when nothing could be rendered yet.
  const FrameBuffer* frame() const { return renderer_.frame(); }

 private:
  PlayerAssemblySettings settings_;
  // Shared objects and the settings live in files under the data folder;
  // both outlive the scripts, which write what changed as they go.
  LocalStorageFiles storage_;
  PanelStandIn panels_;
  Player player_;
  std::unique_ptr<DeviceFontService> fonts_;
  TextFields textFields_;
  PlayerRenderer renderer_;
  LoopbackTextChannel textChannel_;
  PlayerScripts scripts_;
  std::unique_ptr<StoredSettings> storedSettings_;
  SettingsStore* userSettings_ = nullptr;
  PanelLegacyQuestion legacyQuestion_{panels_, userSettings_};
  // The device outlives the sound part that writes to it; the sound goes
  // before the scripts whose Sound objects play in it.
  std::unique_ptr<AudioOutput> audio_;
  PlayerSound sound_;
  SecurityManager security_;
  NetFetcher fetcher_;
  bool shutDown_ = false;
};

}  // namespace lumora
