// Runs the real build/qmvdump program on generated files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "format/tag_codes.h"
#include "tests/core/movie_bytes.h"

namespace lumora {
namespace {

using namespace testbytes;

// status stays -1 unless run stores a normal exit code.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class QmvdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qmvdump-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  ProgramRun run(const std::string& args) {
    const std::string out = dir_ + "/out.txt", err = dir_ + "/err.txt";
    // Arguments and paths are not quoted, so they must not contain spaces or shell characters.
    const std::string command = std::string(LUMORA_BINARY_DIR) + "/qmvdump " + args + " >" + out + " 2>" + err;
    ProgramRun r;
    const int raw = std::system(command.c_str());
    // A run ended by a signal keeps -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
  }

  std::string dir_;
};

TEST_F(QmvdumpTest, CorruptTagStopsWithStatus2AndTheReason) {
  Bytes tags = tag(T_SHOW_FRAME);
  // The short length 0x3F announces a long length, and the long length 0x80000000 follows. This
  // header lands at 0x17, right after the show-frame tag.
  u16(tags, T_SHAPE << 6 | 0x3F);
  u32(tags, 0x80000000u);
  Bytes file = movie(MovieLayout(), tags);
  const ProgramRun r = run(write("corrupt.qmv", file));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qmvdump: corrupt tag header at offset 0x17: long length 0x80000000\n");
  // Tags before the damaged one still reach stdout even though the exit status is 2.
  EXPECT_NE(r.out.find("0x15 T_SHOW_FRAME len 0"), std::string::npos) << "what could be read is listed";
}

TEST_F(QmvdumpTest, WellFormedMovieUsageAndMissingFile) {
  Bytes tags = tag(T_SHOW_FRAME);
  append(tags, tag(T_END));
  const ProgramRun good = run(write("good.qmv", movie(MovieLayout(), tags)));
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_TRUE(good.err.empty());
  EXPECT_NE(good.out.find("frame count  1"), std::string::npos);

  // No argument and two arguments are both usage errors with status 1.
  EXPECT_EQ(run("").status, 1);
  EXPECT_EQ(run("a b").status, 1);
  const ProgramRun missing = run(dir_ + "/absent.qmv");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("qmvdump: cannot open ", 0), 0u) << missing.err;
  // A folder opens as a path but cannot be read as a movie, so the status is 2.
  EXPECT_EQ(run(dir_).status, 2) << "a folder is not a movie";
}

}  // namespace
}  // namespace lumora
