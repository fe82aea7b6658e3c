#pragma once
// Transfers of URLs into the player. A fetcher runs one transfer per call
// and reports it to the sink in order: started, final URL, length, data
// (repeated), then complete or failed; exactly one of the last two. Local
// files are read to the end inside fetch().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lumora {

class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // False refuses the stream, which then fails.
  virtual bool streamStarted() { return true; }
  // The URL the bytes really come from; false stops the transfer.
  virtual bool streamFinalUrl(const std::string& url) { return true; }
  virtual void streamLength(int64_t total) {}
  virtual void streamData(const uint8_t* bytes, size_t count) {}
  virtual void streamComplete() {}
  virtual void streamFailed() {}
};

// One transfer as the loader asks for it. A GET request's variables are
// already in the URL; post data makes it a POST.
struct FetchRequest {
  std::string url;   // as the script gave it
  std::string base;  // the URL of the movie that asked
  std::string postData;
  bool post = false;
  // The content type of the post data; further header lines may follow it,
  // each after CR LF.
  std::string contentType;
  bool dataObject = false;  // text for a script object: never from a cache
  int requesterVersion = 7;  // of the movie at `base`
};

class UrlFetcher {
 public:
  virtual ~UrlFetcher() = default;
  // The full request; fetchers that only read files take the URL alone.
  virtual bool fetch(const FetchRequest& request, StreamSink& sink) {
    return fetch(request.url, request.base, sink);
  }
  // The sink is going away: nothing more may reach it.
  virtual void forget(StreamSink& sink) {}
  // Hands what running transfers produced to their sinks, on the main
  // thread; the loader calls it every tick before it processes requests.
  virtual void deliver() {}
  // `url` as the script gave it, resolved against `base` (the URL of the
  // movie that asked). False when no transfer started; the sink has then
  // had streamFailed.
  virtual bool fetch(const std::string& url, const std::string& base, StreamSink& sink) = 0;
  // The absolute form of `url` against `base`, to find a movie already
  // loaded from it.
  virtual std::string resolve(const std::string& url, const std::string& base) = 0;
  // Whether a movie may take the characters another exports (both named by
  // URL and version). The answer may come later, once the source server's
  // policy file has arrived; a fetcher without a sandbox allows every
  // import.
  virtual void checkImport(const std::string& importerUrl, int importerVersion, const std::string& sourceUrl,
                           int sourceVersion, std::function<void(bool allowed)> done) {
    done(true);
  }
};

// A player without a host fetches nothing: every transfer fails as a
// missing file does.
class NoUrlFetcher : public UrlFetcher {
 public:
  bool fetch(const std::string& url, const std::string& base, StreamSink& sink) override {
    sink.streamFailed();
    return false;
  }
  std::string resolve(const std::string& url, const std::string& base) override { return url; }
};

}  // namespace lumora
