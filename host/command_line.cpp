#include "host/command_line.h"

#include <cstdlib>
#include <cstring>

namespace lumora {

namespace {

bool parseCount(const char* text, int64_t max, int64_t& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long long parsed = std::strtoll(text, &end, 10);
  if (*end != 0 || parsed < 0 || parsed > max) return false;
  value = parsed;
  return true;
}

// Options that take a value and are not acted on until their parts exist.
constexpr const char* kLaterWithValue[] = {"--png", "--png-frames", "--size", "--audio-out",
                                           "--input"};
constexpr const char* kLaterFlags[] = {"--trace", "--bench"};

}  // namespace

const char* usageText() {
  return "usage: lumora [--headless] [--frames N] [--dump] [--quality LOW|MEDIUM|HIGH|BEST]\n"
         "              [--max-movie-mb N] MOVIE\n";
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
    } else if (arg == "--dump") {
      line.dump = true;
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
    } else if (arg == "--quality") {
      if (!value(&text)) return false;
      line.quality = text;
      if (line.quality != "LOW" && line.quality != "MEDIUM" && line.quality != "HIGH" &&
          line.quality != "BEST") {
        error = "--quality is LOW, MEDIUM, HIGH or BEST";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      bool known = false;
      for (const char* option : kLaterWithValue) {
        if (arg == option) {
          if (!value(&text)) return false;
          known = true;
        }
      }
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
  if (line.movie.empty()) {
    error = "no movie given";
    return false;
  }
  return true;
}

}  // namespace lumora
