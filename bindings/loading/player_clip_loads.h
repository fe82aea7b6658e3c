#pragma once
// The player's side of the movie-clip loader: loads queued with a
// broadcaster of the loader's notices as their observer, and the byte
// counts of clips. Broadcasters still held by loads when the scripts go
// are cut loose, so a late notice reaches nothing.
#include <memory>
#include <vector>

#include "bindings/loading/clip_load_service.h"

namespace lumora {

class Movie;
class Player;
class LoaderBroadcast;
struct Instance;

// The movie whose code made a request: the caller clip's, else level 0.
Movie* movieOfCaller(MovieClip* caller, Player& player);

class PlayerClipLoads final : public ClipLoadService {
 public:
  explicit PlayerClipLoads(Player& player) : player_(player) {}
  ~PlayerClipLoads() override;
  PlayerClipLoads(const PlayerClipLoads&) = delete;
  PlayerClipLoads& operator=(const PlayerClipLoads&) = delete;

  bool loadClip(ScriptRuntime& rt, MovieClip* caller, const std::string& url, const std::string& target,
                ScriptObject* loader) override;
  bool unloadClip(MovieClip* caller, const std::string& target) override;
  MovieClip* findClip(MovieClip* caller, const std::string& target) override;
  void bytesOf(MovieClip* clip, double& loaded, double& total) override;

 private:
  bool namesSomething(MovieClip* caller, const std::string& target);

  Player& player_;
  std::vector<std::weak_ptr<LoaderBroadcast>> broadcasts_;
};

}  // namespace lumora
