#pragma once
// The player's fetcher: local files read at once on the main thread, HTTP,
// HTTPS and FTP transfers each on a worker thread of their own. Workers
// only append notices (status, started, final URL, length, data, then
// complete or failed) to a queue under the registry lock; deliver() hands
// them to the sinks on the main thread, in order, and skips streams whose
// sink has gone (forget) or that have ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/movie/url_stream.h"
#include "net/local_file_fetcher.h"
#include "net/net_settings.h"
#include "net/url_record.h"

namespace lumora {

// "Skyvane Lumora" and the version line every HTTP request carries.
extern const char kAgentName[];
extern const char kVersionHeader[];

// What a worker reports, in the order it happens.
enum class StreamNotice : uint8_t { Status, Started, FinalUrl, Length, Data, Complete, Failed };

class SecurityManager;

class NetFetcher final : public UrlFetcher {
 public:
  explicit NetFetcher(NetSettings settings = {});
  ~NetFetcher() override;
  NetFetcher(const NetFetcher&) = delete;
  NetFetcher& operator=(const NetFetcher&) = delete;

  bool fetch(const FetchRequest& request, StreamSink& sink) override;
  bool fetch(const std::string& url, const std::string& base, StreamSink& sink) override;
  std::string resolve(const std::string& url, const std::string& base) override;
  void forget(StreamSink& sink) override;
  void deliver() override;
  void checkImport(const std::string& importerUrl, int importerVersion, const std::string& sourceUrl,
                   int sourceVersion, std::function<void(bool allowed)> done) override;

  NetSettings& settings() { return settings_; }
  // Refuses local files (the administrator's LocalFileReadDisable).
  void setLocalFilesRefused(bool refused) { localFilesRefused_ = refused; }
  // Data-object loads ask it first (loading the policy files it wants),
  // and again when they are redirected.
  void setSecurityManager(SecurityManager* manager);
  // Transfers whose worker still runs.
  size_t running() const;
  // Waits up to `ms` for every worker to end.
  void settle(int32_t ms);

  struct Stream;

 private:
  bool startTransfer(const FetchRequest& request, const std::string& absolute, StreamSink& sink);
  void permissionAnswered(uint32_t id, bool allowed);
  void loadPolicy(const std::string& root, const std::string& url);
  void startWorker(Stream& stream);
  void dispatch(Stream& stream, StreamNotice kind, std::vector<uint8_t>& bytes, int64_t value);
  void endStream(Stream& stream, bool success);
  void finalUrlKnown(Stream& stream, const std::string& finalUrl);
  void redirectAnswered(uint32_t id, bool allowed);
  void reapFinished();

  NetSettings settings_;
  LocalFileFetcher files_;
  bool localFilesRefused_ = false;
  SecurityManager* security_ = nullptr;
  class PolicySink;
  std::vector<std::unique_ptr<PolicySink>> policySinks_;
  uint32_t nextId_ = 1;
  mutable std::mutex lock_;
  std::condition_variable ended_;
  std::vector<std::shared_ptr<Stream>> streams_;
};

}  // namespace lumora
