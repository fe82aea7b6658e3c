/*
 * Turns the lumora program's arguments into a CommandLine and supplies its usage, help and version
 * texts. parseCommandLine reads the arguments once, left to right. An option that takes a value
 * consumes the next argument and checks it with the small parsers in this file. Once every
 * argument is read, it checks the options against each other. A repeated option overwrites the
 * earlier value. wantsPngFrame later decides, for each shown frame of a batch run, whether to
 * write it, using the pngDir and pngFrames parsed here.
 */
#include "host/command_line.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii_text.h"
#include "base/date_time.h"

namespace lumora {

namespace {

// Accepts only a whole decimal number from 0 to max. A null or empty text, trailing characters
// such as "12ms", or a negative value fails and leaves value untouched. An out-of-range number
// that strtoll clamps to its limit also fails, because the limit is above any max used here.
bool parseCount(const char* text, int64_t max, int64_t& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long long parsed = std::strtoll(text, &end, 10);
  if (*end != 0 || parsed < 0 || parsed > max) return false;
  value = parsed;
  return true;
}

// "0,5,10-12": frame numbers and inclusive ranges.
bool parseFrameList(const std::string& text, std::vector<CommandLine::FrameRange>& ranges) {
  // The loop runs while at <= size, so a trailing comma yields an empty last item, and an empty
  // text yields one empty item; parseCount rejects both. "0,5,10-12" gives {0,0}, {5,5}, {10,12}.
  // "-5" fails on its empty first part, and "3-1" fails because last < first.
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dash = item.find('-');
    int64_t first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parseCount(item.c_str(), INT32_MAX, first)) return false;
      last = first;
    } else if (!parseCount(item.substr(0, dash).c_str(), INT32_MAX, first) ||
               !parseCount(item.substr(dash + 1).c_str(), INT32_MAX, last) || last < first) {
      return false;
    }
    ranges.push_back({int32_t(first), int32_t(last)});
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !ranges.empty();
}

// "WxH", both from 1 to the largest frame buffer.
bool parseSize(const std::string& text, int32_t& width, int32_t& height) {
  // Only the first 'x' splits, so "640x480" gives 640 and 480, while "1x2x3" fails because "2x3"
  // is not a number. The upper bound of 32767 comes from parseCount and the rule against 0 from
  // the check here.
  size_t x = text.find('x');
  int64_t w = 0, h = 0;
  if (x == std::string::npos || !parseCount(text.substr(0, x).c_str(), 32767, w) ||
      !parseCount(text.substr(x + 1).c_str(), 32767, h) || w == 0 || h == 0) {
    return false;
  }
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

// The frame formats a view can be rendered in; palette formats use the
// standard palette of their depth.
bool parsePixelFormat(const std::string& text, PixelFormat& format) {
  static const struct {
    const char* name;
    PixelFormat format;
  } kFormats[] = {{"palette1", PixelFormat::Palette1},
                  {"palette2", PixelFormat::Palette2},
                  {"palette4", PixelFormat::Palette4},
                  {"palette8", PixelFormat::Palette8},
                  {"rgb555", PixelFormat::Rgb555},
                  {"rgb565", PixelFormat::Rgb565},
                  {"bgr24", PixelFormat::Bgr24},
                  {"bgra32", PixelFormat::Bgra32}};
  // Names match without regard to case, so "RGB565" works; an unknown name returns false and
  // leaves format as it was.
  for (const auto& f : kFormats) {
    if (equalsIgnoringCase(text, f.name)) {
      format = f.format;
      return true;
    }
  }
  return false;
}

// Options that are not acted on until their parts exist.
constexpr const char* kLaterFlags[] = {"--bench"};

}  // namespace

const char* usageText() {
  return "usage: lumora [OPTIONS] [MOVIE|URL]     (lumora --help lists the options)\n"
         "       lumora --make-projector MOVIE -o OUT\n";
}

const char* helpText() {
  return "usage: lumora [OPTIONS] [MOVIE|URL]\n"
         "Plays a QMV movie in a window; with no movie, the movie appended to the\n"
         "program (a projector) or an empty window ready for File > Open.\n"
         "\n"
         "Playing:\n"
         "  --quality LOW|MEDIUM|HIGH|BEST  rendering quality (any case)\n"
         "  --script-timeout-ms N     stop a script that runs longer than N ms\n"
         "  --trace                   print trace() output to stdout\n"
         "  --max-movie-mb N          refuse movies larger than N MB (512)\n"
         "  --max-bitmap-mb N         skip bitmaps larger than N MB (256)\n"
         "  --max-script-mb N         stop scripts once they hold N MB (1024)\n"
         "  --max-instances N         refuse to place more than N clips (100000)\n"
         "  --max-intervals N         refuse more than N interval timers (10000)\n"
         "\n"
         "Batch rendering (any output option plays headless):\n"
         "  --headless                no window, no sound device, a virtual clock\n"
         "  --frames N                stop after N frames (default: one pass)\n"
         "  --png DIR                 write each frame as DIR/frame-NNNNN.png\n"
         "  --png-frames LIST         only these frames, e.g. 0,5,10-12\n"
         "  --audio-out FILE.wav      the sound, from the first frame to the last\n"
         "  --dump                    print the display list after each frame\n"
         "  --size WxH                the view size in pixels\n"
         "  --pixel-format F          palette1|2|4|8, rgb555, rgb565, bgr24, bgra32\n"
         "  --full-redraw             render every frame whole\n"
         "  --input FILE              scripted pointer and keyboard events\n"
         "  --date ISO                the date the run starts at\n"
         "  --net-settle-ms N         wait up to N ms for transfers at each frame\n"
         "  --quiet                   no progress line or summary on a terminal\n"
         "  --panel-answer A          answer the settings panel: allow, deny or never\n"
         "\n"
         "Other:\n"
         "  --make-projector MOVIE -o OUT  write a projector that plays MOVIE\n"
         "  --register                make lumora the player of .qmv files\n"
         "  --help                    this list\n"
         "  --version                 the version\n"
         "\n"
         "Exit status: 0 done, 1 usage error, 2 movie not found, unreadable or\n"
         "corrupt, 128 + N stopped by signal N.\n";
}

std::string versionText() {
  return std::string("lumora ") + LUMORA_VERSION + "\n" + "Quorvane Lumora Player 7, version 7,0,14,0\n";
}

// Stops at the first problem with error set; line may already hold the options read before it. A
// lone "-" is not treated as an option and becomes the movie.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the value even if it starts with '-', so "--png --dump" sets
    // pngDir to "--dump". It advances i, so the loop skips the consumed value.
    auto value = [&](const char** out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    const char* text = nullptr;
    int64_t number = 0;
    if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--register") {
      line.registerFileTypes = true;
    } else if (arg == "--trace") {
      line.trace = true;
    } else if (arg == "--script-timeout-ms") {
      if (!value(&text)) return false;
      if (!parseCount(text, INT32_MAX, number)) {
        error = "--script-timeout-ms needs a count of milliseconds";
        return false;
      }
      line.scriptTimeoutMs = int32_t(number);
    } else if (arg == "--net-settle-ms") {
      if (!value(&text)) return false;
      if (!parseCount(text, INT32_MAX, number)) {
        error = "--net-settle-ms needs a count of milliseconds";
        return false;
      }
      line.netSettleMs = int32_t(number);
    } else if (arg == "--dump") {
      line.dump = true;
    } else if (arg == "--full-redraw") {
      line.fullRedraw = true;
    } else if (arg == "--frames") {
      if (!value(&text)) return false;
      if (!parseCount(text, INT32_MAX, number)) {
        error = "--frames needs a count";
        return false;
      }
      line.frames = int32_t(number);
    } else if (arg == "--max-movie-mb") {
      if (!value(&text)) return false;
      if (!parseCount(text, 2047, number) || number == 0) {
        error = "--max-movie-mb needs a size from 1 to 2047";
        return false;
      }
      line.maxMovieMb = uint32_t(number);
    } else if (arg == "--max-bitmap-mb") {
      if (!value(&text)) return false;
      if (!parseCount(text, 4095, number) || number == 0) {
        error = "--max-bitmap-mb needs a size from 1 to 4095";
        return false;
      }
      line.maxBitmapMb = uint32_t(number);
    } else if (arg == "--max-script-mb") {
      if (!value(&text)) return false;
      if (!parseCount(text, 65535, number) || number == 0) {
        error = "--max-script-mb needs a size from 1 to 65535";
        return false;
      }
      line.maxScriptMb = uint32_t(number);
    } else if (arg == "--max-instances" || arg == "--max-intervals") {
      if (!value(&text)) return false;
      if (!parseCount(text, INT32_MAX, number) || number == 0) {
        error = arg + " needs a count from 1";
        return false;
      }
      (arg == "--max-instances" ? line.maxInstances : line.maxIntervals) = size_t(number);
    } else if (arg == "--quality") {
      if (!value(&text)) return false;
      line.quality = text;
      // Upper-cases ASCII letters in place, so "best" is stored as "BEST" and the stored quality
      // is always one of the four upper-case names.
      for (char& c : line.quality) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (line.quality != "LOW" && line.quality != "MEDIUM" && line.quality != "HIGH" &&
          line.quality != "BEST") {
        error = "--quality is LOW, MEDIUM, HIGH or BEST";
        return false;
      }
    } else if (arg == "--png") {
      if (!value(&text)) return false;
      line.pngDir = text;
      if (line.pngDir.empty()) {
        error = "--png needs a directory";
        return false;
      }
    } else if (arg == "--png-frames") {
      if (!value(&text)) return false;
      line.pngFrames.clear();
      if (!parseFrameList(text, line.pngFrames)) {
        error = "--png-frames needs a list such as 0,5,10-12";
        return false;
      }
    } else if (arg == "--size") {
      if (!value(&text)) return false;
      if (!parseSize(text, line.viewWidth, line.viewHeight)) {
        error = "--size needs WIDTHxHEIGHT, each from 1 to 32767";
        return false;
      }
    } else if (arg == "--date") {
      if (!value(&text)) return false;
      double t = 0;
      // The date is only checked here; the parsed time is discarded and the text is kept as given
      // for the run to read.
      if (!parseIsoDate(text, LocalZone(ZoneRule()), t)) {
        error = "--date needs a date such as 2021-03-28 or 2021-03-28T01:30:00Z";
        return false;
      }
      line.date = text;
    } else if (arg == "--make-projector") {
      if (!value(&text)) return false;
      line.projectorMovie = text;
    } else if (arg == "-o") {
      if (!value(&text)) return false;
      line.projectorOut = text;
    } else if (arg == "--panel-answer") {
      if (!value(&text)) return false;
      std::string answer = text;
      // Lower-cases ASCII letters, so "Allow" is stored as "allow".
      for (char& c : answer) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (answer != "allow" && answer != "deny" && answer != "never") {
        error = "--panel-answer needs allow, deny or never";
        return false;
      }
      line.panelAnswer = answer;
    } else if (arg == "--audio-out") {
      if (!value(&text)) return false;
      line.audioOut = text;
    } else if (arg == "--input") {
      if (!value(&text)) return false;
      line.inputFile = text;
    } else if (arg == "--pixel-format") {
      if (!value(&text)) return false;
      if (!parsePixelFormat(text, line.pixelFormat)) {
        error = "--pixel-format is palette1, palette2, palette4, palette8, rgb555, rgb565, bgr24 or bgra32";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      bool known = false;
      for (const char* option : kLaterFlags) known |= arg == option;
      if (!known) {
        error = "unknown option " + arg;
        return false;
      }
      line.ignored.push_back(arg);
    } else if (line.movie.empty()) {
      line.movie = arg;
    } else {
      error = "more than one movie given";
      return false;
    }
  }
  // Either both of --make-projector and -o are given or neither is.
  if (line.projectorMovie.empty() != line.projectorOut.empty()) {
    error = "--make-projector MOVIE needs -o OUT, and -o only goes with it";
    return false;
  }
  if (!line.projectorMovie.empty() && !line.movie.empty()) {
    error = "--make-projector takes its movie as its value, not as an argument";
    return false;
  }
  // A window would show the frames and write nothing: outputs mean a
  // batch run.
  if (!line.pngDir.empty() || !line.pngFrames.empty() || !line.audioOut.empty() || line.dump) {
    line.headless = true;
  }
  // This check runs after headless is forced on, so it still rejects --png-frames given without
  // --png.
  if (!line.pngFrames.empty() && line.pngDir.empty()) {
    error = "--png-frames needs --png DIR";
    return false;
  }
  return true;
}

// With no pngDir nothing is written; with no ranges every frame is written. With ranges {0,0} and
// {10,12}, frames 0, 10, 11 and 12 are written and frame 5 is not.
bool wantsPngFrame(const CommandLine& line, int32_t shown) {
  if (line.pngDir.empty()) return false;
  if (line.pngFrames.empty()) return true;
  for (const CommandLine::FrameRange& range : line.pngFrames) {
    if (shown >= range.first && shown <= range.last) return true;
  }
  return false;
}

}  // namespace lumora
