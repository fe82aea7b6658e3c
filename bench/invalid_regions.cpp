// Partial updates against whole renders: a 60-frame movie in which a small
// sprite moves over a busy static background (a grid of gradient discs with
// outlines over overlapping translucent bands), played through the headless
// player with and without --full-redraw in the same process. The counters
// give the time per frame of each and "ratio", the whole render's time over
// the partial one's; the goal is 5 or more.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/player/player.h"
#include "host/headless/headless_host.h"
#include "host/player_assembly.h"
#include "tools/qasm_assembler.h"

namespace {

using namespace lumora;

constexpr int kFrames = 60;
constexpr int kColumns = 12, kRows = 9;

// CPU time of this thread, so other processes on a shared machine do not
// tilt the ratio.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string disc(int id, const char* inner, const char* outer) {
  // A disc of radius 24 pixels around its origin, with a 2-pixel outline.
  char text[1024];
  std::snprintf(text, sizeof text,
                "shape3 %d {\n"
                "  bounds -26px 26px -26px 26px\n"
                "  fillstyle radial scale=0.0293,0.0293 translate=-6px,-6px "
                "stops=0:%s,200:%s,255:#00000000\n"
                "  linestyle 40 #203040C0\n"
                "  change move=24px,0 fill0=1 line=1\n"
                "  curve 0 10px -7px 7px\n  curve -7px 7px -10px 0\n"
                "  curve -10px 0 -7px -7px\n  curve -7px -7px 0 -10px\n"
                "  curve 0 -10px 7px -7px\n  curve 7px -7px 10px 0\n"
                "  curve 10px 0 7px 7px\n  curve 7px 7px 0 10px\n"
                "}\n",
                id, inner, outer);
  return text;
}

std::string movieSource() {
  std::string src =
      "version 7\nsize 640 480\nrate 30\nbackground #E0E4E8\n"
      // Translucent bands across the whole stage.
      "shape3 1 {\n  bounds 0 640px 0 480px\n"
      "  fillstyle linear scale=0.04,0.04 translate=320px,240px stops=0:#FF000060,255:#0000FF60\n"
      "  change move=0,40px fill0=1\n  line 640px 0\n  line 0 160px\n  line -640px 0\n  line 0 -160px\n"
      "  change move=0,260px fill0=1\n  line 640px 0\n  line 0 160px\n  line -640px 0\n  line 0 -160px\n"
      "}\n"
      "shape3 2 {\n  bounds 0 640px 0 480px\n"
      "  fillstyle solid #20A04050\n"
      "  change move=100px,0 fill0=1\n  line 120px 0\n  line 0 480px\n  line -120px 0\n  line 0 -480px\n"
      "  change move=400px,0 fill0=1\n  line 120px 0\n  line 0 480px\n  line -120px 0\n  line 0 -480px\n"
      "}\n";
  src += disc(3, "#FFF0A0FF", "#C04000FF");
  src += disc(4, "#A0F0FFFF", "#0040C0FF");
  // The mover: a 16-pixel square.
  src += "shape 5 {\n  bounds 0 16px 0 16px\n  fillstyle solid #D00000\n"
         "  change move=0,0 fill0=1\n  line 16px 0\n  line 0 16px\n  line -16px 0\n  line 0 -16px\n}\n"
         "sprite 6 {\n  place2 1 id=5\n  show_frame\n}\n";
  src += "place2 1 id=1\nplace2 2 id=2\n";
  int depth = 3;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      src += "place2 " + std::to_string(depth++) + " id=" + std::to_string(3 + (row + column) % 2) +
             " translate=" + std::to_string(28 + column * 53) + "px," +
             std::to_string(28 + row * 53) + "px\n";
    }
  }
  const int mover = depth;
  src += "place2 " + std::to_string(mover) + " id=6 translate=0,232px\nshow_frame\n";
  for (int frame = 1; frame < kFrames; ++frame) {
    src += "place2 " + std::to_string(mover) + " move translate=" + std::to_string(frame * 10) +
           "px," + std::to_string(232 + (frame % 10) * 3) + "px\nshow_frame\n";
  }
  return src;
}

const std::vector<uint8_t>& movieBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    kit::AsmError error;
    if (!kit::assembleMovie(movieSource(), "invalid_regions.qasm", out, error)) {
      std::fprintf(stderr, "%s:%d: %s\n", error.file.c_str(), error.line, error.reason.c_str());
      std::abort();
    }
    return out;
  }();
  return bytes;
}

PlayerAssemblySettings redrawing(bool fullRedraw) {
  PlayerAssemblySettings settings;
  settings.fullRedraw = fullRedraw;
  return settings;
}

// A headless player that has shown the movie's first frame.
struct Playback {
  HeadlessHost host;
  PlayerAssembly assembly;
  Player& player = assembly.player();

  explicit Playback(bool fullRedraw) : assembly(&host, redrawing(fullRedraw)) {
    const std::vector<uint8_t>& bytes = movieBytes();
    player.pushData(player.level0(), bytes.data(), bytes.size());
    player.endOfData(player.level0());
    if (!player.started()) std::abort();
  }

  // Seconds for the next `frames` frames.
  double play(int frames) {
    const double start = threadSeconds();
    for (int shown = 0; shown < frames;) {
      host.advanceClock();
      player.tick(true);
      shown += player.framesAdvancedLastTick();
    }
    benchmark::DoNotOptimize(assembly.frame()->row(0));
    return threadSeconds() - start;
  }
};

void BM_PartialAgainstWholeRenders(benchmark::State& state) {
  Playback partial(false), whole(true);
  double partialSeconds = 0, wholeSeconds = 0;
  bool partialFirst = true;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a warm cache.
    if (partialFirst) {
      partialSeconds += partial.play(kFrames);
      wholeSeconds += whole.play(kFrames);
    } else {
      wholeSeconds += whole.play(kFrames);
      partialSeconds += partial.play(kFrames);
    }
    partialFirst = !partialFirst;
  }
  const double frames = double(kFrames) * double(state.iterations());
  state.counters["partial_ms_per_frame"] = partialSeconds / frames * 1e3;
  state.counters["whole_ms_per_frame"] = wholeSeconds / frames * 1e3;
  state.counters["ratio"] = wholeSeconds / partialSeconds;
}
BENCHMARK(BM_PartialAgainstWholeRenders)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
