// Runs the real build/qmvasm and build/qmvdump --asm programs.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/tools/kit_test_util.h"

namespace lumora::kit::test {
namespace {

// Reads the whole file in binary mode. A missing file gives an empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QmvasmTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in place, so the pattern's own buffer is passed. TMPDIR is used
  // only when it is set and non-empty.
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qmvasm-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs a program of the build folder; returns its exit status.
  int run(const std::string& commandLine) {
    // stdout and stderr go to files in the temporary folder and are read back into out_ and err_
    // after each run. Paths are single-quoted so the shell takes each as one word.
    std::string command = std::string(LUMORA_BINARY_DIR "/") + commandLine + " >'" + dir_ + "/out' 2>'" +
                          dir_ + "/err'";
    int status = std::system(command.c_str());
    out_ = readText(dir_ + "/out");
    err_ = readText(dir_ + "/err");
    // Gives -1 when the program did not exit normally, for example when a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, out_, err_;
};

TEST_F(QmvasmTest, UsageErrorsExitWithOne) {
  EXPECT_EQ(run("qmvasm"), 1);
  EXPECT_NE(err_.find("usage: qmvasm SRC.qasm -o OUT.qmv"), std::string::npos);
  // A source without -o, and -o without an output name, are both usage errors.
  EXPECT_EQ(run("qmvasm a.qasm"), 1);
  EXPECT_EQ(run("qmvasm a.qasm -o"), 1);
}

TEST_F(QmvasmTest, BadSourcesExitWithTwoAndNameTheLine) {
  EXPECT_EQ(run("qmvasm '" + dir_ + "/missing.qasm' -o '" + dir_ + "/m.qmv'"), 2);
  EXPECT_NE(err_.find("missing.qasm: cannot read the source"), std::string::npos) << err_;

  std::string src = write("bad.qasm", "version 7\n\ndo_action {\n  push int 1\n  frobnicate\n}\n");
  EXPECT_EQ(run("qmvasm '" + src + "' -o '" + dir_ + "/bad.qmv'"), 2);
  EXPECT_EQ(err_.rfind(src + ":5: ", 0), 0u) << err_;
}

TEST_F(QmvasmTest, WritesTheMovieThatDumpsBackToItsSource) {
  std::string source = "version 6\nsize 20 20\nbackground #123456\nshape 1 {\n  bounds 0 10 0 10\n"
                       "  fillstyle solid #FF0000\n  change move=0,0 fill0=1\n  line 10 0\n}\n"
                       "place2 1 id=1\ndo_action {\n  stop\n}\nshow_frame\n";
  std::string src = write("ok.qasm", source);
  ASSERT_EQ(run("qmvasm '" + src + "' -o '" + dir_ + "/ok.qmv'"), 0) << err_;
  std::string movie = readText(dir_ + "/ok.qmv");
  // The program's output must equal, byte for byte, what the in-process assembler makes from the
  // same text.
  std::vector<uint8_t> expected = assembleOrFail(source);
  EXPECT_EQ(movie, std::string(expected.begin(), expected.end()));

  ASSERT_EQ(run("qmvdump --asm '" + dir_ + "/ok.qmv'"), 0) << err_;
  std::string text = out_;
  EXPECT_NE(text.find("shape 1 {"), std::string::npos) << text;
  // Assembling the dumped text again must give the same bytes, so --asm output is a complete
  // source for the movie.
  std::string dumped = write("dumped.qasm", text);
  ASSERT_EQ(run("qmvasm '" + dumped + "' -o '" + dir_ + "/again.qmv'"), 0) << err_;
  EXPECT_EQ(readText(dir_ + "/again.qmv"), movie);
}

TEST_F(QmvasmTest, DumpRefusesANonMovie) {
  std::string path = write("junk.qmv", "not a movie at all");
  EXPECT_EQ(run("qmvdump --asm '" + path + "'"), 2);
  EXPECT_NE(err_.find("not a movie"), std::string::npos) << err_;
}

}  // namespace
}  // namespace lumora::kit::test
