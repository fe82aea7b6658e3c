// Projectors: the player with a movie appended and an 8-byte trailer, made
// by --make-projector; a movie argument wins over the appended movie; the
// host commands a movie sends a projector.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_commands.h"
#include "host/projector_file.h"
#include "tests/host/lumora_program.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test::Image;
using test::ProgramRun;
using test::readPng;
using test::slurp;

// Unlike the helper in the assembly test, this returns the fixture's path rather than its
// contents.
std::string fixture(const std::string& name) {
  return std::string(LUMORA_BINARY_DIR) + "/fixtures/host/" + name;
}

std::string lumoraPath() { return std::string(LUMORA_BINARY_DIR) + "/lumora"; }

class ProjectorTest : public ::testing::Test {
 protected:
  // The folder is named by process id and test name so that concurrent runs and tests never share
  // one; a leftover of the same name is removed first.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lumora-projector-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs a program by its path (the projector itself), output kept in dir.
  ProgramRun runProgram(const fs::path& program, const std::string& args) {
    ProgramRun r;
    // Stdout and stderr go to files in dir and are read back afterwards; the status is -1 when the
    // program did not exit normally, for example when a signal ended it.
    std::string command = program.string() + " " + args + " >" + (dir / "out.txt").string() +
                          " 2>" + (dir / "err.txt").string();
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
  }

  // A failed build is only recorded with EXPECT, so the path is returned even when no file was
  // made there.
  fs::path makeProjector(const std::string& movie, const std::string& name = "projector") {
    fs::path out = dir / name;
    ProgramRun r = test::runLumora("--make-projector " + movie + " -o " + out.string(), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  fs::path dir;
};

std::vector<uint8_t> bytesOf(const fs::path& path) {
  std::string text = slurp(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The four bytes are read little-endian, p[0] lowest: bytes 0x56, 0x34, 0x12, 0xFA give
// 0xFA123456.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(ProjectorTrailerTest, EncodesMarkerThenLength) {
  uint8_t trailer[kProjectorTrailerBytes];
  // The expected bytes are the marker, as le32 reads it below, then the length 0x824A3E
  // little-endian with a zero top byte.
  encodeProjectorTrailer(0x824A3E, trailer);
  const uint8_t expected[] = {0x56, 0x34, 0x12, 0xFA, 0x3E, 0x4A, 0x82, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(trailer, trailer + 8), std::vector<uint8_t>(expected, expected + 8));
}

// The projector carries the player without its debug information (as the
// binutils' strip leaves it), then the movie, then the trailer.
TEST_F(ProjectorTest, CompressedMovieIsAppendedUncompressedBeforeTheTrailer) {
  fs::path projector = makeProjector(fixture("projector.qmv"));
  const fs::path stripped = dir / "stripped";
  // The strip tool must be on the PATH; its debug-stripped copy of the player is what the
  // projector is expected to begin with.
  ASSERT_EQ(std::system(("strip --strip-debug -o " + stripped.string() + " " + lumoraPath()).c_str()), 0);
  std::vector<uint8_t> player = bytesOf(stripped);
  // The copy must be smaller, or the byte comparison below could not show that the debug
  // information was left out.
  EXPECT_LT(player.size(), bytesOf(lumoraPath()).size());
  std::vector<uint8_t> made = bytesOf(projector);
  std::vector<uint8_t> source = bytesOf(fixture("projector.qmv"));
  // There must be room for the player, an 8-byte movie header and the 8-byte trailer.
  ASSERT_GT(made.size(), player.size() + 8 + 8);
  ASSERT_EQ(source[0], 'Q');
  // Byte 2 of the header marks compression, and bytes 4..7 hold the uncompressed length, which
  // both the trailer and the appended movie header must repeat.
  ASSERT_EQ(source[2], 'Z') << "the fixture must be compressed";
  const uint32_t uncompressed = le32(&source[4]);
  const uint8_t* trailer = &made[made.size() - 8];
  EXPECT_EQ(le32(trailer), 0xFA123456u);
  EXPECT_EQ(trailer[0], 0x56);
  EXPECT_EQ(trailer[3], 0xFA);
  EXPECT_EQ(le32(trailer + 4), uncompressed);
  // Player, uncompressed movie and trailer account for every byte, so nothing lies between them.
  EXPECT_EQ(made.size(), player.size() + uncompressed + 8);
  // The stripped executable comes first, the movie follows as "QMU".
  EXPECT_TRUE(std::equal(player.begin(), player.end(), made.begin()));
  const uint8_t* movie = &made[player.size()];
  EXPECT_EQ(std::string(movie, movie + 3), "QMU");
  EXPECT_EQ(le32(movie + 4), uncompressed);
  struct stat st {};
  ASSERT_EQ(::stat(projector.c_str(), &st), 0);
  // The projector must be executable, with mode 0755.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(ProjectorTest, ProjectorPlaysItsMovieLikeThePlayer) {
  fs::path projector = makeProjector(fixture("projector.qmv"));
  // Without a movie argument the projector plays its appended movie; three frames are traced.
  ProgramRun own = runProgram(projector, "--headless --trace --png " + (dir / "own").string());
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.out, "projector frame 1\nprojector frame 2\nprojector frame 3\n");
  ProgramRun plain = test::runLumora(
      "--headless --png " + (dir / "plain").string() + " " + fixture("projector.qmv"), dir);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Frames 0 and 2 must match, pixel for pixel, what the plain player renders from the same movie
  // file.
  for (const char* frame : {"frame-00000.png", "frame-00002.png"}) {
    Image a, b;
    ASSERT_TRUE(readPng(dir / "own" / frame, a)) << frame;
    ASSERT_TRUE(readPng(dir / "plain" / frame, b)) << frame;
    EXPECT_EQ(a.rgba, b.rgba) << frame;
  }
}

TEST_F(ProjectorTest, MovieArgumentWinsOverTheAppendedMovie) {
  fs::path projector = makeProjector(fixture("projector.qmv"));
  ProgramRun r = runProgram(projector, "--headless --trace " + fixture("other.qmv"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "other movie\n");
}

TEST_F(ProjectorTest, ProjectorOfAProjectorReplacesTheMovie) {
  fs::path first = makeProjector(fixture("projector.qmv"), "first");
  fs::path second = dir / "second";
  // The first projector builds the second itself, so the player it copies is one that already
  // carries a movie.
  ProgramRun made = runProgram(first, "--make-projector " + fixture("other.qmv") + " -o " + second.string());
  ASSERT_EQ(made.status, 0) << made.err;
  // The first one's player, without its movie, carries the new movie.
  const uint64_t player = fs::file_size(first) - le32(&bytesOf(fixture("projector.qmv"))[4]) - 8;
  EXPECT_EQ(fs::file_size(second), player + le32(&bytesOf(fixture("other.qmv"))[4]) + 8);
  ProgramRun r = runProgram(second, "--headless --trace");
  EXPECT_EQ(r.out, "other movie\n");
}

TEST_F(ProjectorTest, DamagedTrailerLeavesTheStageEmpty) {
  // The marker is there but the length reaches before the file's start.
  std::vector<uint8_t> bytes = bytesOf(lumoraPath());
  // The marker bytes are those of the encoding test; only the length differs.
  const uint8_t trailer[] = {0x56, 0x34, 0x12, 0xFA, 0xFF, 0xFF, 0xFF, 0x7F};
  bytes.insert(bytes.end(), trailer, trailer + 8);
  fs::path damaged = dir / "damaged";
  std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The executable bits must be set before the file can be run as a program.
  fs::permissions(damaged, fs::perms::owner_all);
  ProgramRun r = runProgram(damaged, "--headless --trace --png " + (dir / "frames").string());
  // A damaged trailer is not a failed exit: status 0, nothing traced, a message naming the damage
  // on stderr, and no frame written.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame-00000.png"));
  // Without any trailer the plain player has nothing to play.
  EXPECT_EQ(test::runLumora("--headless", dir).status, 1);
}

TEST_F(ProjectorTest, MakeProjectorFailures) {
  // Leaving out -o is a usage error with status 1; a missing or unreadable movie gives status 2
  // and no output file.
  EXPECT_EQ(test::runLumora("--make-projector " + fixture("projector.qmv"), dir).status, 1);
  EXPECT_EQ(test::runLumora("--make-projector " + (dir / "missing.qmv").string() + " -o " +
                                (dir / "out").string(), dir).status, 2);
  std::ofstream(dir / "junk.qmv") << "not a movie at all";
  EXPECT_EQ(test::runLumora("--make-projector " + (dir / "junk.qmv").string() + " -o " +
                                (dir / "out").string(), dir).status, 2);
  EXPECT_FALSE(fs::exists(dir / "out"));
  // A target that cannot be written leaves nothing behind.
  ProgramRun r = test::runLumora("--make-projector " + fixture("projector.qmv") + " -o " +
                                     (dir / "no" / "such" / "dir").string(), dir);
  // An output path in folders that do not exist fails with status 2 and a "cannot write" message.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

TEST_F(ProjectorTest, QuitHostCommandWithoutArgumentEndsTheRun) {
  // Ten frames are asked for, but the movie's quit command ends the run after two traced frames,
  // still with status 0.
  ProgramRun r = test::runLumora("--headless --trace --frames 10 " + fixture("quit.qmv"), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "frame 1\nframe 2\n");
}

TEST(HostCommandTest, BooleanArguments) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"true", true},  {"TRUE", true},  {"Yes", true},  {"1", true},   {" 2 ", true},
               {"-0.5", true},  {"false", false}, {"no", false},  {"0", false},  {"", false},
               {"1x", false},   {"truth", false}, {"0.0", false}, {"NaN", false}};
  // The cases show that words are read case-insensitively, numbers are parsed with surrounding
  // spaces allowed, and any nonzero number is true; "0.0", "NaN", "1x", "truth" and the empty
  // string are false.
  for (const Case& c : cases) EXPECT_EQ(hostCommandBoolean(c.text), c.value) << c.text;
}

TEST(HostCommandTest, ExecNames) {
  // Accepted names use only letters, digits, underscores and dots. Refused are the empty name, "."
  // and "..", path separators, spaces and tabs, shell characters, non-ASCII bytes and the hyphen.
  for (const char* ok : {"prog", "Prog_1.ok", "a.b.c", "_", "run.sh"}) {
    EXPECT_TRUE(isExecProgramName(ok)) << ok;
  }
  for (const char* bad : {"", "sub/prog", "../x", "..", ".", "a b", " prog", "prog ", "a\\b",
                          "a;b", "a$b", "a\tb", "caf\xc3\xa9", "a-b"}) {
    EXPECT_FALSE(isExecProgramName(bad)) << bad;
  }
}

// Each call appends one tag, so the order and arguments of the dispatched commands can be checked
// as one string.
struct RecordingTarget : HostCommandTarget {
  std::string log;
  void quitCommand() override { log += "quit;"; }
  void setFullScreen(bool on) override { log += on ? "full on;" : "full off;"; }
  void allowScale(bool on) override { log += on ? "scale on;" : "scale off;"; }
  void showMenu(bool on) override { log += on ? "menu on;" : "menu off;"; }
  void trapAllKeys(bool on) override { log += on ? "trap on;" : "trap off;"; }
};

TEST(HostCommandTest, CommandWordsAreCaseInsensitive) {
  RecordingTarget t;
  // Command words match whatever their case, and arguments follow the boolean rule above. Quit
  // takes a null argument. Unknown words, including "quit2", return false and call nothing, as the
  // final log shows.
  EXPECT_TRUE(runHostCommand(t, "FullScreen", "TRUE"));
  EXPECT_TRUE(runHostCommand(t, "allowscale", "false"));
  EXPECT_TRUE(runHostCommand(t, "SHOWMENU", "1"));
  EXPECT_TRUE(runHostCommand(t, "trapallkeys", "yes"));
  EXPECT_TRUE(runHostCommand(t, "Quit", nullptr));
  EXPECT_FALSE(runHostCommand(t, "format", "c:"));
  EXPECT_FALSE(runHostCommand(t, "quit2", ""));
  EXPECT_EQ(t.log, "full on;scale off;menu on;trap on;quit;");
}

TEST_F(ProjectorTest, ExecStartsOnlyPlainNamesFromTheQxcommandFolder) {
  fs::path projector = makeProjector(fixture("exec.qmv"));
  fs::path folder = dir / "qxcommand";
  fs::create_directories(folder / "sub");
  // Every program leaves a file named after itself in its working folder.
  auto program = [](const fs::path& path) {
    std::ofstream(path) << "#!/bin/sh\ntouch \"ran-$(basename \"$0\")\"\n";
    fs::permissions(path, fs::perms::owner_all);
  };
  // Only ran-Prog_1.ok is expected; the other programs sit in a subfolder, outside qxcommand,
  // under a name with a space, or under the name "prog".
  program(folder / "Prog_1.ok");
  program(folder / "sub" / "prog");
  program(dir / "escape");
  program(folder / "two words");
  program(folder / "prog");
  ProgramRun r = runProgram(projector, "--headless --frames 3");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path ran = folder / "ran-Prog_1.ok";
  // Polling waits up to 100 times 50 ms, since the started program may finish only after the
  // projector has exited.
  for (int i = 0; i < 100 && !fs::exists(ran); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(ran)) << "the plain name did not run within 5 s";
  // The extra wait gives any other program that was started time to leave its file before the
  // scan.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<std::string> extra;
  for (const fs::path& base : {dir, folder, folder / "sub"}) {
    for (const auto& entry : fs::directory_iterator(base)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("ran-", 0) == 0 && entry.path() != ran) extra.push_back(entry.path().string());
    }
  }
  // The message, extra.front() included, is built only when the expectation fails, which happens
  // only when extra is non-empty.
  EXPECT_TRUE(extra.empty()) << "refused names ran: " << extra.front();
}

}  // namespace
}  // namespace lumora
