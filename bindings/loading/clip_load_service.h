#pragma once
// What the movie-clip loader's natives ask of the player: queue a load or
// an unload of a target and find the clip a target names. Targets are the
// texts the natives normalise them to: a clip's dot path, "_level" and a
// number, or a script's own string. Until a player is attached,
// ClipLoadServiceStandIn finds nothing, so every method fails.
#include <string>

namespace lumora {

class MovieClip;
class ScriptObject;
class ScriptRuntime;

class ClipLoadService {
 public:
  virtual ~ClipLoadService() = default;
  // Queues the load of `url` into the target, reported to `loader`'s
  // listeners; false when the target names nothing.
  virtual bool loadClip(ScriptRuntime& rt, MovieClip* caller, const std::string& url, const std::string& target,
                        ScriptObject* loader) = 0;
  // Queues the unloading of the target; false when it names nothing.
  virtual bool unloadClip(MovieClip* caller, const std::string& target) = 0;
  // The clip the target names now, or null.
  virtual MovieClip* findClip(MovieClip* caller, const std::string& target) = 0;
  // The bytes of the clip's movie present so far and in all; -1 unknown.
  virtual void bytesOf(MovieClip* clip, double& loaded, double& total) = 0;
};

class ClipLoadServiceStandIn final : public ClipLoadService {
 public:
  bool loadClip(ScriptRuntime&, MovieClip*, const std::string&, const std::string&, ScriptObject*) override {
    return false;
  }
  bool unloadClip(MovieClip*, const std::string&) override { return false; }
  MovieClip* findClip(MovieClip*, const std::string&) override { return nullptr; }
  void bytesOf(MovieClip*, double& loaded, double& total) override { loaded = total = -1; }
};

}  // namespace lumora
