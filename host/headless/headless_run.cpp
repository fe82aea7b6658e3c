#include "host/headless/headless_run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/stage/display_dump.h"
#include "core/player/player.h"
#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/movie_feed.h"
#include "host/player_assembly.h"
#include "net/local_file_fetcher.h"
#include "net/net_fetcher.h"
#include "render/image/png_writer.h"
#include "sound/null_audio_output.h"
#include "sound/wav_writer.h"

namespace lumora {

namespace {

constexpr size_t kLoadBlock = kMovieFeedBlock;

bool readMovieFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    reason = (errno == ENOENT ? "movie not found: " : "cannot open movie: ") + path;
    return false;
  }
  uint8_t block[kLoadBlock];
  for (;;) {
    size_t n = std::fread(block, 1, sizeof block, file);
    bytes.insert(bytes.end(), block, block + n);
    if (n < sizeof block) break;
  }
  bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) reason = "cannot read movie: " + path;
  return !failed;
}


bool isNetworkLocation(const std::string& location) {
  const URLRecord record = parseURL(location);
  return record.kind == UrlKind::Http || record.kind == UrlKind::Ftp;
}

// The whole movie from a server, before anything plays.
class CollectingSink final : public StreamSink {
 public:
  void streamData(const uint8_t* data, size_t count) override { bytes.insert(bytes.end(), data, data + count); }
  void streamComplete() override { ended = complete = true; }
  void streamFailed() override { ended = true; }
  std::vector<uint8_t> bytes;
  bool ended = false;
  bool complete = false;
};

bool readMovieUrl(const std::string& url, std::vector<uint8_t>& bytes, std::string& reason) {
  NetFetcher fetcher;
  CollectingSink sink;
  fetcher.fetch(url, std::string(), sink);
  for (int waited = 0; !sink.ended && waited < 600; ++waited) {
    fetcher.settle(100);
    fetcher.deliver();
  }
  fetcher.forget(sink);
  if (!sink.complete) {
    reason = "movie not found: " + url;
    return false;
  }
  bytes = std::move(sink.bytes);
  return true;
}

std::string loadFailure(const Movie& movie) {
  if (movie.status == Movie::kStatusInvalid) return "not a QMV movie (invalid file header)";
  if (movie.status == Movie::kStatusOutOfMemory) return "movie too large (see --max-movie-mb)";
  if (!movie.headerRead) return "movie ends before its header";
  return "movie has no complete frame";
}

std::string framePath(const std::string& dir, int32_t shown) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", int(shown));
  return (std::filesystem::path(dir) / name).string();
}

bool makeDirectory(const std::string& dir, std::string& reason) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error) return true;
  reason = "cannot create " + dir + ": " + error.message();
  return false;
}

}  // namespace

int runHeadless(const CommandLine& line, std::FILE* out, std::string& reason) {
  std::vector<uint8_t> bytes;
  const bool network = isNetworkLocation(line.movie);
  if (network ? !readMovieUrl(line.movie, bytes, reason) : !readMovieFile(line.movie, bytes, reason))
    return kExitMovie;
  int status = playMovieBytes(
      line, bytes.data(), bytes.size(),
      [out](const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }, reason,
      [out](const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); });
  std::fflush(out);
  return status;
}

int playMovieBytes(const CommandLine& line, const uint8_t* data, size_t size,
                   const DumpSink& sink, std::string& reason, const DumpSink& traceSink) {
  HeadlessHost host;
  host.setViewSize(line.viewWidth, line.viewHeight);
  // What the null device consumes can go to a WAV file; the file outlives
  // the player's parts.
  WavWriter wav;
  if (!line.audioOut.empty() && !wav.open(line.audioOut, 44100, 2, 16)) {
    reason = "cannot create " + line.audioOut;
    return kExitUsage;
  }
  PlayerAssemblySettings settings = assemblySettingsFor(line);
  settings.player.movie.maxMovieBytes = line.maxMovieMb << 20;
  settings.renderLimits.bitmaps.bitmap.maxBitmapBytes = size_t(line.maxBitmapMb) << 20;
  settings.view.width = line.viewWidth;
  settings.view.height = line.viewHeight;
  settings.view.format = line.pixelFormat;
  settings.fullRedraw = line.fullRedraw;
  if (line.trace && traceSink) {
    settings.trace = [&traceSink](std::string_view text) {
      std::string lineText(text);
      lineText += '\n';
      traceSink(lineText);
    };
  }
  // Sound plays on the virtual clock.
  settings.audioOutput = [&wav](Player& player) {
    auto device = std::make_unique<NullAudioOutput>([&player] { return player.clock(); });
    if (wav.isOpen()) device->setSink([&wav](const uint8_t* data, int32_t bytes) { wav.write(data, size_t(bytes)); });
    return device;
  };
  // Dates follow the virtual clock from a start the command line can fix.
  settings.datesFollowPlayerClock = true;
  settings.startDate = line.date;
  // A headless run waits for running transfers at each tick, so that the
  // same run gives the same frames.
  settings.net.settleMs = line.netSettleMs;
  settings.sendShutdownRequest = true;
  PlayerAssembly assembly(&host, std::move(settings));
  Player& player = assembly.player();
  if (!line.pngDir.empty() && !makeDirectory(line.pngDir, reason)) return kExitUsage;
  std::vector<InputEvent> events;
  if (!line.inputFile.empty() && !readInputScript(line.inputFile, events, reason)) return kExitUsage;
  InputScript input(std::move(events), &host, [&](int32_t width, int32_t height) {
    host.setViewSize(width, height);
    assembly.setViewSize(width, height);
    player.viewResized();
  });
  // Movies load further movies, variables and text from beside the first
  // one.
  Movie& movie = player.level0();
  const std::string& location = line.movie.empty() ? line.moviePath : line.movie;
  if (isNetworkLocation(location)) {
    movie.url = location;
  } else if (!location.empty()) {
    std::error_code error;
    movie.url = LocalFileFetcher::fileUrl(std::filesystem::absolute(location, error).string());
  }
  feedLevel0(player, data, size);

  auto corrupt = [&]() {
    reason = "corrupt movie: " + player.quitReason();
    return kExitMovie;
  };
  if (player.quitRequested()) {
    player.tick(true);  // carries out the quit as a real tick would
    return corrupt();
  }
  if (!player.started()) {
    reason = loadFailure(movie);
    return kExitMovie;
  }

  const int32_t frames = line.frames >= 0 ? line.frames : (movie.frameCount > 0 ? movie.frameCount : 1);
  if (frames == 0) return kExitDone;
  // The player has rendered the frame it shows by the time it returns.
  auto output = [&](int frameShown) {
    if (line.dump && sink) sink(dumpDisplayList(player.displayList(), frameShown));
    if (!wantsPngFrame(line, frameShown)) return true;
    const FrameBuffer* frame = assembly.frame();
    std::string error;
    if (!frame) {
      reason = "cannot render a view of that size (see --size)";
      return false;
    }
    if (!writePng(*frame, framePath(line.pngDir, frameShown), &error)) {
      reason = error;
      return false;
    }
    return true;
  };
  int shown = 0;
  if (!output(shown)) return kExitUsage;
  input.deliver(player, shown);
  shown++;
  while (shown < frames) {
    if (player.quitDone()) return player.quitReason().empty() ? kExitDone : corrupt();
    host.advanceClock();
    player.tick(true);
    if (player.quitDone()) return player.quitReason().empty() ? kExitDone : corrupt();
    if (host.quitAsked()) return kExitDone;
    // A script replaced level 0 by a movie that never arrived: nothing plays.
    if (!player.started()) return kExitDone;
    if (player.framesAdvancedLastTick() == 0) continue;
    if (!output(shown)) return kExitUsage;
    input.deliver(player, shown);
    shown++;
  }
  return kExitDone;
}

}  // namespace lumora
