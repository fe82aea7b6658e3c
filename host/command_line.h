#pragma once
// The command line of the lumora program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/player/interval_timers.h"
#include "core/stage/display_list.h"
#include "render/image/frame_buffer.h"

namespace lumora {

struct CommandLine {
  bool headless = false;
  int32_t frames = -1;  // -1: one pass through level 0's frames
  bool dump = false;
  uint32_t maxMovieMb = 512;
  // Bitmaps whose pixels need more are not decoded; their fills paint red.
  uint32_t maxBitmapMb = 256;
  // Instances alive at once, and interval timers set at once; a movie that
  // multiplies either is stopped there.
  size_t maxInstances = DisplayList::kDefaultMaxInstances;
  size_t maxIntervals = IntervalTimers::kDefaultMaxTimers;
  // What scripts may hold (objects, properties, natives' working copies).
  uint32_t maxScriptMb = 1024;
  std::string quality;  // empty: the player's default
  std::string movie;
  // The location level 0 reports when the movie did not come from `movie`
  // (an appended movie: the executable's path).
  std::string moviePath;
  // --make-projector MOVIE -o OUT: write a projector instead of playing.
  std::string projectorMovie;
  std::string projectorOut;
  // Frames as PNG files into pngDir (empty: none), only those in pngFrames
  // when it has ranges.
  std::string pngDir;
  struct FrameRange {
    int32_t first;
    int32_t last;
  };
  std::vector<FrameRange> pngFrames;
  // The view in pixels; 0 takes the movie's frame size.
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  PixelFormat pixelFormat = PixelFormat::Bgra32;
  // Render every frame whole instead of only what changed.
  bool fullRedraw = false;
  // trace() output to stdout, one line per call.
  bool trace = false;
  // Real milliseconds a script may run before the host is asked to stop
  // it; -1 keeps the movie's own limit.
  int32_t scriptTimeoutMs = -1;
  // Headless runs wait at each tick up to this long for network transfers
  // to end, so a run repeats (--net-settle-ms).
  int32_t netSettleMs = 10000;
  // Scripted input events (--input), empty for none.
  std::string inputFile;
  // The wall-clock time a headless run starts at (--date, ISO 8601);
  // empty: the real time at start.
  std::string date;
  // The mixer's output as a WAV file (44,100 Hz, 16-bit, stereo), written
  // as the headless device consumes it; empty for none.
  std::string audioOut;
  // --help, --version: print and end.
  bool help = false;
  bool version = false;
  // --register: write the desktop entry and the movie file types, then end.
  bool registerFileTypes = false;
  // No progress line or summary on a terminal (--quiet).
  bool quiet = false;
  // How a headless run answers the settings panel's questions
  // (--panel-answer): "allow", "deny", or "never" (nobody can be asked).
  // The window declines them until it shows the panel.
  std::string panelAnswer = "deny";
  // Options of the contract that this build reads but cannot act on yet.
  std::vector<std::string> ignored;
};

enum : int { kExitDone = 0, kExitUsage = 1, kExitMovie = 2 };

// False with a one-line reason in `error` for a usage error. A missing
// movie is no usage error here: a projector plays its appended movie and a
// window can open empty.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The short usage shown after a usage error.
const char* usageText();
// The options grouped, one line each (--help).
const char* helpText();
// "lumora VERSION" and the player it is (--version).
std::string versionText();

// Whether the frame shown as number `shown` (0 first) goes to a PNG file.
bool wantsPngFrame(const CommandLine& line, int32_t shown);

}  // namespace lumora
