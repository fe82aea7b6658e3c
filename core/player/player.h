#pragma once
// The one object a host creates to play movies: the levels, the display
// list with its timelines and action queues, the frame clock, quality and
// the interval timers. It reaches the platform only through HostOperations
// and the other parts of the player through one port each: SoundPort,
// RenderPort, LoadingPort, ConnectionsPort, ScriptBinding and
// TextFieldService. A port left unplugged does nothing.
//
// Frame clock. Clock values are 31-bit milliseconds compared as signed
// differences. The host ticks every max(1, frameDelay / 10) ms; a tick at
// or after nextFrameTime advances one frame and sets nextFrameTime to
// now + frameDelay, so a late tick never makes frames catch up.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/movie/control_tags.h"
#include "core/stage/display_list.h"
#include "core/player/connections_port.h"
#include "core/player/host_operations.h"
#include "core/stage/instance_setup.h"
#include "core/player/interval_timers.h"
#include "core/player/loading_port.h"
#include "core/player/player_warnings.h"
#include "core/player/panel_manager.h"
#include "core/movie/movie.h"
#include "core/movie/movie_loader.h"
#include "core/input/player_input.h"
#include "core/player/quality.h"
#include "core/player/render_port.h"
#include "core/player/script_binding.h"
#include "core/player/sound_port.h"
#include "core/player/text_field_service.h"

namespace lumora {

struct PlayerSettings {
  MovieSettings movie;
  // Deepest nesting of instances below the stage (level roots are 1).
  int maxNesting = DisplayList::kDefaultMaxNesting;
  // Instances alive at once in the whole player; a movie that keeps
  // doubling itself under the nesting limit meets this long before memory
  // runs out.
  size_t maxInstances = DisplayList::kDefaultMaxInstances;
  // Interval timers set at once (setInterval).
  size_t maxIntervalTimers = IntervalTimers::kDefaultMaxTimers;
};

class Player : public MovieHost {
 public:
  // Level numbers from here up belong to the player's internal movies.
  static constexpr int32_t kFirstInternalLevel = 0x7EFFFFFE;

  explicit Player(HostOperations* host = nullptr, PlayerSettings settings = {});
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plug in the parts that arrive later; null restores the stand-ins.
  void setSoundPort(SoundPort* port);
  void setRenderPort(RenderPort* port);
  void setLoadingPort(LoadingPort* port);
  void setConnectionsPort(ConnectionsPort* port);
  void setScriptBinding(ScriptBinding* binding);
  void setTextFields(TextFieldService* fields) { textFields_ = fields ? fields : &noTextFields_; }
  // The settings panel's questions, serviced every tick.
  void setPanelManager(PanelManager* panels) { panels_ = panels ? panels : &noPanels_; }
  PanelManager& panels() { return *panels_; }

  // The Movie of a level, made or reset as asked; null when refused.
  Movie* openLevel(int32_t level, bool keepExisting = false, bool internal = false);
  Movie& level0() { return *levels_.front(); }
  Movie* findLevel(int32_t level) const;
  Movie* findLevelByUrl(const std::string& url) const;
  // Unlinks a level other than 0; its movie stays until the player closes.
  void unloadLevel(int32_t level);
  // Joins a movie that is not in the level list (a clip's or an import
  // source) to the player; `level` -1.
  void adoptMovie(Movie& movie, int32_t level) { attachMovie(movie, level); }
  MovieLoader& loader() { return loader_; }

  // Bytes for a movie, then its start check.
  void pushData(Movie& movie, const uint8_t* bytes, size_t count);
  // The source of a movie ended: the last start check.
  void endOfData(Movie& movie);

  void tick(bool wait = true);
  void close();

  // Host input, in view pixels (PlayerInput dispatches it).
  void mouseMove(int32_t x, int32_t y, bool force = false) { input_.mouseMove(x, y, force); }
  void mouseDown(int32_t x, int32_t y) { input_.mouseDown(x, y); }
  void mouseUp(int32_t x, int32_t y) { input_.mouseUp(x, y); }
  void mouseLeave(bool outside) { input_.mouseLeave(outside); }
  bool mouseWheel(int32_t lines, int32_t x, int32_t y) { return input_.mouseWheel(lines, x, y); }
  void keyDown(const KeyEvent& event) { input_.keyDown(event); }
  void keyUp(const KeyEvent& event) { input_.keyUp(event); }
  void keyChar(const KeyEvent& event) { input_.keyChar(event); }
  void focusChanged(bool gained) { input_.focusChanged(gained); }
  PlayerInput& input() { return input_; }

  // Carries out a pending quit request; true when there was one.
  bool honourQuit();
  // Level 0's frame (or the zoomed part of it) in twips to view pixels.
  Matrix viewMatrix();
  // The zoomed part of the movie in twips; null when not zoomed. Setting it
  // keeps it inside level 0's frame; a view that covers the whole frame, or
  // null, clears the zoom.
  const Rect* zoomView() const { return zoomed_ ? &zoomView_ : nullptr; }
  void setZoomView(const Rect* view);
  // The scale mode and alignment bits of the stage (view_matrix.h), which
  // the host command allowscale, the view menu and scripts change.
  uint32_t stageMode() const { return stageMode_; }
  void setStageMode(uint32_t mode);
  // The stage as scripts see it, in pixels: the movie's frame size, or in
  // no-scale mode the view's size, which the host reports by viewResized.
  int32_t stageWidth() const { return stageWidth_; }
  int32_t stageHeight() const { return stageHeight_; }
  void viewResized();
  // Whether the context menu shows the movie's own entries. A script's
  // change tells the host with the showmenu host command; the host's own
  // change (the command from a movie) only sets it.
  bool showMenu() const { return showMenu_; }
  void setShowMenu(bool on, bool tellHost);
  // Calls `method` on the listeners of the global object `object` (Key,
  // Mouse, Selection, Stage) in every script environment.
  bool broadcast(const char* object, const char* method, std::span<const BroadcastArgument> args = {},
                 bool input = false);
  // The URL request queue, run after each tracking change and each frame.
  void processRequests();
  // A movie of the loader leaves memory: the sound and script parts let go of it.
  void movieReleased(Movie& movie);
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Set once a quit has been carried out by a tick.
  bool quitDone() const { return quitDone_; }
  // Why corrupt data asked to quit ("" for a quit that is no fault).
  const std::string& quitReason() const { return quitReason_; }

  virtual void updateScreen();
  int32_t clock();

  // Runs the action queues until they are empty.
  void runActions();

  DisplayList& displayList() { return displayList_; }
  QualityState& quality() { return quality_; }
  IntervalTimers& intervalTimers() { return timers_; }
  HostOperations& host() { return *host_; }
  // Tells the host of `warning`, once for the movie playing now.
  void warnOnce(PlayerWarning warning);
  SoundPort& soundPort() { return *sound_; }
  RenderPort& renderPort() { return *render_; }
  LoadingPort& loadingPort() { return *loading_; }
  ConnectionsPort& connectionsPort() { return *connections_; }
  ScriptBinding& scripts() { return *scripts_; }
  TextFieldService& textFields() { return *textFields_; }

  bool started() const { return started_; }
  // Started, or showing level 0's first frame to start: streams may play.
  bool running() const { return started_ || drawingFirstFrame_; }
  bool timerRunning() const { return timerRunning_; }
  int32_t frameDelay() const { return frameDelay_; }
  int32_t nextFrameTime() const { return nextFrameTime_; }
  // Frames advanced by the last frame tick (0 for a tick between frames).
  int framesAdvancedLastTick() const { return framesAdvancedLastTick_; }

  // The version whose rules apply to the whole player: level 0's.
  int effectiveVersion();

  // The level root of a level's movie, placed on first use; null on failure.
  Instance* ensureLevelRoot(Movie& movie);

  // Script control flags.
  bool scriptRunning = false;
  bool dialogOpen = false;
  bool printSpooling = false;
  bool updateRequested = false;

  // MovieHost.
  void requestQuit(Movie& movie) override;
  void resizeToMovie(Movie& movie, int32_t width, int32_t height) override;
  void startPlayer(Movie& movie) override;
  void fireClipEvent(Movie& movie, uint32_t event) override;
  void setBackground(Movie& movie, Rgba color, int priority) override;
  void beginImport(Movie& movie, const char* url, int32_t listPosition) override;
  void scriptLimitsRead(Movie& movie) override;

 private:
  void attachMovie(Movie& movie, int32_t level);
  void startFrameTimer();
  void advanceTimelines();
  void frameTick(int32_t now, int frames);
  void version6Flush();
  void serviceTimers(IntervalTimers::Mode mode, int32_t now);
  void quit();
  // Recomputes the stage size with the stage mapping; in no-scale mode a
  // new size is announced to the Stage listeners.
  void updateStageSize();

  // The stand-ins of unplugged ports come first, so that they outlive every
  // other member, which may still call them as it goes.
  SoundPort noSound_;
  RenderPort noRender_;
  LoadingPort noLoading_;
  ConnectionsPort noConnections_;
  HostOperations* host_;
  PlayerSettings settings_;
  DisplayList displayList_;
  PlayerControlTags controlTags_;
  PlayerInstanceSetup instanceSetup_;
  PlayerInput input_;
  std::vector<std::unique_ptr<Movie>> levels_;  // level 0 first, then by creation
  std::vector<std::unique_ptr<Movie>> retiredLevels_;
  uint64_t movieSerials_ = 0;
  MovieLoader loader_;
  SoundPort* sound_;
  RenderPort* render_;
  LoadingPort* loading_;
  ConnectionsPort* connections_;
  ScriptBinding* scripts_;
  std::unique_ptr<ScriptBindingStandIn> scriptStandIn_;
  TextFieldService noTextFields_;
  TextFieldService* textFields_ = &noTextFields_;
  PanelManager noPanels_;
  PanelManager* panels_ = &noPanels_;

  QualityState quality_;
  IntervalTimers timers_;
  PlayerWarnings warnings_;
  int32_t frameDelay_ = 0;
  int32_t nextFrameTime_ = 0;
  bool started_ = false;
  bool drawingFirstFrame_ = false;
  bool timerRunning_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  std::string quitReason_;
  bool closing_ = false;
  bool zoomed_ = false;
  Rect zoomView_;
  uint32_t stageMode_ = 0;
  int32_t stageWidth_ = 0;
  int32_t stageHeight_ = 0;
  bool showMenu_ = true;
  int framesAdvancedLastTick_ = 0;
};

}  // namespace lumora
