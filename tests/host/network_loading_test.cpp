// Movies, variables and XML over HTTP from a server on 127.0.0.1 that the
// tests start themselves: the headless player fetches the movie by URL and
// everything it loads relative to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/lumora_program.h"
#include "tests/net/local_http_server.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class NetworkLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumora-http-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    for (const char* folder : {"loading", "net"}) {
      for (const auto& entry : fs::directory_iterator(fs::path(LUMORA_BINARY_DIR) / "fixtures" / folder)) {
        if (entry.path().extension() == ".qmv") fs::copy_file(entry.path(), dir / entry.path().filename());
      }
    }
    server = std::make_unique<test::LocalHttpServer>(dir.string());
    ASSERT_GT(server->port(), 0);
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<test::LocalHttpServer> server;
};

TEST_F(NetworkLoadingTest, AMovieLoadsLevelsClipsAndImportsOverHttp) {
  // Each transfer ends a tick after it starts, so the imports hold the
  // first frame back for two ticks.
  test::ProgramRun r = test::runLumora("--headless --trace --dump --frames 5 " + server->url("/host.qmv"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("library init"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("depth=2 id=7 kind=shape name=imported"), std::string::npos);
  EXPECT_NE(r.out.find("depth=1 id=65533 kind=loaded_movie name=box"), std::string::npos);
  EXPECT_NE(r.out.find("level 1 frame=0"), std::string::npos);
}

TEST_F(NetworkLoadingTest, VariablesAndXmlArriveOverHttp) {
  std::ofstream(dir / "vars.txt") << "a=1&b=two+words";
  std::ofstream(dir / "doc.xml") << "<r>\n  <item/>\n</r>";
  test::ProgramRun r = test::runLumora("--headless --trace --frames 4 " + server->url("/data.qmv"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string expected = "vars true two words\nxml true item 0\nmissing false\nbox a=1\n";
  EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
}

TEST_F(NetworkLoadingTest, SendAndLoadRoundTrips) {
  test::ProgramRun r = test::runLumora("--headless --trace --frames 3 " + server->url("/round_trip.qmv"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "vars true a b yes Skyvane Lumora\nxml true 1\n404 false\n");
}

TEST_F(NetworkLoadingTest, AMovieThatIsNotThereEndsTheRun) {
  test::ProgramRun r = test::runLumora("--headless --frames 1 " + server->url("/none.qmv"), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("movie not found"), std::string::npos) << r.err;
}

// Dark pixels (text) inside a rectangle of the frame.
int darkPixels(const test::Image& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (image.at(x, y) >> 24) < 0x80 ? 1 : 0;
  return n;
}

TEST_F(NetworkLoadingTest, AMovieShowsVariablesXmlAndAMovieFromTheServer) {
  std::ofstream(dir / "vars.txt") << "a=1&b=two+words";
  std::ofstream(dir / "doc.xml") << "<r>\n  <item/>\n</r>";
  test::ProgramRun r = test::runLumora(
      "--headless --trace --dump --frames 4 --png " + (dir / "png").string() + " " + server->url("/showcase.qmv"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("vars field vars two words\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("xml field xml item\n"), std::string::npos) << r.out;
  const size_t last = r.out.rfind("frame 3\n");
  ASSERT_NE(last, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("name=varsField", last), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 1 frame=0", last), std::string::npos) << r.out;
  test::Image frame;
  ASSERT_TRUE(test::readPng(dir / "png" / "frame-00003.png", frame));
  EXPECT_EQ(frame.at(10, 10), 0x00A000FFu);  // level 1's green square
  EXPECT_GT(darkPixels(frame, 0, 40, 200, 60), 20);  // the variables' text
  EXPECT_GT(darkPixels(frame, 0, 65, 200, 85), 20);  // the document's
  EXPECT_EQ(darkPixels(frame, 0, 88, 200, 100), 0);
}

TEST_F(NetworkLoadingTest, TheShutdownUrlIsRequestedAsThePlayerCloses) {
  std::ofstream(dir / "shutdown.txt") << "url=" << server->url("/record/bye");
  test::ProgramRun r = test::runLumora("--headless --trace --frames 4 " + server->url("/shutdown.qmv"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "shutdown url set\n");
  EXPECT_EQ(test::slurp(dir / "seen-bye"), "GET HTTP/1.0");
}

// ---- the sandbox between two movies from different hosts ----

// Host names that all reach the test server on 127.0.0.1: two unrelated
// ones, and two that share the superdomain "lumora.localhost".
constexpr const char* kIp = "127.0.0.1";
constexpr const char* kLocal = "localhost";
constexpr const char* kWww = "www.lumora.localhost";
constexpr const char* kData = "data.lumora.localhost";

struct SandboxCase {
  const char* name;
  const char* hostName;  // access_host.qmv comes from here
  int hostVersion;
  const char* guestName;  // access_guest.qmv, loaded into level 1, from here
  int guestVersion;
  const char* hostAllows;   // allowDomain argument of each, "" for none
  const char* guestAllows;
  const char* dataName;  // the host loads variables from here
  bool policy;           // the server's policy file admits every domain
  int legacy;            // the administrator's LegacyDomainMatching, -1 unset
  bool hostSeesGuest;
  bool guestSeesHost;
  bool dataLoads;
  // How the user answers the legacy question, when it is put.
  const char* panelAnswer = "deny";
};

void PrintTo(const SandboxCase& c, std::ostream* os) { *os << c.name; }

class SandboxTable : public NetworkLoadingTest, public ::testing::WithParamInterface<SandboxCase> {
 protected:
  std::string url(const char* hostName, const std::string& path) const {
    return "http://" + std::string(hostName) + ":" + std::to_string(server->port()) + path;
  }
  // The movies as assembled, with the case's version bytes.
  void setVersion(const char* file, int version) {
    std::string bytes = test::slurp(dir / file);
    ASSERT_GT(bytes.size(), 3u);
    bytes[3] = char(version);
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_P(SandboxTable, DecidesCrossMovieAccessAndDataLoads) {
  const SandboxCase& c = GetParam();
  setVersion("access_host.qmv", c.hostVersion);
  setVersion("access_guest.qmv", c.guestVersion);
  std::ofstream(dir / "host.txt") << "allow=" << c.hostAllows << "&guest=" << url(c.guestName, "/access_guest.qmv")
                                  << "&fetch=" << url(c.dataName, "/vars.txt");
  std::ofstream(dir / "guest.txt") << "allow=" << c.guestAllows;
  std::ofstream(dir / "vars.txt") << "a=1";
  if (c.policy)
    std::ofstream(dir / "policy.xml") << "<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>";
  const fs::path config = dir / "sysconf";
  fs::create_directories(config);
  if (c.legacy >= 0) std::ofstream(config / "mms.cfg") << "LegacyDomainMatching=" << c.legacy << "\n";

  test::ProgramRun r = test::runLumora(std::string("--headless --trace --frames 14 --panel-answer ") + c.panelAnswer +
                                           " " + url(c.hostName, "/access_host.qmv"),
                                       dir,
                                       "LUMORA_SYSCONFDIR=" + config.string() + " ");
  ASSERT_EQ(r.status, 0) << r.err;
  auto has = [&](const std::string& line) { return r.out.find(line + "\n") != std::string::npos; };
  EXPECT_EQ(has("host dot guest"), c.hostSeesGuest) << r.out;
  EXPECT_EQ(has("host path guest"), c.hostSeesGuest) << r.out;
  EXPECT_EQ(has("host property 5"), c.hostSeesGuest) << r.out;
  EXPECT_EQ(has("guest dot host"), c.guestSeesHost) << r.out;
  // The guest leaves its object and clip in level 0 only where it may; a
  // call on its object, and a colour for its clip, then need the host to
  // reach the guest. (Without the object the call runs on _global.)
  EXPECT_EQ(has("host call called"), c.hostSeesGuest || !c.guestSeesHost) << r.out;
  EXPECT_EQ(has("host color 16711680"), c.hostSeesGuest && c.guestSeesHost) << r.out;
  EXPECT_TRUE(has(c.dataLoads ? "host data true" : "host data false")) << r.out;
}

const SandboxCase kSandboxCases[] = {
    // name, host, version, guest, version, host allows, guest allows, data, policy, legacy, host sees, guest sees, data
    {"same_host_v7", kIp, 7, kIp, 7, "", "", kIp, false, -1, true, true, true},
    {"other_host_v7", kIp, 7, kLocal, 7, "", "", kLocal, false, -1, false, false, false},
    {"other_host_v6", kIp, 6, kLocal, 6, "", "", kLocal, false, 1, false, false, false},
    {"other_host_opened_both_ways", kIp, 7, kLocal, 7, kLocal, kIp, kLocal, true, -1, true, true, true},
    {"guest_opens_to_host_only", kIp, 7, kLocal, 7, "", kIp, kIp, false, -1, true, false, true},
    {"host_opens_to_guest_only", kIp, 7, kLocal, 7, kLocal, "", kIp, false, -1, false, true, true},
    {"opened_to_someone_else", kIp, 7, kLocal, 7, kWww, kWww, kLocal, false, -1, false, false, false},
    {"superdomain_v6_shares", kWww, 6, kData, 6, "", "", kData, false, 1, true, true, true},
    {"superdomain_v6_legacy_denied", kWww, 6, kData, 6, "", "", kData, false, 0, true, true, false},
    {"superdomain_v6_user_declines", kWww, 6, kData, 6, "", "", kData, false, -1, true, true, false},
    {"superdomain_v6_user_allows", kWww, 6, kData, 6, "", "", kData, false, -1, true, true, true, "allow"},
    {"superdomain_v6_nobody_to_ask", kWww, 6, kData, 6, "", "", kData, false, -1, true, true, false, "never"},
    {"superdomain_v6_policy", kWww, 6, kData, 6, "", "", kData, true, 0, true, true, true},
    {"superdomain_v7_apart", kWww, 7, kData, 7, "", "", kData, false, 1, false, false, false},
    {"superdomain_v7_policy", kWww, 7, kData, 7, "", "", kData, true, -1, false, false, true},
    {"same_host_v7_host_v6_guest", kWww, 7, kWww, 6, "", "", kWww, false, -1, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, SandboxTable, ::testing::ValuesIn(kSandboxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
