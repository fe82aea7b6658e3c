/*
 * Serves MovieClipLoader's requests against the player. Targets are resolved from the movie whose
 * code made the call. Loads are queued on the player's loader with a LoaderBroadcast as their
 * observer, and byte counts are read from the loader or from the clip's movie. Each broadcaster
 * holds its loader script object until it is detached. PlayerClipLoads keeps only weak pointers to
 * the broadcasters, prunes expired ones on each new load and detaches the live ones when it is
 * destroyed.
 */
#include "bindings/loading/player_clip_loads.h"

#include "core/movie/character.h"
#include "core/movie/level_target.h"
#include "core/player/player.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {

// Each notice becomes loader.broadcastMessage(name, target clip, ...), so
// the listeners added with addListener hear it by method name.
class LoaderBroadcast final : public LoadObserver {
 public:
  // Holding the loader keeps the script object alive for as long as a queued load may still report
  // to it. detach releases it only once because it also clears the pointer.
  LoaderBroadcast(ScriptRuntime& rt, ScriptObject* loader) : rt_(&rt), loader_(loader) { loader_->hold(); }
  ~LoaderBroadcast() override { detach(); }

  void detach() {
    if (loader_) loader_->unhold();
    loader_ = nullptr;
    rt_ = nullptr;
  }

  void loadStarted(Instance* target) override { send("onLoadStart", target, {}); }
  // Negative counts, such as an unknown total, reach listeners as 0.
  void loadProgress(Instance* target, int64_t loaded, int64_t total) override {
    send("onLoadProgress", target,
         {ScriptValue::number(double(loaded < 0 ? 0 : loaded)), ScriptValue::number(double(total < 0 ? 0 : total))});
  }
  void loadComplete(Instance* target) override { send("onLoadComplete", target, {}); }
  void loadError(Instance* target, const char* error) override { send("onLoadError", target, {rt_ ? rt_->text(error) : ScriptValue()}); }
  void loadInit(Instance* target) override { send("onLoadInit", target, {}); }

 private:
  void send(const char* event, Instance* target, std::vector<ScriptValue> extra) {
    if (!rt_ || !loader_) return;
    static AtomRef broadcast = Atom::intern("broadcastMessage");
    std::vector<ScriptValue> args;
    args.push_back(rt_->text(event));
    // Listeners get the target's clip as the second argument, or undefined when there is no target
    // or no clip for it.
    InstanceClip* clip = target ? InstanceClip::of(target) : nullptr;
    args.push_back(clip ? ScriptValue::clip(clip) : ScriptValue());
    for (ScriptValue& v : extra) args.push_back(std::move(v));
    ScriptValue ignored;
    // Holding the loader across the call keeps it from being freed if a listener drops the last
    // reference to it.
    ObjectHold keep(loader_);
    // The listeners run in the domain that made the loader, whatever code
    // ran last.
    ScriptObject* previous = rt_->global();
    if (loader_->homeGlobal()) rt_->setGlobal(loader_->homeGlobal());
    callMethod(*rt_, ScriptValue::object(loader_), broadcast.get(), args, ignored);
    if (previous) rt_->setGlobal(previous);
  }

  ScriptRuntime* rt_;
  ScriptObject* loader_;
};

Movie* movieOfCaller(MovieClip* caller, Player& player) {
  InstanceClip* clip = InstanceClip::of(caller);
  Movie* movie = nullptr;
  // A timeline's movie takes precedence over the character's movie. A movie the loader does not
  // know, or no movie at all, falls back to level 0.
  if (clip && clip->instance().character) movie = clip->instance().character->movie;
  if (clip && clip->instance().timeline && clip->instance().timeline->movie) movie = clip->instance().timeline->movie;
  return player.loader().knows(movie) ? movie : &player.level0();
}

PlayerClipLoads::~PlayerClipLoads() {
  for (auto& weak : broadcasts_) {
    if (auto live = weak.lock()) live->detach();
  }
}

MovieClip* PlayerClipLoads::findClip(MovieClip* caller, const std::string& target) {
  Movie* from = movieOfCaller(caller, player_);
  Instance* found = from->root ? player_.scripts().findTarget(*from->root, target) : nullptr;
  return found ? InstanceClip::of(found) : nullptr;
}

bool PlayerClipLoads::namesSomething(MovieClip* caller, const std::string& target) {
  if (findClip(caller, target)) return true;
  int32_t level = 0;
  // A target that names no existing clip still counts when it parses as a non-negative level for
  // the calling movie's version.
  return parseLevelTarget(target, movieOfCaller(caller, player_)->version, true, &level) && level >= 0;
}

bool PlayerClipLoads::loadClip(ScriptRuntime& rt, MovieClip* caller, const std::string& url,
                               const std::string& target, ScriptObject* loader) {
  if (!namesSomething(caller, target)) return false;
  // Expired entries are pruned here, so the list grows only by broadcasters that something still
  // holds.
  std::erase_if(broadcasts_, [](const std::weak_ptr<LoaderBroadcast>& w) { return w.expired(); });
  auto broadcast = std::make_shared<LoaderBroadcast>(rt, loader);
  broadcasts_.push_back(broadcast);
  LoadRequest request;
  request.url = url;
  request.target = target;
  request.from = movieOfCaller(caller, player_);
  request.observer = std::move(broadcast);
  player_.loader().queueRequest(std::move(request));
  return true;
}

bool PlayerClipLoads::unloadClip(MovieClip* caller, const std::string& target) {
  if (!namesSomething(caller, target)) return false;
  LoadRequest request;
  request.target = target;
  request.from = movieOfCaller(caller, player_);
  // An unload is queued as a request with only a target and an origin; it has no URL and no
  // observer.
  player_.loader().queueRequest(std::move(request));
  return true;
}

// The bytes of the movie the clip plays: its own loaded movie or level, or
// the movie that defines it.
void PlayerClipLoads::bytesOf(MovieClip* clip, double& loaded, double& total) {
  loaded = total = -1;
  InstanceClip* instanceClip = InstanceClip::of(clip);
  if (!instanceClip) return;
  Instance& instance = instanceClip->instance();
  int64_t present = 0, all = 0;
  // Progress that the loader reports for the instance wins. Only otherwise are the counts taken
  // from the movie the clip plays, and both stay -1 when no movie is found.
  if (instanceClip->player().loader().clipLoadProgress(instance, present, all)) {
    loaded = double(present);
    total = double(all);
    return;
  }
  Movie* movie = instance.timeline ? instance.timeline->movie : nullptr;
  if (!movie && instance.character) movie = instance.character->movie;
  if (!movie) return;
  loaded = movie->bytesPresent;
  total = movie->fileLength;
}

}  // namespace lumora
