#pragma once
// Transfers of URLs into the player. A fetcher runs one transfer per call
// and reports it to the sink in order: started, final URL, length, data
// (repeated), then complete or failed; exactly one of the last two. Local
// files are read to the end inside fetch().
#include <cstddef>
#include <cstdint>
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

class UrlFetcher {
 public:
  virtual ~UrlFetcher() = default;
  // `url` as the script gave it, resolved against `base` (the URL of the
  // movie that asked). False when no transfer started; the sink has then
  // had streamFailed.
  virtual bool fetch(const std::string& url, const std::string& base, StreamSink& sink) = 0;
  // The absolute form of `url` against `base`, to find a movie already
  // loaded from it.
  virtual std::string resolve(const std::string& url, const std::string& base) = 0;
};

// Until a fetcher is installed every transfer fails as a missing file does.
class UrlFetcherStandIn : public UrlFetcher {
 public:
  bool fetch(const std::string& url, const std::string& base, StreamSink& sink) override {
    sink.streamFailed();
    return false;
  }
  std::string resolve(const std::string& url, const std::string& base) override { return url; }
};

}  // namespace lumora
