// Clips made by script: one frame script calls createEmptyMovieClip N times
// on _root, each at the next depth, and names each new clip in a lookup
// by name, as a game that builds its board does. The run is the whole
// headless play of that frame. The time per clip must stay flat as N grows
// (the complexity line reports the fit; "per_clip_us" the cost of one
// clip): placing above every other child and finding a child must not walk
// all of the parent's children.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/headless/headless_run.h"
#include "tools/qasm_assembler.h"

namespace {

// for (i = 0; i < N; i++) { _root.createEmptyMovieClip("c" + i, i + 1);
//   _root["c" + i]._x = i; }
std::vector<uint8_t> movieMaking(int clips) {
  const std::string source = R"(version 7
size 100 100
rate 12
do_action {
  push int 0
  store_register r0
  pop
loop:
  push r0, int 1
  add_typed
  push "c", r0
  string_add
  push int 2, "_root"
  get_variable
  push "createEmptyMovieClip"
  call_method
  pop
  push "_root"
  get_variable
  push "c", r0
  string_add
  get_member
  push "_x", r0
  set_member
  push r0
  increment
  store_register r0
  push int )" + std::to_string(clips) +
                             R"(
  less_typed
  if loop
}
show_frame
)";
  std::vector<uint8_t> movie;
  lumora::kit::AsmError error;
  if (!lumora::kit::assembleMovie(source, "clip_creation.qasm", movie, error)) {
    std::fprintf(stderr, "clip_creation: the movie does not assemble\n");
    std::exit(1);
  }
  return movie;
}

void BM_CreateEmptyMovieClips(benchmark::State& state) {
  const int clips = int(state.range(0));
  const std::vector<uint8_t> movie = movieMaking(clips);
  lumora::CommandLine line;
  line.headless = true;
  line.frames = 1;
  line.scriptTimeoutMs = 600000;
  for (auto _ : state) {
    std::string reason;
    if (lumora::playMovieBytes(line, movie.data(), movie.size(), {}, reason) != lumora::kExitDone) {
      state.SkipWithError(reason.c_str());
      return;
    }
  }
  state.SetComplexityN(clips);
  // Inverted rate of millionths of a clip: microseconds per clip.
  state.counters["per_clip_us"] = benchmark::Counter(
      double(clips) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateEmptyMovieClips)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
