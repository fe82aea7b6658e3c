#include "core/movie/movie_loader.h"

#include <algorithm>
#include <cstring>

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/movie/image_movie.h"
#include "core/stage/instance.h"
#include "core/movie/level_target.h"
#include "core/movie/load_content.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "format/tag_codes.h"
#include "core/movie/tag_dispatch.h"
#include "format/tag_header.h"
#include "core/stage/timeline_control.h"

namespace lumora {

namespace {

constexpr size_t kImportNameLimit = 0x10000;

// A clip that waits for its unload handlers at a negative depth hands a
// load over to the live instance that took its depth; null when none did.
Instance* liveInstance(Instance& clip) {
  if (clip.depth >= 0) return &clip;
  return clip.parent ? DisplayList::childAt(*clip.parent, -1 - clip.depth) : nullptr;
}

// A GET request carries its variables in the URL; POST sends them as the
// body.
FetchRequest fetchRequest(const std::string& url, const std::string& base, int method, const std::string& data) {
  FetchRequest request;
  request.url = url;
  request.base = base;
  if (method == 1 && !data.empty()) {
    request.url += '?';
    request.url += data;
  } else if (method == 2) {
    request.post = true;
    request.postData = data;
  }
  return request;
}

}  // namespace

// The bytes of one transfer on their way to where they belong: a level's
// movie, a clip (through its placeholder), an import source, or the
// collected bytes of a variables, text or sound load.
class MovieLoader::Load : public StreamSink {
 public:
  enum class Into : uint8_t { Level, Clip, ImportSource, Variables, Data };

  Load(MovieLoader& loader, Into into) : into(into), loader_(loader) {}

  bool streamStarted() override {
    if (cancelled) return false;
    if (observer) observer->loadStarted(notifyTarget());
    return true;
  }
  bool streamFinalUrl(const std::string& finalUrl) override {
    if (cancelled) return false;
    url = finalUrl;
    if (movie) movie->url = finalUrl;
    return true;
  }
  void streamLength(int64_t length) override {
    if (cancelled) return;
    total = length;
    if (owner) owner->bytesTotal(length < 0 ? 0 : length);
  }
  void streamData(const uint8_t* bytes, size_t count) override {
    if (cancelled || ended) return;
    received += int64_t(count);
    switch (into) {
      case Into::ImportSource: pushMovie(bytes, count); break;
      case Into::Level:
      case Into::Clip: takeContent(bytes, count); break;
      case Into::Variables:
      case Into::Data: collected.insert(collected.end(), bytes, bytes + count); break;
    }
    if (owner) owner->bytesLoaded(received);
    if (observer) observer->loadProgress(notifyTarget(), bytesLoaded(), total);
  }
  void streamComplete() override {
    if (cancelled || ended) return;
    if (total < 0) total = received;
    finish(true);
  }
  void streamFailed() override {
    if (cancelled || ended) return;
    finish(false);
  }
  // Ended from this side: the movie it fed is going, so it is neither
  // finished nor unloaded here; only the observer hears of the failure.
  void failNow() {
    ended = true;
    initDone = true;
    if (observer) observer->loadError(notifyTarget(), received == 0 ? "URLNotFound" : "LoadNeverCompleted");
  }

  // The clip or level root the observer hears about.
  Instance* notifyTarget() const {
    if (movie && movie->root) return movie->root;
    return into == Into::Clip ? target : nullptr;
  }
  bool finishedWith() const { return cancelled || (ended && initDone); }
  // Bytes present in the movie; before there is one, the bytes collected.
  int64_t bytesLoaded() const {
    if (movie && movie->bytesPresent > 0) return movie->bytesPresent;
    return int64_t(collected.size());
  }

  Into into;
  Movie* movie = nullptr;      // the receiving movie once there is one
  Instance* target = nullptr;  // clip loads: the placeholder; variables: the clip
  int32_t level = -1;
  int requester = 7;
  std::string url;
  std::shared_ptr<LoadObserver> observer;
  std::shared_ptr<DataLoadOwner> owner;
  std::vector<uint8_t> collected;
  int64_t received = 0;
  int64_t total = -1;
  int64_t pushed = 0;
  LoadContent content = LoadContent::Unknown;
  bool cancelled = false;
  bool ended = false;
  bool succeeded = false;
  bool initDone = false;

 private:
  // Bytes of a movie load: gathered until recognised, then a movie stream
  // flows on at once while an image is kept whole for the end.
  void takeContent(const uint8_t* bytes, size_t count) {
    if (content == LoadContent::Movie) {
      pushMovie(bytes, count);
      return;
    }
    if (content == LoadContent::Unrecognised) return;
    collected.insert(collected.end(), bytes, bytes + count);
    if (content == LoadContent::Unknown) recognise(false);
  }
  void recognise(bool complete) {
    content = recognizeContent(collected.data(), collected.size(), complete);
    if (content == LoadContent::Movie) {
      std::vector<uint8_t> start;
      start.swap(collected);
      pushMovie(start.data(), start.size());
    } else if (content == LoadContent::Unrecognised) {
      std::vector<uint8_t>().swap(collected);
    }
  }
  void pushMovie(const uint8_t* bytes, size_t count) {
    if (!receivingMovie()) return;
    loader_.player_.pushData(*movie, bytes, count);
    pushed += int64_t(count);
  }
  // A clip load's movie takes the placeholder's place with its first bytes.
  Movie* receivingMovie() {
    if (movie || into != Into::Clip || !target) return movie;
    movie = loader_.replaceClipWithMovie(*target);
    target = nullptr;
    if (movie) movie->url = url;
    return movie;
  }

  void finish(bool success) {
    ended = true;
    succeeded = success;
    if (into == Into::Level || into == Into::Clip) finishContent(success);
    if (movie) {
      Movie& m = *movie;
      loader_.player_.endOfData(m);
      if (success && into != Into::ImportSource && m.headerRead) loader_.player_.fireClipEvent(m, kClipEventData);
      loader_.streamEnded(m);
    }
    // A level that received nothing is not left standing empty.
    if (into == Into::Level && pushed == 0 && level > 0) {
      loader_.unloadLevel(level);
      movie = nullptr;
    }
    if (into == Into::Variables && success) loader_.variablesArrived(*this);
    if (owner) owner->loadEnded(collected, success);
    if (into != Into::Level && into != Into::Clip) std::vector<uint8_t>().swap(collected);
    if (observer) {
      if (success) {
        observer->loadComplete(notifyTarget());
      } else {
        observer->loadError(notifyTarget(), received == 0 ? "URLNotFound" : "LoadNeverCompleted");
      }
    }
    initDone = !success || !observer || !movie;
  }
  void finishContent(bool success) {
    if (content == LoadContent::Unknown && !collected.empty()) recognise(true);
    if (content == LoadContent::Image && success) {
      const uint8_t version = requester < 7 ? 6 : 7;
      std::vector<uint8_t> wrapped = wrapImageInMovie(collected.data(), collected.size(), version);
      std::vector<uint8_t>().swap(collected);
      if (!wrapped.empty()) pushMovie(wrapped.data(), wrapped.size());
    }
    std::vector<uint8_t>().swap(collected);
  }

  MovieLoader& loader_;
};

MovieLoader::MovieLoader(Player& player)
    : player_(player), fetcher_(&noFetcher_), variables_(&noVariables_) {
  // A movie's actions wait while its import is pending.
  player_.displayList().queues().setHoldTest([](const ActionEntry& entry) {
    return entry.timeline && entry.timeline->movie && entry.timeline->movie->importWaiting;
  });
}

MovieLoader::~MovieLoader() { player_.displayList().queues().setHoldTest(nullptr); }

// The old fetcher lets go of every sink, so it can go before the loader.
void MovieLoader::setFetcher(UrlFetcher* fetcher) {
  UrlFetcher* next = fetcher ? fetcher : &noFetcher_;
  if (next == fetcher_) return;
  for (auto& load : loads_) fetcher_->forget(*load);
  fetcher_ = next;
}

void MovieLoader::setVariablesConsumer(VariablesConsumer* consumer) {
  variables_ = consumer ? consumer : &noVariables_;
}

void MovieLoader::queueRequest(LoadRequest request) { queue_.push_back(std::move(request)); }

void MovieLoader::processRequests() {
  // Sinks stay alive while transfers report to them.
  ++fetching_;
  fetcher_->deliver();
  --fetching_;
  purgeEndedLoads();
  std::vector<LoadRequest> requests;
  requests.swap(queue_);
  for (const LoadRequest& r : requests) process(r);
}

// 1. asfunction: URLs call a script function and load nothing. 2. Host
// commands go to the host when the caller may send them, and are never
// loaded. 3. Data objects and sounds need no target; other loads without
// one do nothing. 4. A clip target loads into the clip, a level target into the level,
// anything else names a browser window. Host commands are never loaded.
void MovieLoader::process(const LoadRequest& r) {
  Movie* from = knows(r.from) ? r.from : &player_.level0();
  if (startsWithIgnoringCase(r.url, "asfunction:")) {
    callAsFunction(r, *from);
    return;
  }
  const std::string base = from->url.empty() ? player_.level0().url : from->url;
  // Host commands take their argument in the target, which may be empty
  // ("quit" needs none).
  if (startsWithIgnoringCase(r.url, "QXCommand:")) {
    if (hostCommandAllowed(hostCommandPermission_, from->url, player_.level0().url)) {
      player_.host().hostCommand(r.url.c_str() + 10, r.target.c_str());
    }
    return;
  }
  if (isScriptingSchemeUrl(r.url) &&
      !hostCommandAllowed(hostCommandPermission_, from->url, player_.level0().url)) {
    return;
  }
  if (r.kind == LoadKind::DataObject || r.kind == LoadKind::Sound) {
    processData(r, base);
    return;
  }
  if (r.target.empty()) return;
  int32_t level = -1;
  Instance* clip = from->root ? player_.scripts().findTarget(*from->root, r.target) : nullptr;
  if (clip && clip->character && clip->character->kind == CharacterKind::LevelRoot) {
    level = clip->depth;
    clip = nullptr;
  }
  if (!clip && level < 0 && !parseLevelTarget(r.target, from->version, true, &level)) {
    player_.host().openInBrowser(r.url.c_str(), r.method ? r.postData.c_str() : nullptr);
    return;
  }
  if (r.kind == LoadKind::Variables) {
    loadVariables(clip, level, r, base, from->version);
    return;
  }
  if (r.url.empty()) {
    if (clip) {
      unloadClip(*clip);
    } else {
      unloadLevel(level);
    }
    return;
  }
  const std::string data = r.method ? r.postData : std::string();
  const std::string url = r.method == 1 ? fetchRequest(r.url, base, 1, data).url : r.url;
  const std::string post = r.method == 2 ? data : std::string();
  if (clip) {
    loadIntoClip(*clip, url, base, r.observer, from->version, post);
  } else if (level >= 0) {
    loadIntoLevel(level, url, base, r.observer, from->version, post);
  }
}

// "asfunction:name,argument": the function is looked up from the target
// clip, or from the root of the movie that asked.
void MovieLoader::callAsFunction(const LoadRequest& r, Movie& from) {
  const std::string rest = r.url.substr(11);
  const size_t comma = rest.find(',');
  const std::string name = rest.substr(0, comma);
  const std::string argument = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  Instance* base = from.root && !r.target.empty() ? player_.scripts().findTarget(*from.root, r.target) : nullptr;
  if (!base) base = from.root;
  if (!base || name.empty()) return;
  player_.scripts().callNamedFunction(*base, name, argument);
  player_.runActions();
}

void MovieLoader::processData(const LoadRequest& r, const std::string& base) {
  if (!r.dataOwner) return;
  auto load = std::make_unique<Load>(*this, Load::Into::Data);
  load->owner = r.dataOwner;
  FetchRequest request = fetchRequest(r.url, base, r.method, r.postData);
  request.contentType = r.contentType;
  request.dataObject = r.kind == LoadKind::DataObject;
  request.requesterVersion = knows(r.from) ? r.from->version : player_.level0().version;
  load->url = fetcher_->resolve(request.url, base);
  startLoad(std::move(load), std::move(request));
  player_.runActions();
}

// The text arrives whole before anything is set. A level that does not
// exist yet is made with an empty root to receive it.
void MovieLoader::loadVariables(Instance* clip, int32_t level, const LoadRequest& r, const std::string& base,
                                int requester) {
  auto load = std::make_unique<Load>(*this, Load::Into::Variables);
  load->target = clip;
  load->level = clip ? -1 : level;
  load->requester = requester;
  load->observer = r.observer;
  FetchRequest request = fetchRequest(r.url, base, r.method, r.postData);
  load->url = fetcher_->resolve(request.url, base);
  startLoad(std::move(load), std::move(request));
}

void MovieLoader::variablesArrived(Load& load) {
  Instance* target = load.target;
  if (!target && load.level >= 0) {
    Movie* movie = player_.findLevel(load.level);
    if (!movie) movie = player_.openLevel(load.level, true);
    target = movie ? player_.ensureLevelRoot(*movie) : nullptr;
  }
  if (!target || !target->timeline) return;
  variables_->variablesLoaded(*target, load.collected, load.requester);
  dispatchEvent(*target->timeline, kClipEventData, 0, false, true);
  Movie* movie = target->timeline->movie;
  if (movie && movie->root == target && !movie->loadEventFired) {
    movie->loadEventFired = true;
    player_.fireClipEvent(*movie, kClipEventLoad);
  }
}

MovieLoader::Load& MovieLoader::startLoad(std::unique_ptr<Load> load, FetchRequest request) {
  Load& started = *load;
  loads_.push_back(std::move(load));
  ++fetching_;
  fetcher_->fetch(request, started);
  --fetching_;
  return started;
}

// Loads are freed only between transfers, since a transfer's sink must
// outlive it.
void MovieLoader::purgeEndedLoads() {
  if (fetching_ > 0) return;
  std::erase_if(loads_, [this](const std::unique_ptr<Load>& l) {
    if (!l->finishedWith()) return false;
    fetcher_->forget(*l);
    return true;
  });
}

// A movie that is reset or unloaded ends the transfers still feeding it, as
// failed; what they bring later goes nowhere.
void MovieLoader::failLoadsInto(const Movie* movie) {
  if (!movie) return;
  for (size_t i = 0; i < loads_.size(); ++i) {
    Load& load = *loads_[i];
    if (load.movie != movie || load.ended || load.cancelled) continue;
    load.cancelled = true;
    load.failNow();
  }
  // Importers waiting for it get nothing from it and go on.
  for (auto it = imports_.begin(); it != imports_.end();) {
    if (it->source == movie) {
      it->importer->importWaiting = false;
      it = imports_.erase(it);
    } else {
      ++it;
    }
  }
}

Movie* MovieLoader::loadIntoLevel(int32_t level, const std::string& url, const std::string& base,
                                  std::shared_ptr<LoadObserver> observer, int requester,
                                  const std::string& postData) {
  failLoadsInto(player_.findLevel(level));
  Movie* movie = player_.openLevel(level);
  if (!movie) return nullptr;
  movie->url = fetcher_->resolve(url, base);
  auto load = std::make_unique<Load>(*this, Load::Into::Level);
  load->movie = movie;
  load->level = level;
  load->requester = requester;
  load->url = movie->url;
  load->observer = std::move(observer);
  return startLoad(std::move(load), fetchRequest(url, base, postData.empty() ? 0 : 2, postData)).movie;
}

Movie* MovieLoader::newMovie(int32_t level) {
  auto movie = std::make_unique<Movie>(player_.level0().settings);
  Movie* made = movie.get();
  movies_.push_back(std::move(movie));
  player_.adoptMovie(*made, level);
  return made;
}

Movie* MovieLoader::loadIntoClip(Instance& clip, const std::string& url, const std::string& base,
                                 std::shared_ptr<LoadObserver> observer, int requester,
                                 const std::string& postData) {
  Instance* placeholder = unloadClip(clip);
  if (!placeholder) return nullptr;
  auto load = std::make_unique<Load>(*this, Load::Into::Clip);
  load->target = placeholder;
  load->requester = requester;
  load->url = fetcher_->resolve(url, base);
  load->observer = std::move(observer);
  return startLoad(std::move(load), fetchRequest(url, base, postData.empty() ? 0 : 2, postData)).movie;
}

bool MovieLoader::clipLoadProgress(const Instance& placeholder, int64_t& loaded, int64_t& total) const {
  for (const auto& load : loads_) {
    if (load->into != Load::Into::Clip || load->target != &placeholder || load->ended || load->cancelled) continue;
    loaded = load->bytesLoaded();
    total = load->total;
    return true;
  }
  return false;
}

// The placeholder: an empty sprite with the old character's bounds, taking
// the clip's place until a movie arrives.
Instance* MovieLoader::unloadClip(Instance& target) {
  Instance* live = liveInstance(target);
  if (!live || !live->parent || !live->character) return nullptr;
  Instance& clip = *live;
  auto character = std::make_unique<Character>();
  // The placeholder belongs to the movie whose timeline holds the clip: a
  // movie loaded into the clip goes once the placeholder replaces it.
  const Instance& parent = *clip.parent;
  Movie* home = parent.timeline && parent.timeline->movie ? parent.timeline->movie : nullptr;
  character->movie = home ? home : clip.character->movie;
  character->id = kPlaceholderSpriteId;
  character->kind = CharacterKind::Sprite;
  character->bounds = clip.character->bounds;
  character->initActionsDone = true;
  Character* made = character.get();
  characters_.push_back(std::move(character));
  return placeReplacement(clip, made, nullptr);
}

// 1. A clip being unloaded hands over to the live instance at its depth.
// 2. A new movie outside the level list with a loaded-movie record of the
// old character's bounds. 3-4. It takes the clip's place.
Movie* MovieLoader::replaceClipWithMovie(Instance& clip) {
  Instance* live = liveInstance(clip);
  if (!live || !live->parent || !live->character) return nullptr;
  Movie* movie = newMovie(-1);
  auto character = std::make_unique<Character>();
  character->movie = movie;
  character->id = kLoadedMovieId;
  character->kind = CharacterKind::LoadedMovie;
  character->bounds = live->character->bounds;
  Character* made = character.get();
  characters_.push_back(std::move(character));
  return placeReplacement(*live, made, movie) ? movie : nullptr;
}

// The old instance goes (its unload events run) and the new one is placed
// with its depth, matrix, color transform, ratio, name, clip depth,
// script-transformed flag and clip actions.
Instance* MovieLoader::placeReplacement(Instance& clip, Character* character, Movie* movie) {
  Instance* parent = clip.parent;
  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasMatrix | kPlaceHasColorTransform | kPlaceHasRatio;
  record.character = character;
  record.timeline = movie;
  record.depth = clip.depth;
  record.matrix = clip.matrix;
  record.colorTransform = clip.colorTransform;
  record.ratio = clip.ratio;
  record.scriptTransformed = clip.scriptTransformed;
  record.version = clip.character->movie ? clip.character->movie->version : 7;
  if (clip.clipDepth) {
    record.flags |= kPlaceHasClipDepth;
    record.clipDepth = clip.clipDepth;
  }
  const std::string name = clip.name;
  if (!name.empty()) {
    record.flags |= kPlaceHasName;
    record.name = name.c_str();
  }
  if (clip.timeline && !clip.timeline->clipActions.empty()) {
    const ClipActionBlock& block = clip.timeline->clipActions.front();
    record.clipActions = block.data;
    record.clipActionsLength = block.length;
    if (movie) movie->clipEventVersion = clip.timeline->clipEventVersion;
  }
  DisplayList& list = player_.displayList();
  list.remove(*parent, clip.depth);
  // An old instance that waits for its unload handlers has moved aside.
  if (Instance* left = DisplayList::childAt(*parent, record.depth)) list.removeSilently(*left);
  return list.place(*parent, record);
}

void MovieLoader::unloadLevel(int32_t level) {
  failLoadsInto(player_.findLevel(level));
  if (level == 0) {
    player_.close();
    return;
  }
  player_.unloadLevel(level);
}

// After a tick's frames: a movie-clip loader hears "init" once its movie
// has run the actions of its first frame.
void MovieLoader::reportLoadInits() {
  for (size_t i = 0; i < loads_.size(); ++i) {
    Load& load = *loads_[i];
    if (!load.ended || load.initDone || load.cancelled) continue;
    Movie* movie = load.movie;
    if (!movie || !movie->root) {
      load.initDone = true;
      continue;
    }
    if (movie->currentFrame < 0) continue;
    load.initDone = true;
    std::shared_ptr<LoadObserver> observer = load.observer;
    observer->loadInit(movie->root);
  }
  purgeEndedLoads();
}

void MovieLoader::forget(const Instance& instance) {
  for (auto& load : loads_) {
    if (load->target == &instance) load->target = nullptr;
  }
}

bool MovieLoader::knows(const Movie* movie) const {
  if (!movie) return false;
  if (movie->level >= 0 && player_.findLevel(movie->level) == movie) return true;
  for (const auto& m : movies_) {
    if (m.get() == movie) return true;
  }
  return false;
}

int64_t MovieLoader::heldMovieBytes() const {
  int64_t bytes = 0;
  for (const auto& m : movies_)
    if (m->buffer) bytes += int64_t(m->fileLength) + 1;
  return bytes;
}

// Supplying characters now, or about to once an import is answered.
bool MovieLoader::importedFrom(const Movie& source) const {
  auto from = [&](const auto& link) { return link.source == &source; };
  return std::any_of(suppliers_.begin(), suppliers_.end(), from) ||
         std::any_of(imports_.begin(), imports_.end(), from) ||
         std::any_of(importChecks_.begin(), importChecks_.end(), from);
}

void MovieLoader::releaseUnused() {
  if (player_.scriptRunning || fetching_) return;
  for (size_t i = 0; i < movies_.size();) {
    Movie& m = *movies_[i];
    const bool shown = m.root || m.level >= 0 || m.isImportSource;
    if (shown || importedFrom(m)) {
      ++i;
      continue;
    }
    release(m);
    // Its importers' links went with it: movies it imported from may be
    // free now, wherever they stand in the list, so look again from the top.
    movies_.erase(movies_.begin() + std::ptrdiff_t(i));
    i = 0;
  }
  std::erase_if(characters_, [](const std::unique_ptr<Character>& c) { return c->instanceCount == 0; });
}

// Everything that still names the movie lets go of it before it goes.
void MovieLoader::release(Movie& movie) {
  failLoadsInto(&movie);
  for (auto& load : loads_)
    if (load->movie == &movie) load->movie = nullptr;
  for (LoadRequest& request : queue_)
    if (request.from == &movie) request.from = nullptr;
  std::erase_if(imports_, [&](const PendingImport& p) { return p.importer == &movie; });
  std::erase_if(importChecks_, [&](const ImportCheck& c) { return c.importer == &movie || c.source == &movie; });
  std::erase_if(suppliers_, [&](const PendingImport& link) { return link.importer == &movie; });
  player_.displayList().queues().cancelAll(&movie);
  player_.displayList().unregisterTimeline(movie);
  player_.movieReleased(movie);
}

Movie* MovieLoader::findByUrl(const std::string& url) const {
  if (url.empty()) return nullptr;
  if (Movie* level = player_.findLevelByUrl(url)) return level;
  for (const auto& m : movies_) {
    if (m->url == url) return m.get();
  }
  return nullptr;
}

// 1. An already loaded movie with the URL serves; else an import source is
// made and loaded. Until the source's transfer ends the importer waits at
// the tag, and its queued actions wait with it.
void MovieLoader::beginImport(Movie& movie, const char* url, int32_t listPosition) {
  const std::string base = movie.url.empty() ? player_.level0().url : movie.url;
  const std::string absolute = fetcher_->resolve(url, base);
  Movie* source = findByUrl(absolute);
  // A movie importing from itself would wait for itself forever: it gets
  // nothing and goes on.
  if (source == &movie) return;
  movie.importWaiting = true;
  if (source) {
    imports_.push_back({&movie, source});
    const bool transferEnded = source->allBytesPresent() || source->status != Movie::kStatusOk ||
                               !std::any_of(loads_.begin(), loads_.end(), [&](const auto& l) {
                                 return l->movie == source && !l->ended;
                               });
    if (transferEnded) sourceComplete(*source);
    return;
  }
  source = newMovie(-1);
  source->isImportSource = true;
  source->url = absolute;
  imports_.push_back({&movie, source});
  auto load = std::make_unique<Load>(*this, Load::Into::ImportSource);
  load->movie = source;
  load->url = absolute;
  startLoad(std::move(load), fetchRequest(url, base, 0, {}));
}

// Any movie's transfer ended: importers waiting for it take what it has, so
// a source that ends short or broken never keeps them waiting.
void MovieLoader::streamEnded(Movie& movie) {
  if (movie.isImportSource || std::any_of(imports_.begin(), imports_.end(),
                                          [&](const PendingImport& p) { return p.source == &movie; })) {
    sourceComplete(movie);
  }
}

// The source's tags run to the end at once, so that its definitions and
// exports exist, then every importer waiting for it is served.
void MovieLoader::sourceComplete(Movie& source) {
  if (source.isImportSource && source.headerRead) {
    for (int guard = 0; guard < 1 << 20 && doTag(source) == kDoTagDone; ++guard) {
    }
  }
  std::vector<PendingImport> waiting;
  for (auto it = imports_.begin(); it != imports_.end();) {
    if (it->source == &source) {
      waiting.push_back(*it);
      it = imports_.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingImport& p : waiting) checkImport(*p.importer, source);
}

// The sandbox decides whether the importer may take the source's
// characters; a refused import defines nothing, but the importer's
// held-back actions go on all the same.
void MovieLoader::checkImport(Movie& importer, Movie& source) {
  const uint32_t id = nextImportCheck_++;
  importChecks_.push_back({id, &importer, &source});
  std::weak_ptr<bool> alive = alive_;
  fetcher_->checkImport(importer.url, importer.version, source.url, source.version, [this, alive, id](bool allowed) {
    if (!alive.expired()) importAnswered(id, allowed);
  });
}

void MovieLoader::importAnswered(uint32_t id, bool allowed) {
  auto it = std::find_if(importChecks_.begin(), importChecks_.end(), [id](const ImportCheck& c) { return c.id == id; });
  if (it == importChecks_.end()) return;
  const ImportCheck check = *it;
  importChecks_.erase(it);
  if (allowed) {
    resolveImport(*check.importer, *check.source);
  } else {
    check.importer->importWaiting = false;
  }
}

void MovieLoader::resolveImport(Movie& importer, Movie& source) {
  importer.importWaiting = false;
  if (!importer.buffer || !importer.importListPosition) return;
  StreamCursor c(importer.buffer, importer.bytesPresent, importer.importListPosition);
  bool supplied = false;
  for (int n = c.readU16(); n > 0 && !c.error; --n) {
    const uint16_t id = c.readU16();
    const char* name = c.readString();
    if (!name || c.error) break;
    if (importer.dictionary.findOwn(id)) continue;  // the importer's own definition wins
    Character* exported = nullptr;
    for (const MovieExport& e : source.exports) {
      if (e.name && std::strncmp(e.name, name, kImportNameLimit) == 0) exported = e.character;
    }
    if (!exported) continue;
    Character* proxy = importer.dictionary.create(&importer, id);
    if (!proxy) continue;
    proxy->kind = CharacterKind::ImportProxy;
    proxy->importTarget = exported;
    supplied = true;
  }
  if (!supplied) return;
  const bool known = std::any_of(suppliers_.begin(), suppliers_.end(), [&](const PendingImport& link) {
    return link.importer == &importer && link.source == &source;
  });
  if (!known) suppliers_.push_back({&importer, &source});
  if (importer.version >= 6) queueInitActions(importer, source);
}

// The first time a movie supplies characters to a version-6 importer, every
// initialisation action list of it is queued.
void MovieLoader::queueInitActions(Movie& importer, Movie& source) {
  if (source.initActionsSupplied || !source.buffer || !source.headerRead) return;
  source.initActionsSupplied = true;
  StreamCursor c(source.buffer, source.bytesPresent, source.startPosition);
  c.tagEnd = c.position;
  for (;;) {
    c.position = c.tagEnd;
    TagHeaderInfo info;
    const int code = readTagHeader(c, source.bytesPresent, &info);
    if (code < 0 || code == T_END) return;
    if (code != T_INIT_ACTION || c.tagEnd - c.position < 2) continue;
    ActionEntry entry;
    entry.actions = c.data + c.position + 2;
    entry.length = uint32_t(c.tagEnd - c.position - 2);
    entry.timeline = &importer;
    entry.owner = timelineObject(importer);
    player_.displayList().queues().append(QueueKind::Init, entry, importer.version);
  }
}

void MovieLoader::clear() {
  queue_.clear();
  imports_.clear();
  suppliers_.clear();
  importChecks_.clear();
  // A transfer still on the stack keeps its sink; it is told to stop.
  for (auto& load : loads_) load->cancelled = true;
  purgeEndedLoads();
  for (auto& m : movies_) {
    player_.displayList().queues().cancelAll(m.get());
    player_.displayList().unregisterTimeline(*m);
  }
  // Loads still alive must not reach the movies that go now.
  for (auto& load : loads_) load->movie = nullptr;
  movies_.clear();
  characters_.clear();
}

}  // namespace lumora
