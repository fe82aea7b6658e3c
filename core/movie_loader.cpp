#include "core/movie_loader.h"

#include <cstring>

#include "core/ascii_text.h"
#include "core/character.h"
#include "core/clip_events.h"
#include "core/instance.h"
#include "core/level_target.h"
#include "core/movie.h"
#include "core/player.h"
#include "core/tag_codes.h"
#include "core/tag_dispatch.h"
#include "core/tag_header.h"
#include "core/timeline_control.h"

namespace lumora {

namespace {

constexpr size_t kImportNameLimit = 0x10000;

}  // namespace

// The bytes of one transfer on their way into a movie.
class MovieLoader::Load : public StreamSink {
 public:
  Load(MovieLoader& loader, Movie& movie, bool importSource)
      : loader_(loader), movie_(movie), importSource_(importSource) {}

  bool streamFinalUrl(const std::string& url) override {
    movie_.url = url;
    return true;
  }
  void streamData(const uint8_t* bytes, size_t count) override {
    received_ += count;
    loader_.player_.pushData(movie_, bytes, count);
  }
  void streamComplete() override {
    loader_.player_.endOfData(movie_);
    if (!importSource_ && movie_.headerRead) loader_.player_.fireClipEvent(movie_, kClipEventData);
    if (importSource_) loader_.sourceComplete(movie_);
  }
  // What arrived stays; a load that brought nothing leaves nothing behind.
  void streamFailed() override {
    loader_.player_.endOfData(movie_);
    if (importSource_) loader_.sourceComplete(movie_);
  }
  size_t received() const { return received_; }

 private:
  MovieLoader& loader_;
  Movie& movie_;
  bool importSource_;
  size_t received_ = 0;
};

MovieLoader::MovieLoader(Player& player) : player_(player), fetcher_(&standIn_) {}

MovieLoader::~MovieLoader() = default;

void MovieLoader::setFetcher(UrlFetcher* fetcher) { fetcher_ = fetcher ? fetcher : &standIn_; }

void MovieLoader::queueRequest(LoadRequest request) { queue_.push_back(std::move(request)); }

void MovieLoader::processRequests() {
  std::vector<LoadRequest> requests;
  requests.swap(queue_);
  for (const LoadRequest& r : requests) process(r);
}

// 1. asfunction: URLs call a script function and load nothing. 2. Without a
// target nothing happens. 3. A clip target loads into the clip, a level
// target into the level, anything else names a browser window. Host
// commands are never loaded.
void MovieLoader::process(const LoadRequest& r) {
  if (startsWithIgnoringCase(r.url, "asfunction:")) return;
  if (r.target.empty()) return;
  Movie* from = knows(r.from) ? r.from : &player_.level0();
  if (startsWithIgnoringCase(r.url, "QXCommand:")) {
    player_.host().hostCommand(r.url.c_str() + 10, r.target.c_str());
    return;
  }
  const std::string base = from->url.empty() ? player_.level0().url : from->url;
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
  // Variables arrive with the URL-encoded variable format; until then such
  // a load ends as a missing file does.
  if (r.variablesOnly) return;
  if (r.url.empty()) {
    if (clip) {
      if (clip->parent) player_.displayList().remove(*clip->parent, clip->depth);
    } else {
      unloadLevel(level);
    }
    return;
  }
  if (clip) {
    loadIntoClip(*clip, r.url, base);
  } else if (level >= 0) {
    loadIntoLevel(level, r.url, base);
  }
}

Movie* MovieLoader::loadIntoLevel(int32_t level, const std::string& url, const std::string& base) {
  Movie* movie = player_.openLevel(level);
  if (!movie) return nullptr;
  movie->url = fetcher_->resolve(url, base);
  Load load(*this, *movie, false);
  fetcher_->fetch(url, base, load);
  // A level that received nothing is not left standing empty.
  if (load.received() == 0 && level != 0) {
    unloadLevel(level);
    return nullptr;
  }
  return movie;
}

Movie* MovieLoader::newMovie(int32_t level) {
  auto movie = std::make_unique<Movie>(player_.level0().settings);
  Movie* made = movie.get();
  movies_.push_back(std::move(movie));
  player_.adoptMovie(*made, level);
  return made;
}

// The clip makes way for a loaded-movie instance with its depth, matrix,
// color transform, ratio, name, clip depth and clip actions; the new movie
// is that instance's timeline.
Movie* MovieLoader::loadIntoClip(Instance& clip, const std::string& url, const std::string& base) {
  Instance* parent = clip.parent;
  if (!parent || !clip.character) return nullptr;
  if (clip.depth < 0) return nullptr;  // already being unloaded
  Movie* movie = newMovie(-1);
  movie->url = fetcher_->resolve(url, base);
  auto character = std::make_unique<Character>();
  character->movie = movie;
  character->id = kLoadedMovieId;
  character->kind = CharacterKind::LoadedMovie;
  character->bounds = clip.character->bounds;

  PlaceRecord record;
  record.flags = kPlaceHasCharacter | kPlaceHasMatrix | kPlaceHasColorTransform | kPlaceHasRatio;
  record.character = character.get();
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
    movie->clipEventVersion = clip.timeline->clipEventVersion;
  }
  characters_.push_back(std::move(character));
  DisplayList& list = player_.displayList();
  list.remove(*parent, clip.depth);
  // An old instance that waits for its unload handlers has moved aside.
  if (DisplayList::childAt(*parent, record.depth)) list.removeSilently(*DisplayList::childAt(*parent, record.depth));
  if (!list.place(*parent, record)) return nullptr;
  Load load(*this, *movie, false);
  fetcher_->fetch(url, base, load);
  return movie;
}

void MovieLoader::unloadLevel(int32_t level) {
  if (level == 0) {
    player_.close();
    return;
  }
  player_.unloadLevel(level);
}

bool MovieLoader::knows(const Movie* movie) const {
  if (!movie) return false;
  if (movie->level >= 0 && player_.findLevel(movie->level) == movie) return true;
  for (const auto& m : movies_) {
    if (m.get() == movie) return true;
  }
  return false;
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
// made and loaded. Until it is complete the importer waits at the tag.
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
    if (source->allBytesPresent() || source->status != Movie::kStatusOk) sourceComplete(*source);
    return;
  }
  source = newMovie(-1);
  source->isImportSource = true;
  source->url = absolute;
  imports_.push_back({&movie, source});
  Load load(*this, *source, true);
  fetcher_->fetch(url, base, load);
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
  for (const PendingImport& p : waiting) resolveImport(*p.importer, source);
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
  if (supplied && importer.version >= 6) queueInitActions(importer, source);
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
  for (auto& m : movies_) {
    player_.displayList().queues().cancelAll(m.get());
    player_.displayList().unregisterTimeline(*m);
  }
  movies_.clear();
  characters_.clear();
}

}  // namespace lumora
