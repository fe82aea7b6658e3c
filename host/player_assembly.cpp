#include "host/player_assembly.h"

#include "base/date_time.h"
#include "net/administrator_file.h"
#include "net/shutdown_request.h"
#include "resources/bootstrap_movie.h"
#include "script/lib/date_natives.h"
#include "sound/null_audio_output.h"

namespace lumora {

namespace {

std::unique_ptr<AudioOutput> makeAudioOutput(const PlayerAssemblySettings& settings, Player& player) {
  if (settings.audioOutput) return settings.audioOutput(player);
  return std::make_unique<NullAudioOutput>([&player] { return player.clock(); });
}

}  // namespace

PlayerAssemblySettings assemblySettingsFor(const CommandLine& line) {
  PlayerAssemblySettings settings;
  settings.quality = line.quality;
  settings.scriptTimeoutMs = line.scriptTimeoutMs;
  settings.player.movie.maxMovieBytes = line.maxMovieMb << 20;
  settings.renderLimits.bitmaps.bitmap.maxBitmapBytes = size_t(line.maxBitmapMb) << 20;
  settings.player.maxInstances = line.maxInstances;
  settings.scriptHeapBytes = size_t(line.maxScriptMb) << 20;
  settings.player.maxIntervalTimers = line.maxIntervals;
  return settings;
}

PlayerAssembly::PlayerAssembly(HostOperations* host, PlayerAssemblySettings settings)
    : settings_(std::move(settings)),
      panels_(settings_.panelAnswer),
      player_(host, settings_.player),
      fonts_(makeSystemFontService(96)),
      textFields_(player_, fonts_.get()),
      renderer_(player_, settings_.view, settings_.renderLimits),
      scripts_(player_),
      audio_(makeAudioOutput(settings_, player_)),
      sound_(player_, *audio_),
      security_(readAdministratorFile()),
      fetcher_(settings_.net) {
  player_.setTextFields(&textFields_);
  textFields_.setScripts(&scripts_.textFieldScripts());
  renderer_.setTextBuilder(&textFields_);
  renderer_.setFullRedraw(settings_.fullRedraw);
  player_.setRenderPort(&renderer_);

  scripts_.setBootstrapStream(bootstrapMovieStream());
  scripts_.setTextChannel(&textChannel_);
  if (settings_.trace) scripts_.setTraceSink(settings_.trace);
  if (settings_.scriptTimeoutMs >= 0) scripts_.fixTimeLimit(settings_.scriptTimeoutMs);
  scripts_.runtime().setHeapCeiling(settings_.scriptHeapBytes);
  player_.setLoadingPort(&scripts_);

  sound_.setObjectListener(&scripts_.soundObjects());
  player_.setSoundPort(&sound_);

  if (settings_.datesFollowPlayerClock) {
    double wallStart = scripts_.runtime().wallClock();
    if (!settings_.startDate.empty()) parseIsoDate(settings_.startDate, currentLocalZone(), wallStart);
    scripts_.runtime().fixWallClockStart(wallStart);
  }
  if (!settings_.quality.empty()) player_.quality().setByName(settings_.quality.c_str());

  // Movies load further movies, variables and text through the fetcher,
  // which asks the security manager; so does allowDomain.
  fetcher_.setSecurityManager(&security_);
  fetcher_.setLocalFilesRefused(security_.administrator().localFileReadDisable);
  scripts_.setSandbox(&security_);
  player_.loader().setFetcher(&fetcher_);

  // Local shared objects, the user's settings they are limited by, and the
  // panel that asks for more room; the legacy cross-domain question goes
  // to the same panel.
  storedSettings_ = std::make_unique<StoredSettings>(scripts_.runtime(), scripts_.sharedObjects());
  userSettings_ = storedSettings_.get();
  SharedObjects& sharedObjects = scripts_.sharedObjects();
  sharedObjects.setStorage(&storage_);
  sharedObjects.setSettings(userSettings_);
  sharedObjects.setPanels(&panels_);
  sharedObjects.setAdministratorLimit(security_.administrator().localStorageLimit);
  panels_.setSettings(userSettings_);
  player_.setPanelManager(&panels_);
  security_.setLegacyQuestion(&legacyQuestion_);
}

PlayerAssembly::~PlayerAssembly() { shutDown(); }

void PlayerAssembly::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // As the player closes, the request the movie asked for is sent.
  if (settings_.sendShutdownRequest) {
    const std::string url = scripts_.shutdownUrl();
    if (!url.empty()) lumora::sendShutdownRequest(url, settings_.net);
  }
  // The device's thread calls into the mixer: stop it before the player
  // tears its sounds down.
  audio_->shutdown();
  player_.close();
  // What changed in shared objects is written as the player closes.
  scripts_.sharedObjects().flushAll(scripts_.runtime());
  // The player outlives its parts and still calls its ports while it tears
  // its instances down: each falls back to its stand-in.
  player_.loader().setFetcher(nullptr);
  security_.setLegacyQuestion(nullptr);
  player_.setPanelManager(nullptr);
  panels_.setSettings(nullptr);
  scripts_.sharedObjects().setSettings(nullptr);
  scripts_.sharedObjects().setPanels(nullptr);
  userSettings_ = nullptr;
  storedSettings_.reset();
  scripts_.setSandbox(nullptr);
  sound_.setObjectListener(nullptr);
  player_.setSoundPort(nullptr);
  player_.setLoadingPort(nullptr);
  player_.setRenderPort(nullptr);
  player_.setTextFields(nullptr);
}

}  // namespace lumora
