/*
 * Runs http, https and ftp transfers with libcurl, one worker thread per Stream, while every
 * StreamSink call for them happens on the main thread inside deliver. Workers only append notices
 * under lock_; deliver drains them and dispatch turns them into sink calls in the order produced.
 * Local and schemeless URLs go to files_, other kinds fail at once. With a SecurityManager, script
 * data loads wait for checkPermission before starting and again when redirected, and policy files
 * are fetched through PolicySink. deliver must keep being called for loads to progress and for
 * ended streams to be reaped.
 */
#include "net/net_fetcher.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "base/ascii_text.h"
#include "net/security_manager.h"

namespace lumora {

const char kAgentName[] = "Skyvane Lumora";
const char kVersionHeader[] = "x-lumora-version: 7,0,14,0";

// State of one load, shared by the main thread and at most one worker; kept by shared_ptr in
// streams_, and a stream with a worker leaves only through reapFinished.
struct NetFetcher::Stream {
  struct Notice {
    StreamNotice kind;
    std::vector<uint8_t> bytes;
    int64_t value = 0;
  };

  // Security callbacks find the stream by this id, not by pointer, since it may be gone when they
  // answer.
  uint32_t id = 0;
  StreamSink* sink = nullptr;  // main thread; null once forgotten
  FetchRequest request;
  URLRecord record;
  // Atomic because the worker's curl callbacks read it while the main thread sets it; a set flag
  // aborts the transfer.
  std::atomic<bool> cancelled{false};
  bool done = false;           // main thread: complete or failed delivered
  int status = 0;              // main thread
  std::thread worker;
  bool waitingForPermission = false;  // main thread
  std::string absolute;                // the resolved URL, while waiting
  // Main thread: a redirected data load waits for the sandbox's word on
  // where it ended; what the worker reports meanwhile is held back.
  bool redirectCheckPending = false;
  std::string redirectedUrl;
  std::vector<Notice> held;
  // Guarded by the fetcher's lock.
  bool finished = true;
  std::vector<Notice> notices;
};

namespace {

// Spaces and control bytes a script may leave in a URL are escaped; the
// rest is the server's business.
std::string wireUrl(const std::string& text) {
  // Unlike fileUrl, '%' and bytes above 0x7F pass as they are: "a b" becomes "a%20b".
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// The header lines of a request, in order: Referer, the version line, the
// no-transform line for JPEG images, then the content type (and any custom
// lines folded into it) of post data.
curl_slist* requestHeaders(const FetchRequest& request, const std::string& url) {
  curl_slist* list = nullptr;
  // The Referer is the URL being requested, and only http or https ones get it.
  if (url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0)
    list = curl_slist_append(list, ("Referer: " + url).c_str());
  list = curl_slist_append(list, kVersionHeader);
  // The extension test looks only at the part before any query.
  const std::string_view path = std::string_view(url).substr(0, url.find('?'));
  if (url.size() > 4 && (endsWithIgnoringCase(path, ".jpg") || endsWithIgnoringCase(path, ".jpeg")))
    list = curl_slist_append(list, "Cache-Control: no-transform");
  if (request.post) {
    std::string_view type = request.contentType;
    if (type.empty()) type = "application/x-www-form-urlencoded";
    size_t start = 0;
    bool first = true;
    // contentType splits at CRLF: "text/xml\r\nX-A: 1" gives "Content-Type: text/xml" and "X-A:
    // 1"; empty pieces, such as after a trailing CRLF, are dropped.
    while (start <= type.size()) {
      size_t end = type.find("\r\n", start);
      if (end == std::string_view::npos) end = type.size();
      std::string line(type.substr(start, end - start));
      if (first) line = "Content-Type: " + line;
      if (!line.empty()) list = curl_slist_append(list, line.c_str());
      first = false;
      start = end + 2;
    }
  }
  if (request.dataObject) list = curl_slist_append(list, "Cache-Control: no-cache");
  return list;
}

// One transfer on its worker thread. It reads only its own stream (and
// the stream's cancelled flag), and writes notices under the lock.
class Transfer {
 public:
  Transfer(NetFetcher::Stream& stream, const NetSettings& settings, std::mutex& lock)
      : stream_(stream), settings_(settings), lock_(lock) {}

  void run() {
    CURL* curl = curl_easy_init();
    if (!curl) {
      post(StreamNotice::Failed);
      return;
    }
    const std::string url = wireUrl(stream_.record.text);
    curl_slist* headers = requestHeaders(stream_.request, stream_.record.text);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // No signals, as the transfer runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only these protocols may be fetched or redirected to.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(settings_.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings_.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(settings_.lowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings_.lowSpeedSeconds));
    // The loopback never goes through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_TRANSFER_ENCODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (stream_.request.post) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(stream_.request.postData.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, stream_.request.postData.data());
    }
    // Set before the transfer so the callbacks can query the handle.
    curl_ = curl;
    const CURLcode result = curl_easy_perform(curl);
    // A cancelled stream posts nothing more; its sink is gone or ignores it.
    if (!stream_.cancelled) {
      // A transfer cut short (dropped connection, body shorter than its
      // length) is a failure, not a complete load of what came.
      if (result == CURLE_OK && !failed_) {
        // When no callback announced, announce runs now; it may itself set failed_ (an http status
        // other than 200), hence the second test.
        if (!announced_) announce(0);
        if (!failed_) post(StreamNotice::Complete);
      } else {
        // This covers curl errors and the aborts made by a callback that returned 0 or 1.
        post(StreamNotice::Failed);
      }
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }

 private:
  void post(StreamNotice kind, int64_t value = 0, const char* bytes = nullptr, size_t count = 0) {
    std::lock_guard<std::mutex> hold(lock_);
    // The bytes are copied into the notice, since curl's buffer is only lent for the callback.
    NetFetcher::Stream::Notice notice{kind, {}, value};
    if (bytes) notice.bytes.assign(bytes, bytes + count);
    stream_.notices.push_back(std::move(notice));
  }

  // Status (HTTP), then started, final URL and length; a status other than
  // 200 fails the transfer.
  void announce(long status) {
    announced_ = true;
    const bool http = stream_.record.kind == UrlKind::Http;
    if (http) {
      post(StreamNotice::Status, status);
      // A failed status posts nothing more; onHeader then returns 0, which aborts the transfer.
      if (status != 200) {
        failed_ = true;
        return;
      }
    }
    post(StreamNotice::Started);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
      post(StreamNotice::FinalUrl, 0, effective, std::strlen(effective));
    }
    curl_off_t length = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // http reports curl's content length, -1 when unknown; other kinds report 0.
    post(StreamNotice::Length, http ? int64_t(length) : 0);
  }

  // The end of each header block: a redirection that will be followed or
  // an interim answer waits for the next block.
  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (startsWithIgnoringCase(line, "Location:")) t->sawLocation_ = true;
    // Lines before the empty line that ends a block only record a Location.
    if (line != "\r\n" && line != "\n") return n;
    long status = 0;
    curl_easy_getinfo(t->curl_, CURLINFO_RESPONSE_CODE, &status);
    // redirects_ counts followed blocks against maxRedirects, the same limit curl is given, so
    // with maxRedirects 2 the third redirect block is announced and, for http, fails as a status
    // other than 200.
    const bool redirected = status / 100 == 3 && t->sawLocation_ && t->redirects_++ < t->settings_.maxRedirects;
    t->sawLocation_ = false;
    if (status / 100 == 1 || redirected) return n;
    t->announce(status);
    return t->failed_ ? 0 : n;
  }

  static size_t onData(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->stream_.cancelled) return 0;
    if (!t->announced_) t->announce(0);
    if (t->failed_) return 0;
    t->received_ += n;
    // received_ is counted before posting, so the chunk that crosses maxBodyBytes is dropped and
    // the transfer fails.
    if (t->received_ > t->settings_.maxBodyBytes) {
      t->failed_ = true;
      return 0;
    }
    t->post(StreamNotice::Data, 0, data, n);
    return n;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return aborts the transfer, so cancelling also stops one that is not receiving
    // data.
    return static_cast<Transfer*>(self)->stream_.cancelled ? 1 : 0;
  }

  NetFetcher::Stream& stream_;
  const NetSettings& settings_;
  std::mutex& lock_;
  CURL* curl_ = nullptr;
  bool announced_ = false;
  bool failed_ = false;
  bool sawLocation_ = false;
  int redirects_ = 0;
  size_t received_ = 0;
};

// Stand-in until the communication-server client exists: addresses of the
// rtmp kinds, and network-file shares, which this platform does not open,
// fail at once.
bool rtmpTransferStandIn(StreamSink& sink) {
  sink.streamFailed();
  return false;
}

}  // namespace

NetFetcher::NetFetcher(NetSettings settings) : settings_(settings) {
  // curl_global_init runs once per process, before any handle is made.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

NetFetcher::~NetFetcher() {
  // Unhooked first so the security manager no longer calls loadPolicy on this fetcher.
  if (security_) security_->setPolicyLoader(nullptr);
  std::vector<std::shared_ptr<Stream>> all;
  {
    std::lock_guard<std::mutex> hold(lock_);
    all = streams_;
    for (auto& s : all) s->cancelled = true;
  }
  // Joined after the lock is released, because each worker takes lock_ once more when it ends.
  for (auto& s : all) {
    if (s->worker.joinable()) s->worker.join();
  }
}

std::string NetFetcher::resolve(const std::string& url, const std::string& base) {
  if (base.empty()) return url;
  URLRecord baseRecord = parseURL(base);
  return resolveURL(url, &baseRecord).text;
}

bool NetFetcher::fetch(const std::string& url, const std::string& base, StreamSink& sink) {
  FetchRequest request;
  request.url = url;
  request.base = base;
  return fetch(request, sink);
}

// A policy file on its way to the security manager.
class NetFetcher::PolicySink final : public StreamSink {
 public:
  PolicySink(SecurityManager& manager, std::string root) : manager_(manager), root_(std::move(root)) {}
  void streamData(const uint8_t* bytes, size_t count) override {
    // The cap is checked before each block, so the text can pass 1 MiB by one block.
    if (text_.size() < kMaxPolicyBytes) text_.append(reinterpret_cast<const char*>(bytes), count);
  }
  void streamComplete() override { end(true); }
  void streamFailed() override { end(false); }
  bool ended = false;

 private:
  static constexpr size_t kMaxPolicyBytes = size_t(1) << 20;
  void end(bool success) {
    // policyArrived is called once, whether completion or failure comes first.
    if (ended) return;
    ended = true;
    manager_.policyArrived(root_, success, text_);
  }
  SecurityManager& manager_;
  std::string root_;
  std::string text_;
};

void NetFetcher::setSecurityManager(SecurityManager* manager) {
  security_ = manager;
  if (manager) manager->setPolicyLoader([this](const std::string& root, const std::string& url) { loadPolicy(root, url); });
}

void NetFetcher::loadPolicy(const std::string& root, const std::string& url) {
  if (!security_) return;
  // The sink lives in policySinks_ because streams keep only its address; deliver drops it once
  // ended.
  policySinks_.push_back(std::make_unique<PolicySink>(*security_, root));
  FetchRequest request;
  request.url = url;
  // No base, so the policy load never waits for a permission check.
  startTransfer(request, url, *policySinks_.back());
}

bool NetFetcher::fetch(const FetchRequest& request, StreamSink& sink) {
  const std::string absolute = resolve(request.url, request.base);
  // Only data-object loads with a base and a security manager are checked first.
  if (!security_ || !request.dataObject || request.base.empty()) return startTransfer(request, absolute, sink);
  // Text for a script object waits for the sandbox's answer.
  auto stream = std::make_shared<Stream>();
  uint32_t id;
  {
    std::lock_guard<std::mutex> hold(lock_);
    id = stream->id = nextId_++;
    stream->sink = &sink;
    stream->request = request;
    stream->absolute = absolute;
    stream->waitingForPermission = true;
    streams_.push_back(stream);
  }
  // The lock is already released, since permissionAnswered takes it again. The true result only
  // means the load is pending.
  security_->checkPermission(request.base, request.requesterVersion, absolute,
                             [this, id](bool allowed) { permissionAnswered(id, allowed); });
  return true;
}

void NetFetcher::checkImport(const std::string& importerUrl, int importerVersion, const std::string& sourceUrl,
                             int sourceVersion, std::function<void(bool allowed)> done) {
  if (!security_) return done(true);
  security_->checkImport(importerUrl, importerVersion, sourceUrl, sourceVersion, std::move(done));
}

void NetFetcher::permissionAnswered(uint32_t id, bool allowed) {
  std::shared_ptr<Stream> waiting;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = streams_.begin(); it != streams_.end(); ++it) {
      // Only a stream still waiting matches, so a second answer for the same id does nothing.
      if ((*it)->id != id || !(*it)->waitingForPermission) continue;
      waiting = *it;
      streams_.erase(it);
      break;
    }
  }
  // A forgotten load has a null sink and is dropped quietly.
  if (!waiting || !waiting->sink) return;
  if (allowed) {
    // Allowed: the transfer starts as a new stream with a new id.
    startTransfer(waiting->request, waiting->absolute, *waiting->sink);
  } else {
    waiting->sink->streamFailed();
  }
}

bool NetFetcher::startTransfer(const FetchRequest& request, const std::string& absolute, StreamSink& sink) {
  URLRecord record = parseURL(absolute);
  // A URL without "://" is treated as local.
  const bool hasScheme = absolute.find("://") != std::string::npos;
  if (record.isLocal() || !hasScheme) {
    if (localFilesRefused_) {
      sink.streamFailed();
      return false;
    }
    // An empty base, as absolute is already resolved.
    return files_.fetch(absolute, std::string(), sink);
  }
  if (record.kind != UrlKind::Http && record.kind != UrlKind::Ftp) return rtmpTransferStandIn(sink);
  auto stream = std::make_shared<Stream>();
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Refusals here reach the sink at once, during the fetch call, not through deliver.
    if (running() >= settings_.maxStreams) {
      sink.streamFailed();
      return false;
    }
    stream->id = nextId_++;
    stream->sink = &sink;
    stream->request = request;
    stream->record = std::move(record);
    // Counted as running from here, before the worker starts.
    stream->finished = false;
    streams_.push_back(stream);
  }
  startWorker(*stream);
  return true;
}

void NetFetcher::startWorker(Stream& stream) {
  // stream stays valid for the worker: reapFinished removes it only after finished is set, and
  // joins the thread.
  stream.worker = std::thread([this, &stream] {
    Transfer(stream, settings_, lock_).run();
    // finished is set under the lock and waiters in settle are woken.
    std::lock_guard<std::mutex> hold(lock_);
    stream.finished = true;
    ended_.notify_all();
  });
}

size_t NetFetcher::running() const {
  // Callers hold lock_.
  size_t n = 0;
  for (const auto& s : streams_) n += s->finished ? 0 : 1;
  return n;
}

void NetFetcher::settle(int32_t ms) {
  std::unique_lock<std::mutex> hold(lock_);
  // Waits up to ms for every worker to end, so results of short transfers reach this deliver.
  ended_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return running() == 0; });
}

void NetFetcher::forget(StreamSink& sink) {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& s : streams_) {
    if (s->sink != &sink) continue;
    // A load still waiting for the sandbox simply never starts.
    s->sink = nullptr;
    // cancelled aborts a running worker; notices already queued are ignored by dispatch, since the
    // sink is null.
    s->cancelled = true;
  }
}

void NetFetcher::deliver() {
  if (security_) security_->sendPolicyRequests();
  if (settings_.settleMs > 0) settle(settings_.settleMs);
  struct Pending {
    std::shared_ptr<Stream> stream;
    Stream::Notice notice;
  };
  std::vector<Pending> pending;
  {
    // Notices are moved out under the lock and dispatched after it is released, so sink handlers
    // can call back into the fetcher.
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& s : streams_) {
      for (auto& notice : s->notices) pending.push_back({s, std::move(notice)});
      s->notices.clear();
    }
  }
  for (Pending& p : pending) {
    // The flag is read per notice, so once a FinalUrl notice starts a redirect check, the notices
    // after it in this same round are held too.
    if (p.stream->redirectCheckPending) {
      p.stream->held.push_back(std::move(p.notice));
    } else {
      dispatch(*p.stream, p.notice.kind, p.notice.bytes, p.notice.value);
    }
  }
  reapFinished();
  // Each ended policy sink is forgotten before it is destroyed, so no stream keeps its address.
  std::erase_if(policySinks_, [this](const std::unique_ptr<PolicySink>& s) {
    if (!s->ended) return false;
    forget(*s);
    return true;
  });
}

// The handlers in the order the worker produced them; a stream that has
// ended or lost its sink hears nothing more.
void NetFetcher::endStream(Stream& stream, bool success) {
  // Setting cancelled also stops a worker still running, as when the sink refused the start.
  stream.done = true;
  stream.cancelled = true;
  if (!stream.sink) return;
  if (success) {
    stream.sink->streamComplete();
  } else {
    stream.sink->streamFailed();
  }
}

void NetFetcher::dispatch(Stream& stream, StreamNotice kind, std::vector<uint8_t>& bytes, int64_t value) {
  // Once a stream is done or forgotten, every further notice is dropped.
  if (stream.done || !stream.sink) return;
  StreamSink& sink = *stream.sink;
  auto end = [&](bool success) { endStream(stream, success); };
  switch (kind) {
    case StreamNotice::Status:
      // The status is kept on the stream and not passed to the sink.
      stream.status = int(value);
      return;
    case StreamNotice::Started:
      if (!sink.streamStarted()) end(false);
      return;
    case StreamNotice::FinalUrl: {
      const std::string finalUrl =
          finalURL(stream.record.text, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      // A redirected data load is checked again, for where it ended; the
      // answer may wait for that server's policy file.
      if (stream.request.dataObject && security_ && finalUrl != stream.record.text && !stream.request.base.empty()) {
        // Nothing more reaches the sink until redirectAnswered; the notices that follow are kept
        // in held.
        stream.redirectCheckPending = true;
        stream.redirectedUrl = finalUrl;
        security_->checkPermission(stream.request.base, stream.request.requesterVersion, finalUrl,
                                   [this, id = stream.id](bool allowed) { redirectAnswered(id, allowed); });
        return;
      }
      finalUrlKnown(stream, finalUrl);
      return;
    }
    case StreamNotice::Length:
      sink.streamLength(value);
      return;
    case StreamNotice::Data:
      sink.streamData(bytes.data(), bytes.size());
      return;
    case StreamNotice::Complete:
      end(true);
      return;
    case StreamNotice::Failed:
      end(false);
      return;
  }
}

void NetFetcher::finalUrlKnown(Stream& stream, const std::string& finalUrl) {
  // A sink refusing the final URL ends the stream without any complete or failed call.
  if (stream.sink && !stream.sink->streamFinalUrl(finalUrl)) {
    stream.done = true;
    stream.cancelled = true;
  }
}

// A refused redirection fails the load; an allowed one goes on with what
// was held back.
void NetFetcher::redirectAnswered(uint32_t id, bool allowed) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& s : streams_)
      if (s->id == id && s->redirectCheckPending) stream = s;
  }
  if (!stream) return;
  // The held notices are taken out even when the stream has ended, so they are discarded.
  stream->redirectCheckPending = false;
  std::vector<Stream::Notice> held;
  held.swap(stream->held);
  if (stream->done || !stream->sink) return;
  if (!allowed) return endStream(*stream, false);
  finalUrlKnown(*stream, stream->redirectedUrl);
  // If the sink refused the final URL, dispatch drops the replayed notices, as the stream is done.
  for (Stream::Notice& notice : held) dispatch(*stream, notice.kind, notice.bytes, notice.value);
}

// Workers that have ended are joined; their streams go once nothing more
// is to be told.
void NetFetcher::reapFinished() {
  std::vector<std::shared_ptr<Stream>> gone;
  {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(streams_, [&](const std::shared_ptr<Stream>& s) {
      // A stream stays while its worker runs, while notices are queued, or while a permission
      // answer is outstanding.
      if (!s->finished || !s->notices.empty() || s->waitingForPermission || s->redirectCheckPending) return false;
      gone.push_back(s);
      return true;
    });
  }
  // A finished worker only has to leave its lambda, so joining outside the lock is brief.
  for (auto& s : gone) {
    if (s->worker.joinable()) s->worker.join();
  }
}

}  // namespace lumora
