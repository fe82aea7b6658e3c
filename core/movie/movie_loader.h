#pragma once
// Loading movies while the player runs: the URL request queue that scripts
// fill, movies and images loaded into levels and into clips, variables,
// text and sound for script objects, unloading, and the characters one
// movie imports from another.
//
// Requests wait in the queue until the tick (or a button's follow-up)
// processes them; a request made while the queue is processed waits for
// the next time. Each transfer feeds one Load, owned here from its start
// until it has ended and told its observer everything (for a movie-clip
// loader that is the init notice, a tick after the movie arrived). Movies
// loaded into clips and import sources are owned here; a level that is
// unloaded lives on, hidden, until the player closes, because import
// proxies of other movies may point into it.
//
// A movie loaded into a clip is let go once no instance shows it: the
// clip was unloaded, replaced or removed. That happens at the end of a
// tick, when no script runs and no queued action points into the movie
// any more; a movie that other movies import characters from stays as long
// as one of them does.
//
// A movie load into a clip first puts an empty placeholder sprite in the
// clip's place (its name, depth, matrix and clip actions); the placeholder
// gives way to the loaded movie once the first bytes show a movie or an
// image, and stays when nothing arrives. Unloading a clip is that
// placeholder step alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/player/host_command_permission.h"

#include "core/movie/load_observer.h"
#include "core/movie/url_stream.h"

namespace lumora {

class Movie;
class Player;
struct Character;
struct Instance;

enum class LoadKind : uint8_t {
  Movie,       // a movie or image into a level or clip
  Variables,   // URL-encoded variables into a level or clip
  DataObject,  // text for a script object (dataOwner)
  Sound,       // sound data for a script object (dataOwner)
};

struct LoadRequest {
  std::string url;
  std::string target;
  std::string postData;
  int method = 0;           // 0 none, 1 GET, 2 POST
  std::string contentType;  // of post data, with any custom header lines
  LoadKind kind = LoadKind::Movie;
  Movie* from = nullptr;    // the movie whose script asked
  std::shared_ptr<LoadObserver> observer;    // a movie-clip loader
  std::shared_ptr<DataLoadOwner> dataOwner;  // data-object and sound loads
};

// Where loaded variables go: the decoder of the URL-encoded variable format
// sets each pair on the target clip.
class VariablesConsumer {
 public:
  virtual ~VariablesConsumer() = default;
  virtual void variablesLoaded(Instance& target, const std::vector<uint8_t>& text, int version) = 0;
};

// Without a script engine loaded variables go nowhere; the target's data
// event still fires.
class NoVariablesConsumer : public VariablesConsumer {
 public:
  void variablesLoaded(Instance& target, const std::vector<uint8_t>& text, int version) override {}
};

class MovieLoader {
 public:
  explicit MovieLoader(Player& player);
  ~MovieLoader();

  void setFetcher(UrlFetcher* fetcher);
  UrlFetcher& fetcher() { return *fetcher_; }
  void setVariablesConsumer(VariablesConsumer* consumer);
  // Who may send host commands; the projector lets every movie.
  void setHostCommandPermission(HostCommandPermission permission) { hostCommandPermission_ = permission; }

  void queueRequest(LoadRequest request);
  size_t pendingRequests() const { return queue_.size(); }
  void processRequests();

  // Direct operations (the queue uses them; tests and scripts may too).
  // `observer` hears how the load goes; `requester` is the version of the
  // movie that asked (it picks the version of a movie made around an image).
  Movie* loadIntoLevel(int32_t level, const std::string& url, const std::string& base,
                       std::shared_ptr<LoadObserver> observer = {}, int requester = 7,
                       const std::string& postData = {});
  // The clip first gives way to a placeholder, which the loaded movie
  // replaces; returns that movie once it has arrived, else null.
  Movie* loadIntoClip(Instance& clip, const std::string& url, const std::string& base,
                         std::shared_ptr<LoadObserver> observer = {}, int requester = 7,
                         const std::string& postData = {});
  // The clip makes way for an empty placeholder; returns it or null.
  Instance* unloadClip(Instance& target);
  void unloadLevel(int32_t level);
  // A new movie in the place of `clip` (or of the live instance that took
  // its depth when it is being unloaded); null when there is none.
  Movie* replaceClipWithMovie(Instance& clip);

  // T_IMPORT met in `movie`: find or load the exporting movie.
  void beginImport(Movie& movie, const char* url, int32_t listPosition);

  // The movie-clip loaders' init notices whose movies ran their first
  // frame; run by the frame tick after the frame's actions.
  void reportLoadInits();
  // The instance is going away: loads into it lose their target.
  void forget(const Instance& instance);

  // The counts of a movie load into a clip that has not ended, found by the
  // placeholder standing in the clip; false when no such load exists.
  bool clipLoadProgress(const Instance& placeholder, int64_t& loaded, int64_t& total) const;

  // Whether `movie` is one of the player's movies (a level or owned here).
  bool knows(const Movie* movie) const;
  // At the end of a tick, with no script running: clip movies that no
  // instance shows any more, and placeholder and loaded-movie records no
  // instance uses, are released.
  void releaseUnused();
  // What this loader holds: its movies and the bytes of their buffers.
  size_t heldMovies() const { return movies_.size(); }
  int64_t heldMovieBytes() const;
  size_t heldRecords() const { return characters_.size(); }
  size_t activeLoads() const { return loads_.size(); }
  // Back to an empty loader (player close).
  void clear();

 private:
  class Load;
  struct PendingImport {
    Movie* importer;
    Movie* source;
  };

  void process(const LoadRequest& request);
  void callAsFunction(const LoadRequest& request, Movie& from);
  void processData(const LoadRequest& request, const std::string& base);
  void loadVariables(Instance* clip, int32_t level, const LoadRequest& request, const std::string& base,
                     int requester);
  Load& startLoad(std::unique_ptr<Load> load, FetchRequest request);
  void purgeEndedLoads();
  void failLoadsInto(const Movie* movie);
  Movie* newMovie(int32_t level);
  Instance* placeReplacement(Instance& clip, Character* character, Movie* movie);
  Movie* findByUrl(const std::string& url) const;
  void streamEnded(Movie& movie);
  void sourceComplete(Movie& source);
  void checkImport(Movie& importer, Movie& source);
  void importAnswered(uint32_t id, bool allowed);
  void resolveImport(Movie& importer, Movie& source);
  void queueInitActions(Movie& importer, Movie& source);
  void variablesArrived(Load& load);
  bool importedFrom(const Movie& source) const;
  void release(Movie& movie);

  Player& player_;
  UrlFetcher* fetcher_;
  NoUrlFetcher noFetcher_;
  VariablesConsumer* variables_;
  NoVariablesConsumer noVariables_;
  HostCommandPermission hostCommandPermission_ = HostCommandPermission::Always;
  std::vector<LoadRequest> queue_;
  std::vector<std::unique_ptr<Load>> loads_;
  int fetching_ = 0;  // transfers on the stack: loads may not be freed
  std::vector<std::unique_ptr<Movie>> movies_;        // clip movies and import sources
  std::vector<std::unique_ptr<Character>> characters_;  // loaded-movie and placeholder records
  std::vector<PendingImport> imports_;
  // Importers and the movies that supplied them characters: a supplier
  // stays while its importer lives.
  std::vector<PendingImport> suppliers_;
  // Imports whose source has arrived, waiting for the sandbox's answer.
  struct ImportCheck {
    uint32_t id;
    Movie* importer;
    Movie* source;
  };
  std::vector<ImportCheck> importChecks_;
  uint32_t nextImportCheck_ = 1;
  // Answers that come after the loader has gone find it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lumora
