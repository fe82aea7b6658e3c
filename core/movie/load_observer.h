#pragma once
// Who hears how a load goes, besides the movie that receives it.
//
// LoadObserver: a movie-clip loader's listeners. The notices of one load come
// in this order: started, progress (for each block), complete or error, and
// after a successful load, init once the loaded movie's first frame has run
// its actions. `target` is the clip or level root the load goes into; it is
// null when that instance no longer exists (or, for a level, does not yet).
//
// DataLoadOwner: the script object that asked for text (variables objects,
// XML documents) or sound data. It receives the byte counts as they change
// and, at the end, either every byte that arrived or the failure.
#include <cstdint>
#include <vector>

namespace lumora {

struct Instance;

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  virtual void loadStarted(Instance* target) {}
  // `total` is the announced length; -1 when unknown.
  virtual void loadProgress(Instance* target, int64_t loaded, int64_t total) {}
  virtual void loadComplete(Instance* target) {}
  // "URLNotFound" when no byte arrived, "LoadNeverCompleted" otherwise.
  virtual void loadError(Instance* target, const char* error) {}
  virtual void loadInit(Instance* target) {}
};

class DataLoadOwner {
 public:
  virtual ~DataLoadOwner() = default;
  virtual void bytesTotal(int64_t total) {}
  virtual void bytesLoaded(int64_t loaded) {}
  virtual void loadEnded(const std::vector<uint8_t>& bytes, bool success) {}
};

}  // namespace lumora
