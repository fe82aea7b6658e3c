#pragma once
// Loading movies while the player runs: the URL request queue that scripts
// fill, movies loaded into levels and into clips, unloading, and the
// characters one movie imports from another.
//
// Requests wait in the queue until the tick (or a button's follow-up)
// processes them; a request made while the queue is processed waits for
// the next time. Movies loaded into clips and import sources are owned
// here; a level that is unloaded lives on, hidden, until the player closes,
// because import proxies of other movies may point into it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/url_stream.h"

namespace lumora {

class Movie;
class Player;
struct Character;
struct Instance;

struct LoadRequest {
  std::string url;
  std::string target;
  std::string postData;
  int method = 0;           // 0 none, 1 GET, 2 POST
  bool variablesOnly = false;
  Movie* from = nullptr;    // the movie whose script asked
};

class MovieLoader {
 public:
  explicit MovieLoader(Player& player);
  ~MovieLoader();

  void setFetcher(UrlFetcher* fetcher);
  UrlFetcher& fetcher() { return *fetcher_; }

  void queueRequest(LoadRequest request);
  size_t pendingRequests() const { return queue_.size(); }
  void processRequests();

  // Direct operations (the queue uses them; tests and scripts may too).
  Movie* loadIntoLevel(int32_t level, const std::string& url, const std::string& base);
  Movie* loadIntoClip(Instance& clip, const std::string& url, const std::string& base);
  void unloadLevel(int32_t level);

  // T_IMPORT met in `movie`: find or load the exporting movie.
  void beginImport(Movie& movie, const char* url, int32_t listPosition);

  // Whether `movie` is one of the player's movies (a level or owned here).
  bool knows(const Movie* movie) const;
  // Back to an empty loader (player close).
  void clear();

 private:
  class Load;
  struct PendingImport {
    Movie* importer;
    Movie* source;
  };

  void process(const LoadRequest& request);
  Movie* newMovie(int32_t level);
  Movie* findByUrl(const std::string& url) const;
  void fetchInto(Movie& movie, const std::string& url, const std::string& base, bool importSource);
  void sourceComplete(Movie& source);
  void resolveImport(Movie& importer, Movie& source);
  void queueInitActions(Movie& importer, Movie& source);

  Player& player_;
  UrlFetcher* fetcher_;
  UrlFetcherStandIn standIn_;
  std::vector<LoadRequest> queue_;
  std::vector<std::unique_ptr<Movie>> movies_;        // clip movies and import sources
  std::vector<std::unique_ptr<Character>> characters_;  // loaded-movie characters
  std::vector<PendingImport> imports_;
};

}  // namespace lumora
