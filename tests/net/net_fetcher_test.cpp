// Transfers against a real server on 127.0.0.1: the order of the handlers,
// status and final-URL handling, the request lines, and every way a
// transfer can go wrong (404, refused, redirect loop, slow server, dropped
// connection), each ending as failed and within bounded time.
#include "net/net_fetcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/security_manager.h"
#include "tests/net/local_http_server.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Each callback appends a word to events, so a single string compare checks both which callbacks
// came and their order; complete and failed both set ended, which run() waits on.
struct RecordingSink : StreamSink {
  bool streamStarted() override {
    events += "started ";
    return true;
  }
  bool streamFinalUrl(const std::string& url) override {
    finalUrl = url;
    events += "url ";
    return true;
  }
  void streamLength(int64_t total) override { events += "length=" + std::to_string(total) + " "; }
  void streamData(const uint8_t* bytes, size_t count) override {
    // The word is added only while body is still empty, so a body that arrives in several chunks
    // still records a single data word.
    if (body.empty()) events += "data ";
    body.append(reinterpret_cast<const char*>(bytes), count);
  }
  void streamComplete() override {
    events += "complete";
    ended = true;
  }
  void streamFailed() override {
    events += "failed";
    ended = true;
  }
  std::string events, finalUrl, body;
  bool ended = false;
};

class NetFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so no two tests share a folder.
    dir = fs::temp_directory_path() / ("lumora-net-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    std::ofstream(dir / "vars.txt") << "a=1&b=2";
    server = std::make_unique<test::LocalHttpServer>(dir.string());
    // A port of 0 means the child never reported one, and the test body is then skipped.
    ASSERT_GT(server->port(), 0);
  }
  void TearDown() override {
    // The server's child is stopped before its folder is removed.
    server.reset();
    fs::remove_all(dir);
  }
  // Delivers until the sink has heard the end; false after `seconds`.
  bool run(NetFetcher& fetcher, const FetchRequest& request, RecordingSink& sink, int seconds = 20) {
    fetcher.fetch(request, sink);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Alternates settle(50) and deliver() until the sink has ended or the deadline passes, so a
    // hung transfer makes run return false instead of blocking the test.
    while (!sink.ended && std::chrono::steady_clock::now() < deadline) {
      fetcher.settle(50);
      fetcher.deliver();
    }
    return sink.ended;
  }
  FetchRequest get(const std::string& path) {
    FetchRequest r;
    r.url = server->url(path);
    return r;
  }
  fs::path dir;
  std::unique_ptr<test::LocalHttpServer> server;
};

TEST_F(NetFetcherTest, AGetReportsInOrder) {
  NetFetcher fetcher;
  RecordingSink sink;
  ASSERT_TRUE(run(fetcher, get("/vars.txt"), sink));
  // length=7 is the size of the seven-byte text "a=1&b=2" written in SetUp.
  EXPECT_EQ(sink.events, "started url length=7 data complete");
  EXPECT_EQ(sink.body, "a=1&b=2");
  EXPECT_EQ(sink.finalUrl, server->url("/vars.txt"));
}

TEST_F(NetFetcherTest, ARelativeUrlResolvesAgainstTheBase) {
  NetFetcher fetcher;
  RecordingSink sink;
  FetchRequest r;
  r.url = "../vars.txt";
  // "../" climbs from /dir/ to the root, and the base's ?x=1 plays no part, giving /vars.txt on
  // the server.
  r.base = server->url("/dir/movie.qmv?x=1");
  ASSERT_TRUE(run(fetcher, r, sink));
  EXPECT_EQ(sink.body, "a=1&b=2");
}

TEST_F(NetFetcherTest, AServerErrorFailsWithoutData) {
  NetFetcher fetcher;
  RecordingSink sink;
  ASSERT_TRUE(run(fetcher, get("/status/404"), sink));
  // A 404 gives only failed: started, url, length and data never reach the sink.
  EXPECT_EQ(sink.events, "failed");
  EXPECT_TRUE(sink.body.empty());
}

TEST_F(NetFetcherTest, ARefusedConnectionFails) {
  // The URL is taken while the server object still exists, because url() reads its port.
  const std::string url = server->url("/vars.txt");
  server.reset();  // nothing listens on the port any more
  NetFetcher fetcher;
  RecordingSink sink;
  FetchRequest r;
  r.url = url;
  ASSERT_TRUE(run(fetcher, r, sink));
  EXPECT_EQ(sink.events, "failed");
}

TEST_F(NetFetcherTest, ARedirectKeepsTheRequestedQuery) {
  NetFetcher fetcher;
  RecordingSink sink;
  ASSERT_TRUE(run(fetcher, get("/redirect/vars.txt?v=2"), sink));
  EXPECT_EQ(sink.events, "started url length=7 data complete");
  // The server redirects to /vars.txt, and the reported final URL keeps the ?v=2 that was asked
  // for.
  EXPECT_EQ(sink.finalUrl, server->url("/vars.txt?v=2"));
}

TEST_F(NetFetcherTest, RedirectLoopsSlowServersAndDroppedConnectionsFail) {
  NetSettings settings;
  // A one-second low-speed limit and at most five redirects keep each failure well within the
  // 10-second bound checked below.
  settings.lowSpeedSeconds = 1;
  settings.maxRedirects = 5;
  NetFetcher fetcher(settings);
  for (const char* path : {"/loop", "/slow", "/drop"}) {
    RecordingSink sink;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run(fetcher, get(path), sink)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << path;
    // Only the end of events is checked, because how far a transfer gets before it fails differs
    // from path to path.
    EXPECT_EQ(sink.events.substr(sink.events.size() - 6), "failed") << path;
  }
}

TEST_F(NetFetcherTest, BodiesPastTheLimitFail) {
  NetSettings settings;
  // A three-byte limit against the seven-byte file makes the body too long.
  settings.maxBodyBytes = 3;
  NetFetcher fetcher(settings);
  RecordingSink sink;
  ASSERT_TRUE(run(fetcher, get("/vars.txt"), sink));
  EXPECT_EQ(sink.events.substr(sink.events.size() - 6), "failed");
}

TEST_F(NetFetcherTest, APostCarriesTheAgentVersionContentTypeAndCustomHeaders) {
  NetFetcher fetcher;
  RecordingSink sink;
  FetchRequest r = get("/echo");
  r.post = true;
  r.postData = "k=v";
  // The content type carries a CRLF and a second header line; the echoed custom=yes shows that it
  // went out as a header of its own.
  r.contentType = "text/x-test\r\nX-Custom: yes";
  r.dataObject = true;
  ASSERT_TRUE(run(fetcher, r, sink));
  // The /echo reply is the posted body followed by what the server saw: the method, the agent and
  // version texts percent-encoded, the content type, and the custom header.
  EXPECT_EQ(sink.body, "k=v&method=POST&ua=Skyvane%20Lumora&ver=7%2C0%2C14%2C0&ct=text/x-test&custom=yes");
}

TEST_F(NetFetcherTest, AForgottenSinkHearsNothing) {
  NetFetcher fetcher;
  RecordingSink sink;
  fetcher.fetch(get("/vars.txt"), sink);
  // The sink is dropped before any delivery, so even with up to five seconds for the transfer to
  // finish, nothing reaches it.
  fetcher.forget(sink);
  fetcher.settle(5000);
  fetcher.deliver();
  EXPECT_EQ(sink.events, "");
}

// A data load redirected to another host goes on only when that host's
// policy file admits the movie; the answer waits for the file.
TEST_F(NetFetcherTest, ARedirectToAnotherHostAsksItsPolicyFile) {
  for (bool policy : {true, false}) {
    if (policy) {
      // This policy admits every domain.
      std::ofstream(dir / "policy.xml") << "<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>";
    } else {
      fs::remove(dir / "policy.xml");
    }
    SecurityManager security;
    NetFetcher fetcher;
    fetcher.setSecurityManager(&security);
    RecordingSink sink;
    // The /away/localhost/ path makes the server redirect to the same port under the name
    // localhost, which counts as another host than 127.0.0.1.
    FetchRequest r = get("/away/localhost/vars.txt");
    r.dataObject = true;
    r.base = server->url("/movie.qmv");
    r.requesterVersion = 7;
    ASSERT_TRUE(run(fetcher, r, sink)) << policy;
    if (policy) {
      EXPECT_EQ(sink.events, "started url length=7 data complete");
      EXPECT_EQ(sink.finalUrl, "http://localhost:" + std::to_string(server->port()) + "/vars.txt");
    } else {
      // started has already come before the redirect is judged, so a refused redirect still shows
      // it, followed by failed without url, length or data.
      EXPECT_EQ(sink.events, "started failed");
    }
  }
}

TEST_F(NetFetcherTest, LocalFilesCanBeRefused) {
  NetFetcher fetcher;
  fetcher.setLocalFilesRefused(true);
  RecordingSink sink;
  FetchRequest r;
  r.url = "file://" + (dir / "vars.txt").string();
  // With local files refused, fetch returns false and reports failed at once, without run's
  // delivery loop.
  EXPECT_FALSE(fetcher.fetch(r, sink));
  EXPECT_EQ(sink.events, "failed");
}

}  // namespace
}  // namespace lumora
