/*
 * Ties one player to a script runtime and interpreter, and undoes that tie in an order that clears
 * every holder of script values before the runtime's heap goes. The constructor registers the
 * library and player classes, points the embedder at the player's services and attaches itself to
 * the player and its loader. Queued actions flow from the player's queues through a QueueSource
 * into the interpreter; construction entries without code bind their clip's class on the spot
 * instead of running. Each security domain gets its own Environment, keyed by environmentKey of a
 * movie's URL and version; globalFor makes it lazily, and the first one adopts the core made with
 * the player. Reach checks consult a small cache of allowed environment and movie pairs before
 * asking the sandbox, and clips_ lets markRoots keep each clip's script values alive.
 */
#include "bindings/player_scripts.h"

#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/player/player.h"
#include "core/stage/timeline_control.h"
#include "script/vm/frame_reference.h"
#include "script/vm/function_object.h"
#include "bindings/clip_classes.h"
#include "script/vm/conversions.h"
#include "bindings/instance_clip.h"
#include "bindings/player_classes.h"
#include "script/vm/script_object.h"
#include "net/security_domain.h"
#include "script/lib/external_text.h"
#include "script/lib/library_classes.h"
#include "script/lib/url_variables.h"

namespace lumora {
namespace {

// Builds the list the interpreter runs from one queue entry. An entry without action bytes gets an
// empty code span, and only a handler call gets an event method, and only when
// clipEventHandlerName has a name for its event.
QueuedList queuedList(const ActionEntry& entry) {
  QueuedList list;
  if (entry.actions) list.code = std::span<const uint8_t>(entry.actions, entry.length);
  list.owner = InstanceClip::of(entry.owner);
  if (entry.isHandlerCall())
    if (const char* name = clipEventHandlerName(entry.event)) list.eventMethod = name;
  return list;
}

}  // namespace

// Initializers run in the header's member order, so rt_ exists before interp_ is built on it and
// before queueSource_ is bound to the display list's queues.
PlayerScripts::PlayerScripts(Player& player)
    : player_(player),
      paths_(player),
      interp_(rt_, this),
      queueSource_(*this, player.displayList().queues()),
      clipLoads_(player),
      dataLoads_(player) {
  // The language library's classes go in first, then the player's, the order player_classes.h
  // expects.
  registerLibraryClasses(rt_);
  registerPlayerClasses(rt_, embedder_);
  embedder_.setScripts(this);
  embedder_.setIntervalTimers(&player.intervalTimers());
  embedder_.setClipLoads(&clipLoads_);
  embedder_.setDataLoads(&dataLoads_);
  embedder_.setSharedObjects(&sharedObjects_);
  sharedObjects_.setRuntime(&rt_);
  // Shared objects reach movie URLs and the class table through lambdas on this object, so each
  // call sees the environments as they are then; registeredClasses(nullptr) means level 0's
  // domain.
  sharedObjects_.setMovieUrls([this](MovieClip* clip) { return movieUrlOf(clip); });
  sharedObjects_.setClassTable([this] { return registeredClasses(nullptr); });
  // The core is made and held now so that anything put into the runtime's global before any script
  // runs survives until globalFor hands it to the first domain.
  unclaimedGlobal_ = makeEnvironmentCore(rt_);
  if (unclaimedGlobal_) unclaimedGlobal_->hold();
  rt_.setPaths(&paths_);
  // The player's clock (virtual in a headless run) seeds the random
  // generator and times A_GET_TIME, so a headless run repeats exactly.
  rt_.setClock([&player] { return player.clock(); });
  interp_.setQueues(&queueSource_);
  player_.setScriptBinding(this);
  player_.loader().setVariablesConsumer(this);
}

// Teardown runs in a set order: shared objects write out while the runtime is whole, reporters and
// the player's hooks detach, timers drop their values, and only then are the held globals and the
// clips released.
PlayerScripts::~PlayerScripts() {
  sharedObjects_.flushAll(rt_);
  embedder_.setSharedObjects(nullptr);
  // The sound part and the fields stop reporting while the heap is whole.
  soundObjects_.detach();
  textFieldScripts_.detach();
  player_.setScriptBinding(nullptr);
  player_.loader().setVariablesConsumer(nullptr);
  // Timers hold script values, which must go before the runtime's heap.
  player_.intervalTimers().clearAll();
  embedder_.setIntervalTimers(nullptr);
  embedder_.setClipLoads(nullptr);
  embedder_.setDataLoads(nullptr);
  rt_.setPaths(nullptr);
  // Every environment's _global and class table were held when made, so each is unheld here before
  // the map is emptied.
  for (auto& [domain, environment] : environments_) {
    environment.global->unhold();
    if (environment.classes) environment.classes->unhold();
  }
  environments_.clear();
  if (unclaimedGlobal_) unclaimedGlobal_->unhold();
  // Each instance loses its pointer before its clip is deleted, so the instance never points at
  // freed memory.
  for (InstanceClip* clip : clips_) {
    clip->instance().object = nullptr;
    delete clip;
  }
  clips_.clear();
  embedder_.setScripts(nullptr);
}

// Once fixed, setScriptLimits changes only the recursion limit and leaves this time limit alone.
void PlayerScripts::fixTimeLimit(int32_t ms) {
  interp_.limits().timeLimitMs = ms;
  timeFixed_ = true;
}

// ---- ScriptBinding ----

InstanceObject* PlayerScripts::createInstanceObject(Instance& instance) {
  // A failed allocation and a clip without a script object both yield null, so the instance is
  // left without an object.
  auto* clip = new (std::nothrow) InstanceClip(*this, instance);
  if (!clip) return nullptr;
  if (!clip->scriptObject()) {
    delete clip;
    return nullptr;
  }
  // clipsByObject_ is keyed by the InstanceObject pointer, which is what a queue entry's owner
  // holds, so activate can find the clip from an entry.
  clips_.insert(clip);
  clipsByObject_[clip] = clip;
  return clip;
}

void PlayerScripts::releaseInstanceObject(Instance& instance) {
  // An object that is not an InstanceClip is deleted as it is; either way the instance ends up
  // without one.
  InstanceClip* clip = InstanceClip::of(instance.object);
  if (clip) {
    clips_.erase(clip);
    clipsByObject_.erase(clip);
    delete clip;
  } else {
    delete instance.object;
  }
  instance.object = nullptr;
}


// Each security domain keeps its own table, so a movie of another domain
// can neither see nor replace the classes of this one's symbols.
ScriptObject* PlayerScripts::registeredClasses(MovieClip* clip) {
  // A null clip means level 0's root, which is how the shared objects ask for the table.
  if (!clip) clip = rootClip();
  auto it = environments_.find(environmentKey(movieUrlOf(clip), movieVersionOf(clip)));
  if (it == environments_.end()) return nullptr;
  Environment& environment = it->second;
  // The table is made on first request, with the domain's _global passed to create, and held so it
  // outlives collections until the destructor unholds it.
  if (!environment.classes) {
    environment.classes = rt_.heap().create(environment.global);
    if (environment.classes) environment.classes->hold();
  }
  return environment.classes;
}

bool PlayerScripts::isActivation(const ActionEntry& entry) {
  // An activation is an entry with no code, a negative method and the construct event.
  return !entry.actions && entry.method < 0 && entry.event == kClipEventConstruct;
}

// The owner may have gone since the entry was queued: only a clip still
// known here is bound.
void PlayerScripts::activate(InstanceObject* owner) {
  auto it = clipsByObject_.find(owner);
  if (it != clipsByObject_.end()) bindClipClass(*it->second);
}

// Runs one entry on its own; an activation binds instead of running anything.
void PlayerScripts::run(const ActionEntry& entry) {
  if (isActivation(entry)) {
    activate(entry.owner);
    return;
  }
  SingleListSource source(queuedList(entry));
  interp_.run(source);
}

int PlayerScripts::runQueues(ActionQueues& queues) {
  // The player's own queues reuse the long-lived queueSource_, whose count is reset first; any
  // other queues get a temporary source. The result counts lists taken, not activations.
  if (&queues == &player_.displayList().queues()) {
    queueSource_.taken = 0;
    interp_.run(queueSource_);
    return queueSource_.taken;
  }
  QueueSource other(*this, queues);
  interp_.run(other);
  return other.taken;
}

void PlayerScripts::setScriptLimits(int recursion, int32_t timeoutMs) {
  interp_.limits().recursion = recursion;
  if (!timeFixed_) interp_.limits().timeLimitMs = timeoutMs;
}

// Activations are handled as they come off the queues and skipped, so the interpreter only
// receives lists to run; false once the queues are empty.
bool PlayerScripts::QueueSource::take(QueuedList& list) {
  ActionEntry entry;
  do {
    if (!queues_.takeNext(entry)) return false;
    if (isActivation(entry)) scripts_.activate(entry.owner);
  } while (isActivation(entry));
  list = queuedList(entry);
  ++taken;
  return true;
}

// Drops every pending entry and closes the queues.
void PlayerScripts::QueueSource::discardAll() {
  queues_.clear();
  queues_.closeAll();
}

// ---- ScriptHost ----

void PlayerScripts::trace(std::string_view text) {
  if (traceSink_) traceSink_(text);
}

bool PlayerScripts::confirmAbortScript() { return player_.host().confirmAbortScript(); }

bool PlayerScripts::scriptShouldStop() { return player_.host().scriptShouldStop(); }
// Each limit maps to its own warning, which the player gives once.
void PlayerScripts::limitReached(ScriptLimit limit) {
  switch (limit) {
    case ScriptLimit::Recursion: player_.warnOnce(PlayerWarning::Recursion); return;
    case ScriptLimit::PrototypeChain: player_.warnOnce(PlayerWarning::PrototypeChain); return;
    case ScriptLimit::StringLength: player_.warnOnce(PlayerWarning::StringLength); return;
    case ScriptLimit::WithNesting: player_.warnOnce(PlayerWarning::WithNesting); return;
    case ScriptLimit::Memory: player_.warnOnce(PlayerWarning::ScriptMemory); return;
  }
}

MovieClip* PlayerScripts::rootClip() {
  Movie* level0 = player_.findLevel(0);
  return level0 ? InstanceClip::of(level0->root) : nullptr;
}

MovieClip* PlayerScripts::resolveTarget(MovieClip* base, std::string_view path) {
  return resolveFrom(base, path, PathWalkOptions{});
}

MovieClip* PlayerScripts::resolveTargetDynamic(MovieClip* base, std::string_view path) {
  PathWalkOptions options;
  options.ignoreLockroot = true;
  return resolveFrom(base, path, options);
}

// A null or non-clip base falls back to level 0's root; without a root nothing resolves. The walk
// may end on any object, and only one owned by a clip gives a result.
MovieClip* PlayerScripts::resolveFrom(MovieClip* base, std::string_view path, const PathWalkOptions& options) {
  InstanceClip* start = InstanceClip::of(base);
  if (!start) start = InstanceClip::of(rootClip());
  if (!start) return nullptr;
  ScriptObject* found = paths_.walk(rt_, start->scriptObject(), path, options);
  return found ? found->ownerClip() : nullptr;
}

bool PlayerScripts::frameActions(MovieClip* base, std::string_view frame, MovieClip*& clip,
                                 std::vector<std::span<const uint8_t>>& lists) {
  // The frame text becomes a string of the runtime's version and resolves like any frame
  // reference. An invalid reference, a target that is not a clip or a clip without a timeline
  // returns false and leaves clip and lists untouched.
  ScriptValue reference = ScriptValue::string(ScriptString::make(frame, rt_.version()));
  FrameReference ref = resolveFrameReference(rt_, *this, base, reference);
  auto* target = InstanceClip::of(ref.clip);
  if (!ref.valid() || !target || !target->instance().timeline) return false;
  clip = target;
  lists = frameActionLists(*target->instance().timeline, ref.frame);
  return true;
}

void PlayerScripts::afterRun(bool reentrant) {
  // Only the outermost run forgets changed variables and may collect; nested runs return here.
  if (reentrant) return;
  // Bound fields read their variables as the frame is drawn; the set only
  // has to forget what changed, or it would hold every clip variable ever
  // set (and the records with them) for as long as the movie plays.
  rt_.forgetChangedVariables();
  // The clock is cut to 31 bits so the value passed stays non-negative: 0x80000010 becomes 0x10.
  rt_.heap().collectIfDue(static_cast<uint32_t>(player_.clock()) & 0x7FFFFFFFu, this);
}

void PlayerScripts::markRoots(GcMarker& marker) {
  for (auto& [domain, environment] : environments_) {
    marker.mark(environment.global);
    marker.mark(environment.classes);
  }
  if (unclaimedGlobal_) marker.mark(unclaimedGlobal_);
  for (InstanceClip* clip : clips_) {
    marker.mark(clip->scriptObject());
    marker.mark(clip->pendingInit);
    marker.mark(clip->keptValue);
  }
}

// ---- environments ----

std::string PlayerScripts::movieUrlOf(MovieClip* clip) {
  // A timeline's movie is preferred over the character's.
  auto* instanceClip = InstanceClip::of(clip);
  if (!instanceClip) return std::string();
  const Instance& instance = instanceClip->instance();
  if (instance.timeline && instance.timeline->movie) return instance.timeline->movie->url;
  if (instance.character && instance.character->movie) return instance.character->movie->url;
  return std::string();
}

// Same lookup order as movieUrlOf, falling back to 7, the Environment default.
int PlayerScripts::movieVersionOf(MovieClip* clip) {
  auto* instanceClip = InstanceClip::of(clip);
  if (!instanceClip) return 7;
  const Instance& instance = instanceClip->instance();
  if (instance.timeline && instance.timeline->movie) return instance.timeline->movie->version;
  if (instance.character && instance.character->movie) return instance.character->movie->version;
  return 7;
}

// Two movies with the same URL and version share a key and so one _global. A new domain either
// adopts the held core and runs the bootstrap into it, or builds a fresh global and holds it; null
// only when building fails.
ScriptObject* PlayerScripts::globalFor(MovieClip* owner) {
  MovieClip* clip = owner ? owner : rootClip();
  const std::string url = movieUrlOf(clip);
  const int version = movieVersionOf(clip);
  const std::string domain = environmentKey(url, version);
  auto it = environments_.find(domain);
  if (it != environments_.end()) return it->second.global;
  // exchange empties the slot, so only one domain ever adopts the core.
  ScriptObject* global = std::exchange(unclaimedGlobal_, nullptr);
  if (global) {
    runBootstrap(rt_, interp_, global, bootstrapStream_, bootstrapSettings_);
  } else {
    global = buildEnvironment(rt_, interp_, bootstrapStream_, bootstrapSettings_);
    if (!global) return nullptr;
    global->hold();
  }
  environments_.emplace(domain, Environment{global, domain, url, version});
  return global;
}

// A linear search over the environments, matching the _global pointer.
const PlayerScripts::Environment* PlayerScripts::environmentOf(const ScriptObject* global) const {
  for (const auto& [domain, environment] : environments_)
    if (environment.global == global) return &environment;
  return nullptr;
}

// Movies of the accessor's own domain share its environment; any other
// movie is the sandbox's question.
bool PlayerScripts::mayReachMovie(const Environment& accessor, const Movie& target) {
  // A cache hit needs the URL and version to match too, so a different movie now at the same
  // address is checked again.
  for (const Reachable& r : reachable_) {
    if (r.global == accessor.global && r.movie == &target && r.version == target.version && r.url == target.url)
      return true;
  }
  // The same key means the same domain; otherwise the sandbox decides.
  const bool allowed = environmentKey(target.url, target.version) == accessor.key ||
                       sandbox_->canAccess(accessor.url, accessor.version, target.url, target.version);
  if (!allowed) return false;
  // The cache is wiped whole once it holds 32 pairs, then the new pair goes in.
  if (reachable_.size() >= 32) reachable_.clear();
  reachable_.push_back({accessor.global, &target, target.url, target.version});
  return true;
}

void PlayerScripts::movieReleased(Movie& movie) {
  // Cached pairs pointing at this movie go before the movie does.
  std::erase_if(reachable_, [&](const Reachable& r) { return r.movie == &movie; });
  // What an unloaded movie changed reaches the disk now, not only when the
  // player closes or the object is collected; no script runs here, so the
  // writes ask nobody.
  sharedObjects_.flushAll(rt_);
}

bool PlayerScripts::mayReach(MovieClip* clip) {
  auto* instanceClip = InstanceClip::of(clip);
  // Without a sandbox, or for something not a clip, everything is reachable.
  if (!sandbox_ || !instanceClip) return true;
  const Instance& instance = instanceClip->instance();
  const Movie* movie = instance.timeline && instance.timeline->movie ? instance.timeline->movie
                       : instance.character                          ? instance.character->movie
                                                                     : nullptr;
  // The accessor is the environment of the _global in force for the running code.
  const Environment* accessor = environmentOf(rt_.global());
  // Code that runs before any domain has an environment (the bootstrap)
  // is the player's own.
  if (!movie || !accessor) return true;
  return mayReachMovie(*accessor, *movie);
}

// An object belongs to the domain whose _global was in force when it was
// made; a clip's object to its clip's movie.
bool PlayerScripts::mayReachObject(ScriptObject* object) {
  // An object owned by a clip is judged by that clip's movie.
  if (!sandbox_ || !object) return true;
  if (MovieClip* clip = object->ownerClip()) return mayReach(clip);
  const ScriptObject* home = object->homeGlobal();
  // An object without a home global, or made under the current one, is reachable.
  if (!home || home == rt_.global()) return true;
  const Environment* accessor = environmentOf(rt_.global());
  const Environment* owner = environmentOf(home);
  if (!accessor || !owner) return true;
  return sandbox_->canAccess(accessor->url, accessor->version, owner->url, owner->version);
}

std::string PlayerScripts::shutdownUrl() {
  MovieClip* root = rootClip();
  if (!root) return std::string();
  auto it = environments_.find(environmentKey(movieUrlOf(root), movieVersionOf(root)));
  if (it == environments_.end()) return std::string();
  // Reads System.shutdownURL from level 0's environment only; no environment or no System object
  // gives "".
  ScriptObject* system = it->second.global->get(rt_, Atom::intern("System").get()).asObject();
  if (!system) return std::string();
  const ScriptValue url = system->get(rt_, Atom::intern("shutdownURL").get());
  return url.isString() ? toText(rt_, url) : std::string();
}

bool PlayerScripts::localFileContext(MovieClip* clip) {
  // A null clip means level 0's root; an empty URL never counts as local.
  const std::string url = movieUrlOf(clip ? clip : rootClip());
  return !url.empty() && isLocalFileUrl(url);
}

// The running code's domain opens: its environment speaks for it (a
// callback of a data load runs in the domain that asked, whatever clip is
// the target then).
void PlayerScripts::allowDomain(MovieClip* caller, const std::vector<std::string>& domains, bool insecureCall) {
  // When the running global has an environment it alone decides, and one with an empty URL opens
  // nothing rather than falling back to the caller.
  if (!sandbox_) return;
  if (const Environment* running = environmentOf(rt_.global())) {
    if (!running->url.empty()) sandbox_->allowDomain(running->url, running->version, domains, insecureCall);
    return;
  }
  // Otherwise the caller's movie, or level 0's, speaks.
  MovieClip* clip = caller ? caller : rootClip();
  const std::string url = movieUrlOf(clip);
  if (url.empty()) return;
  sandbox_->allowDomain(url, movieVersionOf(clip), domains, insecureCall);
}

bool PlayerScripts::registerClass(MovieClip* caller, const ScriptValue& symbol, const ScriptValue& constructor) {
  return registerClipClass(rt_, caller, symbol, constructor);
}

// The loader and the drag live in the player; scripts only ask for them.
Instance* PlayerScripts::findTarget(Instance& base, const std::string& path) {
  // Resolves with lockroot honoured; a target that is not an instance clip gives null.
  InstanceClip* clip = InstanceClip::of(resolveTarget(InstanceClip::of(&base), path));
  return clip ? &clip->instance() : nullptr;
}

// A dotted or slashed name finds its clip first ("_root.menu.open").
void PlayerScripts::callNamedFunction(Instance& base, const std::string& name, const std::string& argument) {
  InstanceClip* clip = InstanceClip::of(&base);
  std::string member = name;
  // The last '.', '/' or ':' splits the name: "_root.menu.open" gives path "_root.menu" and member
  // "open". A trailing separator leaves the member empty, so nothing is called.
  const size_t cut = name.find_last_of("./:");
  if (cut != std::string::npos) {
    clip = InstanceClip::of(resolveTarget(clip, std::string_view(name).substr(0, cut)));
    member = name.substr(cut + 1);
  }
  if (!clip || !clip->scriptObject() || member.empty()) return;
  ScriptValue self = ScriptValue::clip(clip);
  ScriptValue function = clip->scriptObject()->get(rt_, Atom::intern(member).get());
  // The argument becomes a string of the clip's movie version; the call's result is dropped.
  ScriptValue arg = ScriptValue::string(ScriptString::make(argument, clip->movieVersion()));
  ScriptValue ignored;
  callFunction(rt_, function, self, std::span<const ScriptValue>(&arg, 1), ignored, clip);
}

void PlayerScripts::getUrl(const UrlRequest& request) {
  LoadRequest load;
  load.url = std::string(request.url);
  load.target = std::string(request.target);
  // The low two flag bits give the method, and any nonzero method sends the current target's
  // variables as post data; bit 0x80 makes it a variables load.
  load.method = request.flags & 0x3;
  if (request.flags & 0x80) load.kind = LoadKind::Variables;
  InstanceClip* clip = InstanceClip::of(request.clip);
  // With a method the current target's variables travel with the request.
  if (load.method && clip) load.postData = encodeVariables(rt_, clip->scriptObject());
  // A timeline's movie overrides the character's as the request's origin.
  if (clip && clip->instance().character) load.from = clip->instance().character->movie;
  if (clip && clip->instance().timeline && clip->instance().timeline->movie) {
    load.from = clip->instance().timeline->movie;
  }
  player_.loader().queueRequest(std::move(load));
}

// The pairs are set in the clip's own security domain, with the rules of
// the version of the movie that asked.
void PlayerScripts::variablesLoaded(Instance& target, const std::vector<uint8_t>& text, int version) {
  // The pairs decode with the clip's domain global and a code version built from the asking
  // movie's version, then both are restored; the global only when one was set before.
  InstanceClip* clip = InstanceClip::of(&target);
  ScriptObject* object = clip ? clip->scriptObject() : nullptr;
  ScriptObject* global = clip ? globalFor(clip) : nullptr;
  if (!object || !global) return;
  ScriptObject* previousGlobal = rt_.global();
  const CodeVersion previousCode = rt_.code();
  rt_.setGlobal(global);
  rt_.setCode(CodeVersion::of(version, true));
  VariableDecodeRules rules;
  rules.version = version;
  // The codepage is used only from version 6 on and only when the system says so.
  rules.useCodepage = version >= 6 && systemUsesCodepage(rt_);
  decodeVariablesInto(rt_, object, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), rules);
  if (previousGlobal) rt_.setGlobal(previousGlobal);
  rt_.setCode(previousCode);
}

// Constraint corners come in pixels of the clip's parent.
void PlayerScripts::startDrag(const DragRequest& request) {
  InstanceClip* clip = InstanceClip::of(request.clip);
  if (!clip) return;
  // Each corner is scaled by 20, so a pixel corner of 10 becomes 200; Rect takes x1, x2, y1, y2 in
  // that order.
  Rect bounds{request.x1 * 20, request.x2 * 20, request.y1 * 20, request.y2 * 20};
  player_.input().startDrag(clip->instance(), request.lockCenter, request.constrained, bounds);
}

void PlayerScripts::endDrag() { player_.input().stopDrag(); }

void PlayerScripts::stopSounds() { player_.soundPort().stopSounds(); }

}  // namespace lumora
