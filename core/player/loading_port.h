#pragma once
// The steps of the frame loop that belong to loading and the script
// engine's housekeeping: load-init reports, the URL queue, security-policy
// loads, garbage collection and deferred callbacks. The script part of a
// player (bindings/player_scripts) implements it; the defaults do nothing,
// so a player without it still runs its loop.
#include <cstdint>

namespace lumora {

class Movie;

class LoadingPort {
 public:
  virtual ~LoadingPort() = default;

  // "onLoadInit" of movie-clip loaders whose movies arrived.
  virtual void reportLoadInits() {}

  // After the frames of a tick, in this order (between the connections'
  // steps: see Player::tick).
  virtual void processUrlRequests() {}
  virtual void startPolicyLoads() {}
  virtual void collectGarbageIfDue(int32_t now) {}
  virtual void runDeferredCallbacks() {}

  // A movie leaves memory: whatever the scripts remember of it goes.
  virtual void movieReleased(Movie& movie) {}

  // The player closes: every load stops.
  virtual void stopAll() {}
};

}  // namespace lumora
