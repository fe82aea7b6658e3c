/*
 * Runs the player. It owns the levels and the display list, drives the frame loop through tick,
 * and hands sound, rendering, loading, connections and scripts to ports that fall back to
 * do-nothing defaults. Level 0 exists from construction. startPlayer shows its first frame and
 * starts the host timer. After that, each tick services devices, works out how many frames to
 * advance, runs frameTick, then the steps after the frames. close tears everything down in a fixed
 * order and leaves level 0 reset for a new movie.
 */
#include "core/player/player.h"

#include "core/movie/character.h"
#include "base/rect.h"
#include "base/frame_clock.h"
#include "core/stage/timeline_control.h"
#include "core/stage/view_matrix.h"

namespace lumora {

namespace {

// Used when the constructor gets a null host, so host_ is never null and every host call gets the
// default answers.
HostOperations gNoHost;

}  // namespace

Player::Player(HostOperations* host, PlayerSettings settings)
    : host_(host ? host : &gNoHost),
      settings_(settings),
      controlTags_(*this),
      instanceSetup_(*this),
      input_(*this),
      loader_(*this),
      sound_(&noSound_),
      render_(&noRender_),
      loading_(&noLoading_),
      connections_(&noConnections_),
      scriptStandIn_(std::make_unique<ScriptBindingStandIn>()) {
  scripts_ = scriptStandIn_.get();
  displayList_.setLifecycle(&instanceSetup_);
  displayList_.setMaxNesting(settings_.maxNesting);
  // A movie without a background tag plays on white, and what it removes
  // disappears.
  displayList_.resetBackground();
  displayList_.setMaxInstances(settings_.maxInstances);
  // A full timer table warns once until a new level-0 movie resets the warnings, not on every
  // refused add.
  timers_.setMaxTimers(settings_.maxIntervalTimers, [this] { warnOnce(PlayerWarning::IntervalTimers); });
  // levels_ keeps level 0 at its front; close shrinks the vector back to that entry.
  levels_.push_back(std::make_unique<Movie>(settings_.movie));
  attachMovie(*levels_.front(), 0);
}

Player::~Player() {
  displayList_.clear();
  loader_.clear();
  // Retired levels are unregistered as well, since they stay in memory after unloadLevel.
  for (auto& movie : retiredLevels_) displayList_.unregisterTimeline(*movie);
  for (auto& movie : levels_) displayList_.unregisterTimeline(*movie);
  displayList_.setLifecycle(nullptr);
}

// Null restores the do-nothing port, so none of the port pointers is ever null.
void Player::setSoundPort(SoundPort* port) { sound_ = port ? port : &noSound_; }

void Player::setRenderPort(RenderPort* port) { render_ = port ? port : &noRender_; }

void Player::setLoadingPort(LoadingPort* port) { loading_ = port ? port : &noLoading_; }

void Player::setConnectionsPort(ConnectionsPort* port) { connections_ = port ? port : &noConnections_; }

void Player::setScriptBinding(ScriptBinding* binding) {
  scripts_ = binding ? binding : scriptStandIn_.get();
}

void Player::attachMovie(Movie& movie, int32_t level) {
  movie.level = level;
  // Serials start at 1 and grow with every attach, so a reopened level gets a new one.
  movie.serial = ++movieSerials_;
  movie.depth = level;
  movie.host = this;
  movie.controlHandler = &controlTags_;
  attachTimeline(movie, *this);
}

Movie* Player::findLevel(int32_t level) const {
  for (const auto& movie : levels_) {
    if (movie->level == level) return movie.get();
  }
  return nullptr;
}

Movie* Player::findLevelByUrl(const std::string& url) const {
  for (const auto& movie : levels_) {
    // An empty url never matches, not even a level whose own url is empty.
    if (!url.empty() && movie->url == url) return movie.get();
  }
  return nullptr;
}

// The level's instances go with their unload events; the movie is kept
// aside, since import proxies elsewhere may refer to its characters.
void Player::unloadLevel(int32_t level) {
  // Unloading level 0 closes the whole player.
  if (level == 0) {
    close();
    return;
  }
  // The search starts at 1 because level 0 is the front entry.
  for (size_t i = 1; i < levels_.size(); ++i) {
    Movie& movie = *levels_[i];
    if (movie.level != level) continue;
    if (Instance* root = movie.root) {
      for (Instance* child = root->firstChild; child;) {
        // next is read before the child is removed. Only children at depth 0 or above are removed
        // one by one; the root then goes without events.
        Instance* next = child->next;
        if (child->depth >= 0) displayList_.remove(*root, child->depth);
        child = next;
      }
      displayList_.removeSilently(*root);
    }
    // Queued actions for the movie are cancelled so none run against the unloaded level.
    displayList_.queues().cancelAll(&movie);
    displayList_.unregisterTimeline(movie);
    movie.unloaded = true;
    // Moved aside rather than destroyed; close releases retired levels.
    retiredLevels_.push_back(std::move(levels_[i]));
    levels_.erase(levels_.begin() + std::ptrdiff_t(i));
    return;
  }
}

Movie* Player::openLevel(int32_t level, bool keepExisting, bool internal) {
  // Levels from kFirstInternalLevel up are kept for internal callers.
  if (level >= kFirstInternalLevel && !internal) return nullptr;
  // Replacing level 0 closes the player first when a movie was already there (fileLength not
  // negative). The warnings then reset so the new movie can warn again.
  if (level == 0 && !keepExisting && level0().fileLength >= 0) close();
  if (level == 0 && !keepExisting) warnings_.reset();
  if (Movie* existing = findLevel(level)) {
    // Reusing a level without keepExisting clears its instances and queued actions and resets the
    // movie in place, so pointers to it stay valid.
    if (!keepExisting) {
      if (existing->root) displayList_.removeSilently(*existing->root);
      displayList_.queues().cancelAll(existing);
      existing->reset();
      resetPlayState(*existing);
    }
    return existing;
  }
  auto movie = std::make_unique<Movie>(settings_.movie);
  if (!movie) return nullptr;
  Movie* made = movie.get();
  levels_.push_back(std::move(movie));
  attachMovie(*made, level);
  return made;
}

void Player::pushData(Movie& movie, const uint8_t* bytes, size_t count) {
  movie.pushData(bytes, count);
  // Every push and the end of data re-check the start, since startPlayer waits until frame 0 can
  // be drawn.
  movie.checkStart();
}

void Player::endOfData(Movie& movie) {
  movie.endSource();
  movie.checkStart();
}

void Player::warnOnce(PlayerWarning warning) {
  if (warnings_.first(warning)) host_->warning(warningText(warning));
}

// Masked to 31 bits so that clockBefore and clockDifference can compare across a wrap.
int32_t Player::clock() { return maskClock(uint32_t(host_->clock())); }

int Player::effectiveVersion() { return level0().version; }

// Creates a level-root character under the reserved id if needed and places it under the stage
// root at a depth equal to the level, then returns movie.root.
Instance* Player::ensureLevelRoot(Movie& movie) {
  if (movie.root) return movie.root;
  if (movie.level < 0) return nullptr;  // a clip's movie has its clip as root
  Character* character = movie.dictionary.findOwn(kLevelRootId);
  if (!character) {
    character = movie.dictionary.create(&movie, kLevelRootId);
    if (!character) return nullptr;
    character->kind = CharacterKind::LevelRoot;
  }
  // A movie that defines the reserved id itself gets no level root.
  if (character->kind != CharacterKind::LevelRoot) return nullptr;
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasMatrix;
  record.character = character;
  record.timeline = &movie;
  record.depth = movie.level;
  record.version = movie.version;
  displayList_.place(displayList_.stageRoot(), record);
  return movie.root;
}

void Player::runActions() {
  // Not re-entrant: a call during a script run returns at once and leaves the queues to the outer
  // run.
  if (scriptRunning) return;
  scriptRunning = true;
  scripts_->runQueues(displayList_.queues());
  scriptRunning = false;
  // Removals are swept only after every queue has run.
  displayList_.sweepRemovals();
}

void Player::scriptLimitsRead(Movie& movie) {
  scripts_->setScriptLimits(movie.maxRecursion, movie.scriptTimeoutMs);
}

void Player::updateScreen() {
  render_->render(displayList_, false);
  host_->showFrame();
}

// MovieHost --------------------------------------------------------------

void Player::requestQuit(Movie& movie) {
  // Only the first reason is kept, and later requests just set the flag. For example, a fault at
  // offset 512 gives its reason followed by " at offset 512".
  if (quitReason_.empty()) {
    quitReason_ = movie.fault.isSet() ? movie.fault.reason : "corrupt movie data";
    if (movie.fault.isSet()) quitReason_ += " at offset " + std::to_string(movie.fault.offset);
  }
  quitRequested_ = true;
}

void Player::resizeToMovie(Movie& movie, int32_t width, int32_t height) {
  // Only level 0 sets the frame delay and the window size.
  if (movie.level != 0) return;
  frameDelay_ = movie.frameDelay;
  host_->resizeToMovie(width, height);
}

// Level 0 starts as soon as frame 0 can be shown; until then each arrival
// of data tries again.
void Player::startPlayer(Movie& movie) {
  // started_ makes this run once, and only level 0 with its header read can start.
  if (started_ || &movie != &level0() || !movie.headerRead) return;
  // A stream block on the first frame starts its sound with the frame.
  drawingFirstFrame_ = true;
  int result = drawFrame(movie, 0, true);
  drawingFirstFrame_ = false;
  // Bytes count as missing while the source has not ended and the inflater is not done. For a
  // compressed movie they count only while framesLoaded is still negative.
  bool bytesMissing = !movie.dataEnded() && !movie.inflaterDone();
  if (movie.compressed) bytesMissing = bytesMissing && movie.framesLoaded < 0;
  // A waiting frame 0 with more data to come is shown as far as it was drawn, and the next arrival
  // tries again. Otherwise playing starts even if frame 0 waited.
  if (result == kDrawWaiting && bytesMissing) {
    updateScreen();
    return;
  }
  started_ = true;
  frameDelay_ = movie.frameDelay;
  updateStageSize();
  // A single-frame movie under automatic quality goes straight to high quality.
  if (movie.frameCount == 1 && quality_.autoQuality()) {
    quality_.set(QualityState::High, true, quality_.best());
  }
  host_->pointerPosition();
  startFrameTimer();
  render_->render(displayList_, true);
  host_->showFrame();
  runActions();
}

void Player::fireClipEvent(Movie& movie, uint32_t event) {
  dispatchEvent(movie, event, 0, false, true);
}

void Player::setBackground(Movie& movie, Rgba color, int priority) {
  // Packed as 0xRRGGBB with alpha dropped; for example, red 255, green 128 and blue 0 give
  // 0xFF8000.
  uint32_t rgb = uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
  displayList_.setBackground(rgb, priority);
}

// Frame loop -------------------------------------------------------------

void Player::startFrameTimer() {
  // Started once. close stops the host timer and clears timerRunning_ so a later start can run
  // again.
  if (timerRunning_) return;
  host_->startTimer(timerIntervalForDelay(frameDelay_), kCaretPeriodMs);
  timerRunning_ = true;
  nextFrameTime_ = 0;
}

void Player::serviceTimers(IntervalTimers::Mode mode, int32_t now) {
  timers_.service(
      mode, now, frameDelay_,
      [this] {
        // After each fired timer the action queue runs, and a screen update a script asked for is
        // drawn at once.
        runActions();
        if (updateRequested) {
          updateRequested = false;
          updateScreen();
        }
      },
      [this] { return clock(); });
}

void Player::version6Flush() {
  // Version 6 and later movies run pending actions at the start of a frame tick and on the early
  // returns of tick.
  if (effectiveVersion() >= 6) runActions();
}

void Player::advanceTimelines() {
  displayList_.forEachTimeline([this](Timeline& timeline) {
    // A timeline waiting for its streaming sound does not advance in this pass.
    if (sound_->waitsForItsSound(timeline)) return;
    advanceFrame(timeline, 1, false);
  });
}

void Player::frameTick(int32_t now, int frames) {
  version6Flush();
  // The next frame is due one frame delay after the tick's start time, whatever the frames below
  // take.
  nextFrameTime_ = maskClock(uint32_t(now) + uint32_t(frameDelay_));
  // When sound is behind, several frames run back to back. Each gets its own timers, sound
  // completions, actions and load-init reports.
  for (int i = 0; i < frames; ++i) {
    advanceTimelines();
    serviceTimers(IntervalTimers::Mode::Frame, now);
    sound_->dispatchSoundCompletions();
    // Deferred actions go to the front so they run first in this frame's pass.
    displayList_.queues().moveDeferredToFront();
    runActions();
    loader_.reportLoadInits();
    loading_->reportLoadInits();
  }
  // Cleared timers are erased only after all frames, outside any firing pass.
  timers_.removeCleared();
}

void Player::tick(bool wait) {
  framesAdvancedLastTick_ = 0;
  // 1. A pending quit ends everything.
  if (quitRequested_) {
    quit();
    return;
  }
  // 2. Re-entry from a dialog or a script, or nothing to play yet. (Script
  // arithmetic is double precision with round-to-nearest on this platform,
  // so the floating-point mode needs no switching.)
  if (printSpooling || dialogOpen || !started_ || scriptRunning) return;
  // 3-5. Devices and connections; video frames show between movie frames.
  const int32_t now = clock();
  // Computed once at the start, so every decision below uses the time the tick began.
  const bool beforeFrameTime = clockBefore(now, nextFrameTime_);
  sound_->serviceDevice();
  panels_->servicePanel();
  // A new video picture is drawn at once only on a tick that waits and is before frame time, so no
  // frame advance follows to show it.
  if (connections_->serviceDevicesAndConnections(now) && wait && beforeFrameTime) updateScreen();
  connections_->serviceLocalConnections();
  // 6-7. How many frames to advance.
  int frames = 1;
  // A non-negative value means a streaming sound paces the movie: 0 advances nothing, and n
  // advances n frames whatever the frame time.
  int behind = sound_->streamingSoundFramesBehind();
  if (behind >= 0) {
    if (behind < 1) {
      version6Flush();
      return;
    }
    frames = behind;
  } else if (wait && beforeFrameTime) {
    serviceTimers(IntervalTimers::Mode::BetweenFrames, now);
    sound_->dispatchSoundCompletions();
    version6Flush();
    return;
  }
  // 8. The frame advance.
  frameTick(now, frames);
  // A frame cut short by corrupt data is never shown; the next tick quits.
  if (quitRequested_) return;
  // Stays 0 when the tick returned early or a quit interrupted the frames.
  framesAdvancedLastTick_ = frames;
  // 10. After the frames.
  connections_->sendSharedObjectUpdates();
  connections_->sendRemoteCalls();
  processRequests();
  loader_.releaseUnused();
  loading_->startPolicyLoads();
  loading_->collectGarbageIfDue(now);
  loading_->runDeferredCallbacks();
  connections_->finishPrintJob();
  // 11. A drag a script moved, and buttons that moved under a still pointer.
  input_.afterFrame();
  // 12.
  updateScreen();
  // 13. Automatic quality.
  if (quality_.measureFrame(clockDifference(clock(), now), frameDelay_, frames)) {
    render_->render(displayList_, true);
  }
}

bool Player::honourQuit() {
  if (!quitRequested_) return false;
  quit();
  return true;
}

Matrix Player::viewMatrix() {
  ClientRect client;
  host_->getClientRect(client);
  // Rect takes xmin, xmax, ymin, ymax in that order. An empty or inverted client area becomes the
  // empty rect.
  Rect window{client.left, client.right, client.top, client.bottom};
  if (client.right <= client.left || client.bottom <= client.top) window = emptyRect();
  // The zoomed view, when set, takes the place of level 0's frame.
  return computeViewMatrix(zoomed_ ? zoomView_ : level0().frameRect, window, 1, stageMode_);
}


// Shifted back inside the frame and clipped to it.
void Player::setZoomView(const Rect* view) {
  const Rect& frame = level0().frameRect;
  zoomed_ = false;
  // Every call drops the zoom first, so a null or empty view leaves the player unzoomed.
  if (!view || view->isEmpty()) return;
  Rect r = *view;
  // With a frame of 0..1000, a view of 900..1200 shifts to 700..1000. A view of -100..1200, wider
  // than the frame, ends clipped to 0..1000.
  auto fit = [](int32_t& lo, int32_t& hi, int32_t min, int32_t max) {
    if (hi > max) {
      lo -= hi - max;
      hi = max;
    }
    if (lo < min) {
      hi += min - lo;
      lo = min;
    }
    if (hi > max) hi = max;
  };
  fit(r.xmin, r.xmax, frame.xmin, frame.xmax);
  fit(r.ymin, r.ymax, frame.ymin, frame.ymax);
  // A view that covers the whole frame counts as no zoom.
  if (r.xmin <= frame.xmin && r.xmax >= frame.xmax && r.ymin <= frame.ymin && r.ymax >= frame.ymax) return;
  zoomView_ = r;
  zoomed_ = true;
  // Everything is redrawn under the new view.
  displayList_.markAllChanged();
}

void Player::movieReleased(Movie& movie) {
  sound_->movieReleased(movie);
  loading_->movieReleased(movie);
}

void Player::processRequests() {
  loader_.processRequests();
  loading_->processUrlRequests();
}

void Player::beginImport(Movie& movie, const char* url, int32_t listPosition) {
  loader_.beginImport(movie, url, listPosition);
}

void Player::quit() {
  // The host hears "quit" before the teardown starts.
  host_->hostCommand("quit", "");
  close();
  quitRequested_ = false;
  quitDone_ = true;
}

void Player::close() {
  // A call made while closing returns at once.
  if (closing_) return;
  closing_ = true;
  // Printing and connections, sounds, then loads.
  connections_->stopAll();
  sound_->stopAll();
  loading_->stopAll();
  // clearAll only marks the timers when close runs inside a firing pass.
  timers_.clearAll();
  if (timerRunning_) host_->stopTimer();
  timerRunning_ = false;
  input_.reset();
  zoomed_ = false;
  displayList_.clear();
  // Level 0's timeline stays registered. The others are unregistered before levels_ shrinks to its
  // front entry.
  for (size_t i = 1; i < levels_.size(); ++i) displayList_.unregisterTimeline(*levels_[i]);
  levels_.resize(1);
  loader_.clear();
  for (auto& movie : retiredLevels_) displayList_.unregisterTimeline(*movie);
  retiredLevels_.clear();
  level0().reset();
  resetPlayState(level0());
  started_ = false;
  nextFrameTime_ = 0;
  // Draws the emptied stage once everything is cleared.
  render_->render(displayList_, true);
  host_->showFrame();
  closing_ = false;
}

}  // namespace lumora
