#include "host/headless/headless_run.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/player/player.h"
#include "core/stage/display_dump.h"
#include "host/headless/aligned_audio_file.h"
#include "host/headless/headless_host.h"
#include "host/headless/input_script.h"
#include "host/headless/render_progress.h"
#include "host/headless/stop_signals.h"
#include "host/movie_feed.h"
#include "host/movie_source.h"
#include "host/player_assembly.h"
#include "net/local_file_fetcher.h"
#include "render/image/png_writer.h"
#include "sound/null_audio_output.h"

namespace lumora {

namespace {

// The cursor a window would show, as a dump field; nothing for the arrow.
std::string cursorField(CursorKind kind) {
  switch (kind) {
    case CursorKind::Hidden: return "cursor=hidden";
    case CursorKind::Hand: return "cursor=hand";
    case CursorKind::PanHand: return "cursor=pan";
    case CursorKind::TextBeam: return "cursor=text";
    case CursorKind::Arrow: break;
  }
  return {};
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

int32_t lastPngFrame(const CommandLine& line) {
  int32_t last = -1;
  for (const CommandLine::FrameRange& range : line.pngFrames) last = range.last > last ? range.last : last;
  return last;
}

// Where the outputs went, for the summary line.
std::string outputsOf(const CommandLine& line) {
  std::string written = line.pngDir;
  if (!line.audioOut.empty()) written += (written.empty() ? "" : " and ") + line.audioOut;
  return written;
}

}  // namespace

int runHeadless(const CommandLine& line, std::FILE* out, std::string& reason) {
  std::vector<uint8_t> bytes;
  const std::string location = movieLocation(line.movie);
  const size_t maxBytes = size_t(line.maxMovieMb) << 20;
  const bool read = isNetworkLocation(location) ? readMovieUrl(location, maxBytes, bytes, reason)
                                                : readMovieFile(location, bytes, reason);
  if (!read) return kExitMovie;
  int status = playMovieBytes(
      line, bytes.data(), bytes.size(),
      [out](const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }, reason,
      [out](const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); });
  std::fflush(out);
  return status;
}

int playMovieBytes(const CommandLine& line, const uint8_t* data, size_t size,
                   const DumpSink& sink, std::string& reason, const DumpSink& traceSink) {
  StopSignals stops;
  HeadlessHost host;
  host.setViewSize(line.viewWidth, line.viewHeight);
  // What the null device consumes goes to the WAV file at the time it
  // played; the file outlives the player's parts.
  AlignedAudioFile wav;
  if (!line.audioOut.empty() && !wav.open(line.audioOut, HeadlessHost::kClockStart)) {
    reason = "cannot create " + line.audioOut;
    return kExitUsage;
  }
  PlayerAssemblySettings settings = assemblySettingsFor(line);
  settings.view.width = line.viewWidth;
  settings.view.height = line.viewHeight;
  settings.view.format = line.pixelFormat;
  settings.fullRedraw = line.fullRedraw;
  settings.panelAnswer = line.panelAnswer == "allow"   ? PanelAnswer::Allow
                         : line.panelAnswer == "never" ? PanelAnswer::Never
                                                       : PanelAnswer::Decline;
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
    if (wav.isOpen()) {
      device->setSink([&wav](const uint8_t* bytes, int32_t count, int32_t runStart, int64_t before) {
        wav.played(bytes, count, runStart, before);
      });
    }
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
  const std::string location = line.movie.empty() ? line.moviePath : movieLocation(line.movie);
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

  // The file has ended: one pass is the frames it holds, whatever its
  // header says.
  const FramesInFile found = framesInFile(movie);
  if (found.truncated) {
    std::fprintf(stderr, "lumora: the movie file is cut short; playing the %d complete frame%s it holds\n",
                 int(found.frames), found.frames == 1 ? "" : "s");
  }
  const int32_t frames = line.frames >= 0 ? line.frames : (found.frames > 0 ? found.frames : 1);
  if (lastPngFrame(line) >= frames) {
    std::fprintf(stderr, "lumora: --png-frames names frames past the end of the run (frames 0 to %d)\n",
                 int(frames) - 1);
  }
  // The sound keeps the times the frames were shown at, which are k frame
  // delays in while the movie keeps its rate; a movie paced by the timer
  // shows each frame at the first tick past its time, and the file runs on
  // to the time the next frame would have come.
  const int64_t frameDelay = movie.frameDelay > 0 ? movie.frameDelay : 1;
  if (frames == 0) return wav.finish() ? kExitDone : kExitUsage;
  auto runMs = [&] { return int64_t(uint32_t(host.clock() - HeadlessHost::kClockStart) & 0x7FFFFFFFu); };
  int64_t lastShownMs = 0, spacingMs = frameDelay;
  RenderProgress progress(stderr, !line.quiet && RenderProgress::isTerminal(stderr), frames);

  // The player has rendered the frame it shows by the time it returns.
  auto output = [&](int frameShown) {
    if (line.dump && sink) sink(dumpDisplayList(player.displayList(), frameShown, cursorField(player.input().cursor())));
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
  // Every way out closes the sound file with the frames shown so far.
  int shown = 0;
  auto end = [&](int status) {
    // The sound of the last frame shown plays until the next one would.
    const int64_t endMs = std::max(int64_t(shown) * frameDelay, lastShownMs + spacingMs);
    wav.setLength(endMs);
    while (status == kExitDone && wav.isOpen() && runMs() < endMs) {
      host.advanceClock();
      assembly.audioOutput().pump();
    }
    if (!wav.finish() && status == kExitDone) {
      reason = "cannot write " + line.audioOut;
      status = kExitUsage;
    }
    progress.finish(shown, outputsOf(line));
    return status;
  };
  if (!output(shown)) return end(kExitUsage);
  input.deliver(player, shown);
  shown++;
  progress.frameShown(shown);
  while (shown < frames) {
    if (const int signal = stops.take()) return end(128 + signal);
    if (player.quitDone()) return end(player.quitReason().empty() ? kExitDone : corrupt());
    host.advanceClock();
    player.tick(true);
    if (player.quitDone()) return end(player.quitReason().empty() ? kExitDone : corrupt());
    if (host.quitAsked()) return end(kExitDone);
    // A script replaced level 0 by a movie that never arrived: nothing plays.
    if (!player.started()) return end(kExitDone);
    if (player.framesAdvancedLastTick() == 0) continue;
    if (!output(shown)) return end(kExitUsage);
    spacingMs = runMs() - lastShownMs;
    lastShownMs = runMs();
    input.deliver(player, shown);
    shown++;
    progress.frameShown(shown);
  }
  return end(kExitDone);
}

}  // namespace lumora
