// The player in a real GTK window under a private Xvfb server: the stage
// shows the same pixels as a headless run, the pointer and the keyboard
// reach the movie, full screen comes and goes, and host commands act.
// These tests need Xvfb, xdotool and ImageMagick's import; when the server
// cannot start they fail and say why.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/lumora_program.h"
#include "tests/net/local_http_server.h"

extern "C" char** environ;

namespace lumora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Image;
using test::readPng;
using test::slurp;

std::string fixture(const std::string& name) {
  return std::string(LUMORA_BINARY_DIR) + "/fixtures/host/" + name;
}

// Polls `done` every 50 ms until it holds or `limit` passes.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// A child process started from an argument vector, stopped when dropped.
struct Child {
  pid_t pid = -1;
  ~Child() { stop(); }
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const fs::path& out, int keepFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.push_back(*e);
    for (const std::string& e : env) envText.push_back(e);
    std::vector<char*> envp;
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_addopen(&actions, 2, (out.string() + ".err").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid = -1;
    return rc == 0;
  }
  // The exit status once it ended by itself within `limit`, else -1.
  int waitExit(std::chrono::milliseconds limit) {
    int status = 0;
    bool ended = waitFor([&] { return pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 3000ms)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    pid = -1;
  }
};

// Runs a command to completion (bounded by `timeout`); its stdout.
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Test processes start their servers side by side and may race for the
    // same display: a server that lost the race is replaced by another.
    for (int attempt = 0; attempt < 4 && display.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 + ::getpid() % 400));
      startServer();
    }
  }
  // Xvfb picks a free display and writes its number to the pipe.
  static void startServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    delete server;
    server = new Child;
    const std::string fd = std::to_string(fds[1]);
    if (!server->start({"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                       {}, "")) {
      ::close(fds[0]);
      ::close(fds[1]);
      return;
    }
    ::close(fds[1]);
    std::string number;
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const bool told = waitFor([&] {
      char c;
      while (::read(fds[0], &c, 1) == 1) {
        if (c == '\n') return true;
        number += c;
      }
      return false;
    }, 10000ms);
    ::close(fds[0]);
    // A server that ended after naming its display lost it to another.
    std::this_thread::sleep_for(200ms);
    int status = 0;
    if (::waitpid(server->pid, &status, WNOHANG) == server->pid) {
      server->pid = -1;
      return;
    }
    if (!told || number.empty()) return;
    display = ":" + number;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(display.empty()) << "Xvfb could not be started (is the xvfb package installed?)";
    dir = fs::temp_directory_path() /
          ("lumora-window-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    player.stop();
    fs::remove_all(dir);
  }

  std::string x(const std::string& command) {
    return capture("DISPLAY=" + display + " timeout 10 " + command + " 2>/dev/null");
  }

  // Starts lumora on a movie and waits for its window. Sound goes to
  // SDL's disk driver, so a test can hear what the movie played.
  void open(const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(LUMORA_BINARY_DIR) + "/lumora"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(player.start(argv,
                             {"DISPLAY=" + display, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                              "XDG_DATA_HOME=" + (dir / "data").string(),
                              "XDG_CONFIG_HOME=" + (dir / "config").string(),
                              "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile().string()},
                             dir / "out.txt"));
    ASSERT_TRUE(waitFor([&] {
      window = x("xdotool search --onlyvisible --pid " + std::to_string(player.pid));
      window = window.substr(0, window.find('\n'));
      return !window.empty();
    }, 15000ms)) << "no window appeared; stderr: " << slurp(dir / "out.txt.err");
  }

  // Keys go, through the XTEST extension, to the window given the focus.
  void key(const std::string& keys) { x("xdotool windowfocus --sync " + window + " key " + keys); }

  bool geometry(int& w, int& h) {
    std::string g = x("xdotool getwindowgeometry --shell " + window);
    size_t wp = g.find("WIDTH="), hp = g.find("HEIGHT=");
    if (wp == std::string::npos || hp == std::string::npos) return false;
    w = std::atoi(g.c_str() + wp + 6);
    h = std::atoi(g.c_str() + hp + 7);
    return true;
  }

  bool screenshot(Image& image) {
    fs::path shot = dir / "shot.png";
    fs::remove(shot);
    x("import -window " + window + " png:" + shot.string());
    return readPng(shot, image);
  }

  std::string traced() { return slurp(dir / "out.txt"); }
  std::string errors() { return slurp(dir / "out.txt.err"); }

  // The player's visible windows, one id a line.
  std::string windows() { return x("xdotool search --onlyvisible --pid " + std::to_string(player.pid)); }
  // A visible window of the player other than its main one (a dialog), or
  // "" once `limit` has passed without one.
  // With a `title`, only a window whose title holds it counts.
  std::string waitForDialog(const std::string& title = "", std::chrono::milliseconds limit = 10000ms) {
    std::string dialog;
    waitFor([&] {
      const std::string list = windows();
      for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        const std::string id = list.substr(at, end - at);
        at = end + 1;
        if (id.empty() || id == window) continue;
        if (!title.empty() && x("xdotool getwindowname " + id).find(title) == std::string::npos) continue;
        dialog = id;
      }
      return !dialog.empty();
    }, limit);
    return dialog;
  }
  // File > Open with a location typed into its field.
  void openLocation(const std::string& location) {
    key("ctrl+o");
    const std::string dialog = waitForDialog("Open");
    ASSERT_FALSE(dialog.empty()) << "no Open dialog";
    x("xdotool windowfocus --sync " + dialog + " type --delay 5 '" + location + "'");
    x("xdotool windowfocus --sync " + dialog + " key Return");
  }
  // A pixel of a 100 x 100 stage's middle row, `fromMiddle` pixels right
  // of its middle: the stage is the client area's height and sits centred
  // below a wider menu bar.
  uint32_t stagePixel(int fromMiddle) {
    Image shot;
    if (!screenshot(shot)) return 0;
    return shot.at(shot.width / 2 + fromMiddle, shot.height - 50) >> 8;
  }
  bool screenshotOf(const std::string& id, Image& image) {
    fs::path shot = dir / "dialog.png";
    fs::remove(shot);
    x("import -window " + id + " png:" + shot.string());
    return readPng(shot, image);
  }

  fs::path audioFile() const { return dir / "audio.raw"; }
  // Whether the device has played anything but silence.
  bool heardSound() {
    const std::string bytes = slurp(audioFile());
    return bytes.find_first_not_of('\0') != std::string::npos;
  }

  bool traceShows(const std::string& text) {
    return waitFor([&] { return traced().find(text) != std::string::npos; }, 5000ms);
  }

  static inline Child* server = nullptr;
  static inline std::string display;
  fs::path dir;
  Child player;
  std::string window;
};

// The stage sits at the bottom of the window, below the menu bar.
bool stageMatches(const Image& shot, const Image& frame, std::string& why) {
  if (shot.width != frame.width || shot.height < frame.height) {
    why = "window " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
          ", stage " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
    return false;
  }
  const int top = shot.height - frame.height;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if ((shot.at(x, y + top) >> 8) != (frame.at(x, y) >> 8)) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d is %06X, headless %06X", x, y,
                      shot.at(x, y + top) >> 8, frame.at(x, y) >> 8);
        why = text;
        return false;
      }
    }
  }
  return true;
}

TEST_F(WindowTest, StageShowsTheHeadlessPixels) {
  ASSERT_EQ(test::runLumora("--headless --png " + (dir / "png").string() + " " + fixture("window.qmv"), dir)
                .status,
            0);
  Image frame;
  ASSERT_TRUE(readPng(dir / "png" / "frame-00000.png", frame));
  open({fixture("window.qmv")});
  std::string why;
  Image shot;
  EXPECT_TRUE(waitFor([&] { return screenshot(shot) && stageMatches(shot, frame, why); }, 10000ms))
      << why;
}

TEST_F(WindowTest, ClicksAndKeysReachTheMovie) {
  open({"--trace", fixture("window.qmv")});
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 320; }, 5000ms)) << w << "x" << h;
  const int top = h - 200;
  x("xdotool mousemove --window " + window + " 40 " + std::to_string(top + 40));
  x("xdotool mousedown 1");
  EXPECT_TRUE(traceShows("pressed\n")) << traced();
  x("xdotool mouseup 1");
  EXPECT_TRUE(traceShows("released\n")) << traced();
  key("Return");
  EXPECT_TRUE(traceShows("key enter\n")) << traced();
  EXPECT_TRUE(traceShows("key down\n")) << traced();
}

TEST_F(WindowTest, ButtonSoundPlaysThroughTheAudioDevice) {
  open({"--trace", fixture("window.qmv")});
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 320; }, 5000ms)) << w << "x" << h;
  const int top = h - 200;
  // Nothing sounds before the press.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(heardSound());
  x("xdotool mousemove --window " + window + " 40 " + std::to_string(top + 40));
  x("xdotool mousedown 1");
  ASSERT_TRUE(traceShows("pressed\n")) << traced();
  x("xdotool mouseup 1");
  EXPECT_TRUE(waitFor([&] { return heardSound(); }, 5000ms)) << slurp(dir / "out.txt.err");
}

// The input objects in the window: a no-scale stage announces the new
// client size when the window is resized, Key.isDown reads the window's
// own key table during the key-down, and the wheel reaches Mouse.
TEST_F(WindowTest, ListenersHearResizesKeysAndTheWheel) {
  open({"--trace", std::string(LUMORA_BINARY_DIR) + "/fixtures/input/window_listeners.qmv"});
  ASSERT_TRUE(traceShows("ready\n")) << traced();
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 320; }, 5000ms)) << w << "x" << h;
  x("xdotool windowsize --sync " + window + " 400 " + std::to_string(h + 50));
  EXPECT_TRUE(traceShows("resize 400x250\n")) << traced();
  x("xdotool windowfocus --sync " + window + " keydown a");
  EXPECT_TRUE(traceShows("key 65 true\n")) << traced();
  x("xdotool keyup a");
  x("xdotool mousemove --window " + window + " 20 " + std::to_string(h - 20) + " click 4");
  EXPECT_TRUE(traceShows("wheel 3\n")) << traced();
}

TEST_F(WindowTest, TypingReachesAnInputField) {
  open({"--trace", std::string(LUMORA_BINARY_DIR) + "/fixtures/text/input_form.qmv"});
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 240; }, 5000ms)) << w << "x" << h;
  const int top = h - 160;
  // The name field covers stage pixels 10..229 x 10..34 and takes upper case
  // only: typed lower case comes out upper.
  x("xdotool mousemove --window " + window + " 40 " + std::to_string(top + 20) + " click 1");
  key("a b c");
  EXPECT_TRUE(traceShows("name=ABC secret=undefined\n")) << traced();
}

TEST_F(WindowTest, FullScreenTwiceRestoresTheWindow) {
  open({fixture("window.qmv")});
  int w0 = 0, h0 = 0, w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w0, h0) && w0 == 320; }, 5000ms));
  key("ctrl+f");
  EXPECT_TRUE(waitFor([&] { return geometry(w, h) && w == 1024 && h == 768; }, 5000ms))
      << w << "x" << h;
  key("ctrl+f");
  EXPECT_TRUE(waitFor([&] { return geometry(w, h) && w == w0 && h == h0; }, 5000ms))
      << w << "x" << h << " instead of " << w0 << "x" << h0;
  // Escape leaves full screen too.
  key("ctrl+f");
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 1024; }, 5000ms));
  key("Escape");
  EXPECT_TRUE(waitFor([&] { return geometry(w, h) && w == w0 && h == h0; }, 5000ms));
}

TEST_F(WindowTest, HostCommandFullScreenAndQuitFromTheMenu) {
  open({"--trace", fixture("fullscreen.qmv")});
  int w = 0, h = 0;
  EXPECT_TRUE(traceShows("asked\n"));
  EXPECT_TRUE(waitFor([&] { return geometry(w, h) && w == 1024 && h == 768; }, 5000ms))
      << w << "x" << h;
  key("ctrl+q");
  EXPECT_EQ(player.waitExit(5000ms), 0);
}

// Closing the window sends the request System.shutdownURL names, as the
// end of a headless run does; the movie reads that URL from the text file
// beside it.
TEST_F(WindowTest, ClosingSendsTheShutdownRequest) {
  fs::copy_file(fs::path(LUMORA_BINARY_DIR) / "fixtures" / "net" / "shutdown.qmv", dir / "shutdown.qmv");
  test::LocalHttpServer web(dir.string());
  ASSERT_GT(web.port(), 0);
  std::ofstream(dir / "shutdown.txt") << "url=" << web.url("/record/bye");
  open({"--trace", (dir / "shutdown.qmv").string()});
  EXPECT_TRUE(traceShows("shutdown url set\n"));
  key("ctrl+q");
  EXPECT_EQ(player.waitExit(5000ms), 0);
  EXPECT_EQ(slurp(dir / "seen-bye"), "GET HTTP/1.0");
}

TEST_F(WindowTest, AllowScaleFalseKeepsPixelSizeAndShowMenuHidesTheBar) {
  open({"--trace", fixture("scale_menu.qmv")});
  EXPECT_TRUE(traceShows("scale off\n"));
  // The window shrinks to its new natural size once the menu bar has gone,
  // which may come after our resize: resize until it holds.
  auto resized = [&] {
    int w = 0, h = 0;
    if (geometry(w, h) && w == 300 && h == 240) return true;
    x("xdotool windowsize --sync " + window + " 300 240");
    return false;
  };
  // The 100 x 80 stage keeps its size, centred in the whole window: its red
  // corner covers window pixels 100..119 x 80..99. Scaled, or below a menu
  // bar, it would sit elsewhere.
  Image shot;
  EXPECT_TRUE(waitFor([&] {
    return resized() && screenshot(shot) && shot.width == 300 && shot.height == 240 &&
           (shot.at(110, 90) >> 8) == 0xFF0000u && (shot.at(50, 50) >> 8) != 0xFF0000u &&
           (shot.at(125, 105) >> 8) == 0x2060A0u;
  }, 8000ms)) << shot.width << "x" << shot.height << std::hex << " at 110,90: " << (shot.at(110, 90) >> 8)
              << " at 50,50: " << (shot.at(50, 50) >> 8) << " at 125,105: " << (shot.at(125, 105) >> 8);
}

TEST_F(WindowTest, SlowScriptAsksInADialog) {
  open({"--trace", "--script-timeout-ms", "300",
        std::string(LUMORA_BINARY_DIR) + "/fixtures/script/endless_loop.qmv"});
  auto count = [](const std::string& list) { return std::count(list.begin(), list.end(), '\n'); };
  const std::string dialog = waitForDialog();
  ASSERT_FALSE(dialog.empty()) << "no question appeared";
  EXPECT_NE(x("xdotool getwindowname " + dialog).find("Quorvane Lumora Player 7"), std::string::npos);
  // Yes (the default) stops the script; the player plays on.
  x("xdotool windowfocus --sync " + dialog + " key Return");
  EXPECT_TRUE(waitFor([&] { return count(windows()) == 1; }, 5000ms));
  EXPECT_EQ(player.waitExit(500ms), -1);
  EXPECT_EQ(traced(), "before the loop\n");
}

TEST_F(WindowTest, AppendedMovieAndDamagedTrailer) {
  fs::path projector = dir / "projector";
  ASSERT_EQ(test::runLumora("--make-projector " + fixture("window.qmv") + " -o " + projector.string(), dir)
                .status,
            0);
  std::vector<std::string> env{"DISPLAY=" + display, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                               "XDG_DATA_HOME=" + (dir / "data").string(),
                               "XDG_CONFIG_HOME=" + (dir / "config").string()};
  ASSERT_TRUE(player.start({projector.string(), "--trace"}, env, dir / "out.txt"));
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] {
    window = x("xdotool search --onlyvisible --pid " + std::to_string(player.pid));
    window = window.substr(0, window.find('\n'));
    return !window.empty() && geometry(w, h) && w == 320;
  }, 15000ms)) << w << "x" << h;
  player.stop();
  // A projector registers no file types.
  EXPECT_FALSE(fs::exists(dir / "data" / "applications" / "lumora.desktop"));

  // The marker with a length past the start of the file: an empty window.
  std::string bytes = slurp(std::string(LUMORA_BINARY_DIR) + "/lumora");
  bytes += std::string("\x56\x34\x12\xFA\xFF\xFF\xFF\x7F", 8);
  fs::path damaged = dir / "damaged";
  {
    std::FILE* f = std::fopen(damaged.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::permissions(damaged, fs::perms::owner_all);
  ASSERT_TRUE(player.start({damaged.string()}, env, dir / "out.txt"));
  ASSERT_TRUE(waitFor([&] {
    window = x("xdotool search --onlyvisible --pid " + std::to_string(player.pid));
    window = window.substr(0, window.find('\n'));
    return !window.empty();
  }, 15000ms)) << slurp(dir / "out.txt.err");
  // The empty stage is white once the window has drawn.
  Image shot;
  EXPECT_TRUE(waitFor([&] {
    return screenshot(shot) && (shot.at(shot.width / 2, shot.height - 10) >> 8) == 0xFFFFFFu;
  }, 10000ms));
}

// The audio library must not take the stop signals for itself: once a
// sound has played, each still ends the player as Quit does.
TEST_F(WindowTest, StopSignalsEndThePlayerAfterASoundPlayed) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    open({fixture("window.qmv")});
    int w = 0, h = 0;
    ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 320; }, 5000ms)) << w << "x" << h;
    x("xdotool mousemove --window " + window + " 40 " + std::to_string(h - 200 + 40) + " click 1");
    ASSERT_TRUE(waitFor([&] { return heardSound(); }, 5000ms)) << errors();
    ::kill(player.pid, signal);
    EXPECT_EQ(player.waitExit(5000ms), 0);
    player.stop();
  }
}

// A movie that cannot play: a message names it and says why, with the
// words a headless run prints, and the movie playing stays.
TEST_F(WindowTest, AMovieThatCannotPlayShowsWhyAndThePreviousOneStays) {
  ASSERT_EQ(test::runLumora("--headless --png " + (dir / "png").string() + " " + fixture("window.qmv"), dir)
                .status,
            0);
  Image frame;
  ASSERT_TRUE(readPng(dir / "png" / "frame-00000.png", frame));
  std::ofstream(dir / "empty.qmv").flush();
  fs::create_directories(dir / "folder.qmv");
  const struct {
    std::string location;
    const char* reason;
  } cases[] = {
      {(dir / "empty.qmv").string(), "movie ends before its header"},
      {(dir / "folder.qmv").string(), "not a movie file"},
      {(dir / "missing.qmv").string(), "movie not found"},
  };
  open({fixture("window.qmv")});
  std::string why;
  Image shot;
  ASSERT_TRUE(waitFor([&] { return screenshot(shot) && stageMatches(shot, frame, why); }, 10000ms)) << why;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    openLocation(c.location);
    const std::string dialog = waitForDialog("Quorvane Lumora Player 7");
    ASSERT_FALSE(dialog.empty()) << "no message; stderr: " << errors();
    EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
    Image message;
    ASSERT_TRUE(screenshotOf(dialog, message));
    EXPECT_GT(message.width, 100);
    x("xdotool windowfocus --sync " + dialog + " key Return");
    EXPECT_TRUE(waitFor([&] { return windows().find(dialog) == std::string::npos; }, 5000ms));
    EXPECT_EQ(player.waitExit(300ms), -1) << "the player ended";
    EXPECT_TRUE(waitFor([&] { return screenshot(shot) && stageMatches(shot, frame, why); }, 5000ms)) << why;
    EXPECT_EQ(x("xdotool getwindowname " + window).find("window.qmv"), 0u);
  }
}

// Named on the command line, the movie that cannot play ends the program
// with the status a headless run gives, once its message is closed.
TEST_F(WindowTest, ACommandLineMovieThatCannotPlayEndsWithStatusTwo) {
  open({dir.string()});
  const std::string dialog = waitForDialog("Quorvane Lumora Player 7");
  ASSERT_FALSE(dialog.empty()) << errors();
  x("xdotool windowfocus --sync " + dialog + " key Return");
  EXPECT_EQ(player.waitExit(5000ms), 2);
  EXPECT_NE(errors().find("not a movie file"), std::string::npos) << errors();
  // Playing registers nothing with the desktop; --register does.
  EXPECT_FALSE(fs::exists(dir / "data" / "applications" / "lumora.desktop"));
}

// The key file keeps the movies opened and the window's size, and the next
// window starts at that size.
TEST_F(WindowTest, TheWindowRemembersItsMoviesAndItsSize) {
  open({fixture("window.qmv")});
  int w = 0, h = 0;
  ASSERT_TRUE(waitFor([&] { return geometry(w, h) && w == 320; }, 5000ms)) << w << "x" << h;
  key("ctrl+q");
  ASSERT_EQ(player.waitExit(5000ms), 0);
  const std::string remembered = slurp(dir / "config" / "lumora" / "lumora.conf");
  EXPECT_NE(remembered.find("recent=" + fixture("window.qmv") + ";"), std::string::npos) << remembered;
  EXPECT_NE(remembered.find("width=320\n"), std::string::npos) << remembered;
  open({});
  int w2 = 0, h2 = 0;
  EXPECT_TRUE(waitFor([&] { return geometry(w2, h2) && w2 == w && h2 == h; }, 5000ms))
      << w2 << "x" << h2 << " instead of " << w << "x" << h;
}

TEST_F(WindowTest, MoviesOpenFromUrls) {
  fs::create_directories(dir / "site");
  for (const char* name : {"window.qmv", "rewind.qmv"}) fs::copy_file(fixture(name), dir / "site" / name);
  test::LocalHttpServer server((dir / "site").string());
  ASSERT_GT(server.port(), 0);
  open({server.url("/window.qmv")});
  EXPECT_TRUE(waitFor([&] { return x("xdotool getwindowname " + window).find("window.qmv") == 0; }, 10000ms))
      << x("xdotool getwindowname " + window) << errors();
  // Open Location takes a URL as well.
  openLocation(server.url("/rewind.qmv"));
  EXPECT_TRUE(waitFor([&] { return x("xdotool getwindowname " + window).find("rewind.qmv") == 0; }, 10000ms))
      << x("xdotool getwindowname " + window) << errors();
  EXPECT_TRUE(waitFor([&] { return stagePixel(25) == 0x0000FFu; }, 10000ms));
  // A missing one says so and keeps the movie.
  openLocation(server.url("/none.qmv"));
  const std::string dialog = waitForDialog("Quorvane Lumora Player 7");
  ASSERT_FALSE(dialog.empty()) << errors();
  EXPECT_NE(errors().find("movie not found: " + server.url("/none.qmv") + " (the server answered HTTP status 404)"),
            std::string::npos)
      << errors();
  x("xdotool windowfocus --sync " + dialog + " key Return");
  EXPECT_EQ(stagePixel(25), 0x0000FFu);
}

// A stopped movie moved by the Control menu's keys shows the frame it
// moved to at once, without what the other frame showed (the movie has no
// background tag).
TEST_F(WindowTest, RewindForwardAndBackRedrawWhileStopped) {
  open({fixture("rewind.qmv")});
  auto squares = [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%06X %06X", stagePixel(-25), stagePixel(25));
    return std::string(text);
  };
  const std::string frame0 = "FF0000 FFFFFF", frame1 = "FFFFFF 0000FF";
  ASSERT_TRUE(waitFor([&] { return squares() == frame1; }, 10000ms)) << squares();
  const struct {
    const char* keys;
    const std::string& shows;
  } steps[] = {{"ctrl+r", frame0}, {"ctrl+Right", frame1}, {"ctrl+Left", frame0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    key(step.keys);
    EXPECT_TRUE(waitFor([&] { return squares() == step.shows; }, 5000ms)) << squares();
  }
}

// A script that never ends keeps the window closable: Ctrl+Q and a stop
// signal stop the script and end the program.
TEST_F(WindowTest, ARunawayScriptStillLetsThePlayerClose) {
  const std::function<void()> closers[] = {[&] { key("ctrl+q"); }, [&] { ::kill(player.pid, SIGTERM); }};
  for (const auto& close : closers) {
    open({"--trace", "--script-timeout-ms", "600000",
          std::string(LUMORA_BINARY_DIR) + "/fixtures/script/endless_loop.qmv"});
    ASSERT_TRUE(traceShows("before the loop\n")) << traced();
    close();
    EXPECT_EQ(player.waitExit(5000ms), 0);
    player.stop();
  }
}

}  // namespace
}  // namespace lumora
