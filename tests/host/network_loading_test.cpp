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

}  // namespace
}  // namespace lumora
