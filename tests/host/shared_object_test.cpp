// Local shared objects as a user sees them: the headless player with its
// data folder in a temporary XDG_DATA_HOME, judged by the trace and by the
// bytes of the files it leaves; the storage question over HTTP with each
// --panel-answer; and the settings store on a fresh and a used profile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/shared_objects.h"
#include "bindings/stored_settings.h"
#include "host/local_storage_files.h"
#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/script_runtime.h"
#include "tests/host/lumora_program.h"
#include "tests/net/local_http_server.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

class SharedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumora-so-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    for (const auto& entry : fs::directory_iterator(fs::path(LUMORA_BINARY_DIR) / "fixtures" / "storage"))
      fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }

  test::ProgramRun run(const std::string& args) {
    return test::runLumora("--headless --trace " + args, dir, "XDG_DATA_HOME=" + (dir / "data").string() + " ");
  }
  // The file of that name anywhere under the data folder, or "".
  fs::path stored(const std::string& name) {
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data"))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }
  fs::path dir;
};

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST_F(SharedObjectTest, DataSurvivesBetweenRuns) {
  const std::string movie = (dir / "shared_local.qmv").string();
  test::ProgramRun first = run("--frames 2 " + movie);
  ASSERT_EQ(first.status, 0) << first.err;
  // Same object twice, null for a name with a space, nothing stored yet,
  // getSize 0, flush of nothing true, flush of the number true, the
  // shared members not there yet.
  EXPECT_EQ(first.out, "true\nnull\nundefined\n0\ntrue\ntrue\ntrue\nundefined\n");
  // The untouched object was never written; the numbers file holds the
  // number and not the function.
  EXPECT_TRUE(stored("untouched.sol").empty());
  const fs::path numbers = stored("numbers.sol");
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.parent_path().filename(), "shared_local.qmv") << numbers;
  EXPECT_EQ(*numbers.lexically_relative(dir / "data" / "lumora").begin(), "#localhost") << numbers;
  EXPECT_EQ(hex(test::slurp(numbers)),
            "00 bf 00 00 00 24 54 43 53 4f 00 04 00 00 00 00 00 07 6e 75 6d 62 65 72 73 00 00 00 00 "
            "00 01 6e 00 3f f0 00 00 00 00 00 00 00");
  // The two members naming one object: written once, then referred to.
  EXPECT_EQ(hex(test::slurp(stored("shared.sol"))),
            "00 bf 00 00 00 25 54 43 53 4f 00 04 00 00 00 00 00 06 73 68 61 72 65 64 00 00 00 00 "
            "00 01 61 03 00 00 09 00 00 01 62 07 00 00 00");

  test::ProgramRun second = run("--frames 2 " + movie);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "true\nnull\n1\n42\ntrue\ntrue\ntrue\nobject\n");
}

TEST_F(SharedObjectTest, AnUnloadedMovieHasWrittenWhatItChanged) {
  // Before the unload nothing is on disk; after it the child's change is,
  // while the player still runs.
  test::ProgramRun run1 = run("--frames 9 " + (dir / "shared_unload.qmv").string());
  ASSERT_EQ(run1.status, 0) << run1.err;
  EXPECT_EQ(run1.out, "false\ntrue\n");
  EXPECT_FALSE(stored("kept.sol").empty());
}

struct PanelCase {
  const char* answer;
  std::string trace;
  bool written;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.answer; }

class StorageQuestion : public SharedObjectTest, public ::testing::WithParamInterface<PanelCase> {};

// 160 KB over the 100 KB a domain may use unasked.
TEST_P(StorageQuestion, ThePanelAnswerDecidesThePendingFlush) {
  const PanelCase& c = GetParam();
  test::LocalHttpServer server(dir.string());
  ASSERT_GT(server.port(), 0);
  test::ProgramRun r = run("--frames 4 --panel-answer " + std::string(c.answer) + " " + server.url("/shared_big.qmv"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.trace);
  const fs::path file = stored("big.sol");
  EXPECT_EQ(!file.empty(), c.written);
  if (c.written) {
    EXPECT_EQ(file.parent_path().parent_path().filename(), "127.0.0.1") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, StorageQuestion,
                         ::testing::Values(PanelCase{"allow", "pending\nSharedObject.Flush.Success\n", true},
                                           PanelCase{"deny", "pending\nSharedObject.Flush.Failed\n", false},
                                           PanelCase{"never", "false\n", false}));

// The store on its own, over a runtime of the language alone.
struct Store {
  explicit Store(const fs::path& folder) : files(folder) {
    registerLibraryClasses(rt);
    makeGlobalObject(rt);
    rt.setCode(CodeVersion::of(7, true));
    objects.setRuntime(&rt);
    objects.setStorage(&files);
  }
  ~Store() { objects.flushAll(rt); }
  ScriptRuntime rt;
  LocalStorageFiles files;
  SharedObjects objects;
  StoredSettings settings{rt, objects};
};

TEST_F(SharedObjectTest, AFreshProfileHasTheDefaults) {
  Store store(dir / "data" / "lumora");
  for (const char* domain : {"example.com", "127.0.0.1", "a.b.example.org"}) {
    EXPECT_EQ(store.settings.getSetting(domain, "klimit"), SettingValue(100.0)) << domain;
    EXPECT_EQ(store.settings.getSetting(domain, "allow"), SettingValue(false)) << domain;
    EXPECT_EQ(store.settings.getSetting(domain, "always"), SettingValue(false)) << domain;
  }
  EXPECT_EQ(store.settings.getSetting("", "defaultklimit"), SettingValue(100.0));
  EXPECT_EQ(store.settings.getSetting("", "gain"), SettingValue(50.0));
  EXPECT_EQ(store.settings.getSetting("", "defaultmicrophone"), SettingValue(std::string()));
  // A name that is no host gets no settings object, so no path.
  EXPECT_EQ(store.settings.getSetting("../../escape", "klimit"), SettingValue());
  EXPECT_FALSE(fs::exists(dir / "escape"));
}

TEST_F(SharedObjectTest, AnAllowNotRememberedLastsOneRun) {
  const fs::path folder = dir / "data" / "lumora";
  {
    Store store(folder);
    store.settings.setSetting("kept.example", "allow", true, true);
    store.settings.setSetting("kept.example", "always", true, true);
    store.settings.setSetting("once.example", "allow", true, true);
    store.settings.setSetting("once.example", "klimit", 500.0, true);
    EXPECT_EQ(store.settings.getSetting("once.example", "allow"), SettingValue(true));
  }
  Store next(folder);
  EXPECT_EQ(next.settings.getSetting("kept.example", "allow"), SettingValue(true));
  EXPECT_EQ(next.settings.getSetting("once.example", "allow"), SettingValue(false));
  EXPECT_EQ(next.settings.getSetting("once.example", "klimit"), SettingValue(500.0));
  // Both domains are listed in the global object.
  const std::string global = test::slurp(folder / "#lumora/support/lumoraplayer/sys/settings.sol");
  EXPECT_NE(global.find("kept.example"), std::string::npos);
  EXPECT_NE(global.find("once.example"), std::string::npos);
}

TEST_F(SharedObjectTest, TheDataFolderKeepsEveryPathInside) {
  const fs::path base = dir / "data" / "lumora";
  LocalStorageFiles files(base);
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_TRUE(files.writeFile("a.example/x/so.sol", bytes));
  EXPECT_EQ(test::slurp(base / "a.example/x/so.sol"), std::string("\1\2\3"));
  EXPECT_FALSE(fs::exists(base / "a.example/x/so.solxx"));
  EXPECT_EQ(files.folderUsage("a.example", ""), 3);
  EXPECT_EQ(files.folderUsage("a.example", "a.example/x/so.sol"), 0);
  for (const char* outside : {"../outside.sol", "a/../../outside.sol", "/tmp/outside.sol", ""})
    EXPECT_FALSE(files.writeFile(outside, bytes)) << outside;
  EXPECT_FALSE(fs::exists(dir / "data" / "outside.sol"));
  // A folder that is a link out of the data folder is not followed.
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(dir / "elsewhere", base / "linked");
  EXPECT_FALSE(files.writeFile("linked/so.sol", bytes));
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "so.sol"));
  EXPECT_TRUE(files.deleteFolder("a.example"));
  EXPECT_FALSE(fs::exists(base / "a.example/x/so.sol"));
}

}  // namespace
}  // namespace lumora
