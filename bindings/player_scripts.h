#pragma once
// The script engine attached to a player: the runtime with its _global,
// the interpreter, and the movie clips of the display list. The player
// reaches it as its ScriptBinding (making clips for instances, draining the
// action queues as one interpreter run); the interpreter reaches the player
// through it as its ScriptHost (trace output, the slow-script question,
// target paths, frame actions). It is also the player's LoadingPort, whose
// steps (load inits, the URL queue, policy loads, collection, deferred
// callbacks) belong to the loads and the heap it runs.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/movie/movie_loader.h"
#include "core/player/loading_port.h"
#include "core/player/script_binding.h"
#include "script/vm/action_interpreter.h"
#include "script/lib/bootstrap.h"
#include "bindings/clip_paths.h"
#include "script/vm/garbage_collector.h"
#include "bindings/loading/player_clip_loads.h"
#include "bindings/loading/player_data_loads.h"
#include "bindings/script_embedder.h"
#include "bindings/script_sound_objects.h"
#include "bindings/shared_objects.h"
#include "bindings/text/script_text_fields.h"
#include "net/sandbox_service.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"

namespace lumora {

class Player;
class InstanceClip;
class LocalTextChannel;

class PlayerScripts final : public ScriptBinding, public ScriptHost, public GcRoots, public VariablesConsumer,
                            public LoadingPort {
 public:
  // Attaches itself to the player; detaches when destroyed.
  explicit PlayerScripts(Player& player);
  ~PlayerScripts() override;
  PlayerScripts(const PlayerScripts&) = delete;
  PlayerScripts& operator=(const PlayerScripts&) = delete;

  ScriptRuntime& runtime() { return rt_; }
  // The player's services as the natives reach them.
  ScriptEmbedder& embedder() { return embedder_; }
  ActionInterpreter& interpreter() { return interp_; }
  Player& player() { return player_; }
  ClipPathResolver& paths() { return paths_; }

  // The constructors Object.registerClass recorded by export name, in the
  // security domain of `clip`'s movie; null when that domain has no
  // environment.
  ScriptObject* registeredClasses(MovieClip* clip);
  // The player-wide _soundbuftime, in whole seconds.
  int32_t soundBufferTime = 5;

  // A construction-queue entry without code was taken: the class binding
  // of its clip, when that clip still exists.
  static bool isActivation(const ActionEntry& entry);
  void activate(InstanceObject* owner);

  using TraceSink = std::function<void(std::string_view)>;
  // Where trace output goes; without a sink it is discarded.
  void setTraceSink(TraceSink sink) { traceSink_ = std::move(sink); }
  // A time limit set from outside the movie, which T_SCRIPT_LIMITS keeps.
  void fixTimeLimit(int32_t ms);
  // The zlib stream of the bootstrap movie that builds each security
  // domain's built-in classes; without it (or when it does not inflate) a
  // domain's _global holds only the native core.
  void setBootstrapStream(std::span<const uint8_t> stream) { bootstrapStream_ = stream; }
  // The player's text channel to local programs (null: none).
  void setTextChannel(LocalTextChannel* channel) { embedder_.setTextChannel(channel); }
  // The sandbox that allowDomain opens (null: the calls do nothing).
  void setSandbox(SandboxService* sandbox) { sandbox_ = sandbox; }
  // System.shutdownURL of level 0's environment when it is a non-empty
  // string: the URL to request as the player closes; "" otherwise.
  std::string shutdownUrl();
  // Whether a script asked for a redraw after the current event; taking it
  // clears it.
  bool takeUpdateRequest() { return std::exchange(updateRequested_, false); }

  // The player's local shared objects; a host plugs in their storage, the
  // settings and the panel.
  SharedObjects& sharedObjects() { return sharedObjects_; }

  // What the player's sound part reports to: a host plugs it in with
  // PlayerSound::setObjectListener. Sound objects play through the attached
  // sound part.
  SoundObjectListener& soundObjects() { return soundObjects_; }
  // What the player's edit text fields report to: a host plugs it in with
  // TextFields::setScripts. The fields that report here, or null.
  TextFieldScripts& textFieldScripts() { return textFieldScripts_; }
  TextFields* textFields() { return textFieldScripts_.fields(); }

  // ScriptBinding
  InstanceObject* createInstanceObject(Instance& instance) override;
  void releaseInstanceObject(Instance& instance) override;
  Instance* findTarget(Instance& base, const std::string& path) override;
  void run(const ActionEntry& entry) override;
  int runQueues(ActionQueues& queues) override;
  void setScriptLimits(int recursion, int32_t timeoutMs) override;
  void callNamedFunction(Instance& base, const std::string& name, const std::string& argument) override;
  bool broadcast(const char* object, const char* method, std::span<const BroadcastArgument> args,
                 bool input) override;

  // ScriptHost
  void trace(std::string_view text) override;
  bool confirmAbortScript() override;
  bool scriptShouldStop() override;
  void limitReached(ScriptLimit limit) override;
  MovieClip* rootClip() override;
  MovieClip* resolveTarget(MovieClip* base, std::string_view path) override;
  MovieClip* resolveTargetDynamic(MovieClip* base, std::string_view path) override;
  bool frameActions(MovieClip* base, std::string_view frame, MovieClip*& clip,
                    std::vector<std::span<const uint8_t>>& lists) override;
  void afterRun(bool reentrant) override;
  void getUrl(const UrlRequest& request) override;
  void startDrag(const DragRequest& request) override;
  void endDrag() override;
  void updateAfterEvent() override { updateRequested_ = true; }
  void stopSounds() override;
  ScriptObject* globalFor(MovieClip* owner) override;
  bool localFileContext(MovieClip* clip) override;
  bool mayReach(MovieClip* clip) override;
  bool mayReachObject(ScriptObject* object) override;
  void allowDomain(MovieClip* caller, const std::vector<std::string>& domains, bool insecureCall) override;
  bool registerClass(MovieClip* caller, const ScriptValue& symbol, const ScriptValue& constructor) override;

  // VariablesConsumer: loaded URL-encoded pairs become the clip's variables.
  void variablesLoaded(Instance& target, const std::vector<uint8_t>& text, int version) override;

  // LoadingPort: a released movie is no longer reachable.
  void movieReleased(Movie& movie) override;

  // GcRoots: the objects of every clip on the display list.
  void markRoots(GcMarker& marker) override;

 private:
  MovieClip* resolveFrom(MovieClip* base, std::string_view path, const PathWalkOptions& options);

  // The player's queues as the interpreter takes lists from them.
  class QueueSource final : public ListSource {
   public:
    QueueSource(PlayerScripts& scripts, ActionQueues& queues) : scripts_(scripts), queues_(queues) {}
    bool take(QueuedList& list) override;
    void discardAll() override;
    int taken = 0;

   private:
    PlayerScripts& scripts_;
    ActionQueues& queues_;
  };

  // The URL of the movie a clip plays in; "" when unknown.
  std::string movieUrlOf(MovieClip* clip);
  int movieVersionOf(MovieClip* clip);

  Player& player_;
  // Outlives the runtime, whose natives reach the player through it.
  ScriptEmbedder embedder_;
  ScriptRuntime rt_;
  ClipPathResolver paths_;
  ActionInterpreter interp_;
  QueueSource queueSource_;
  PlayerClipLoads clipLoads_;
  PlayerDataLoads dataLoads_;
  std::unordered_set<InstanceClip*> clips_;
  std::unordered_map<const InstanceObject*, InstanceClip*> clipsByObject_;
  TraceSink traceSink_;
  bool timeFixed_ = false;
  std::span<const uint8_t> bootstrapStream_;
  BootstrapSettings bootstrapSettings_;
  // One environment per security domain, each _global held while the
  // player lives. The movie that made it speaks for the domain when the
  // sandbox is asked.
  struct Environment {
    ScriptObject* global = nullptr;
    std::string key;  // environmentKey of the movie that made it
    std::string url;
    int version = 7;
    ScriptObject* classes = nullptr;  // Object.registerClass's table, held
  };
  std::map<std::string, Environment> environments_;
  const Environment* environmentOf(const ScriptObject* global) const;
  bool mayReachMovie(const Environment& accessor, const Movie& target);
  // Pairs of an environment and a movie found reachable. Allow lists only
  // grow, so a yes stays a yes; the movie's URL and version are kept to
  // notice a different movie at the same address.
  struct Reachable {
    const ScriptObject* global = nullptr;
    const Movie* movie = nullptr;
    std::string url;
    int version = 0;
  };
  std::vector<Reachable> reachable_;
  // The core made with the player, which the first domain to run adopts
  // (so what is put into runtime().global() before any script runs stays).
  ScriptObject* unclaimedGlobal_ = nullptr;
  SandboxService* sandbox_ = nullptr;
  bool updateRequested_ = false;
  ScriptSoundObjects soundObjects_{*this};
  ScriptTextFields textFieldScripts_;
  // Goes first: its records leave the registry before the heap frees them.
  SharedObjects sharedObjects_;
};

}  // namespace lumora
