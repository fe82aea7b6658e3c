// Loading a large compressed movie through pushData (inflate plus the
// progressive frame-count scan), side by side with plain zlib inflating the
// same bytes in the same blocks into a fresh buffer. The "ratio" counter is
// zlib's time over the loader's: the loader should stay at 0.9 or above.
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/movie/movie.h"
#include "format/tag_codes.h"

namespace {

using lumora::Movie;
using Bytes = std::vector<uint8_t>;

// CPU time of this thread: other processes on a shared machine then do not
// tilt the ratio.
double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kFrames = 3000;
constexpr int kTagsPerFrame = 40;
constexpr size_t kBlock = 64 * 1024;  // a network-sized push

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void putTag(Bytes& b, int code, size_t length, uint32_t& seed) {
  if (length < 0x3F) {
    put16(b, static_cast<uint32_t>(code) << 6 | static_cast<uint32_t>(length));
  } else {
    put16(b, static_cast<uint32_t>(code) << 6 | 0x3F);
    put16(b, static_cast<uint32_t>(length & 0xFFFF));
    put16(b, static_cast<uint32_t>(length >> 16));
  }
  // Bodies mix runs and noise, so they compress about as well as shapes and
  // actions do.
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1664525u + 1013904223u;
    b.push_back(static_cast<uint8_t>((seed >> 24) & ((i & 8) ? 0xFF : 0x0F)));
  }
}

// The uncompressed stream: header, then many frames of place, action and
// definition tags of varied sizes.
Bytes makeMovieStream() {
  Bytes body = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};  // 15-bit rectangle
  put16(body, 0x1800);
  put16(body, kFrames);
  uint32_t seed = 1;
  for (int f = 0; f < kFrames; ++f) {
    for (int t = 0; t < kTagsPerFrame; ++t) {
      const int code = (t % 5 == 0) ? lumora::T_SHAPE : (t % 3 == 0) ? lumora::T_DO_ACTION : lumora::T_PLACE2;
      const size_t length = 4 + (seed >> 8) % (code == lumora::T_SHAPE ? 300 : 40);
      putTag(body, code, length, seed);
    }
    put16(body, lumora::T_SHOW_FRAME << 6);
  }
  put16(body, lumora::T_END << 6);
  Bytes stream = {'Q', 'M', 'U', 7};
  const uint32_t length = static_cast<uint32_t>(body.size() + 8);
  for (int i = 0; i < 4; ++i) stream.push_back(static_cast<uint8_t>(length >> (8 * i)));
  stream.insert(stream.end(), body.begin(), body.end());
  return stream;
}

struct Sample {
  Bytes file;  // "QMZ" header plus the zlib stream
  size_t streamLength = 0;
};

const Sample& sample() {
  static const Sample s = [] {
    Sample out;
    const Bytes stream = makeMovieStream();
    out.streamLength = stream.size();
    uLongf packedSize = compressBound(stream.size() - 8);
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, stream.data() + 8, stream.size() - 8, 6);
    out.file.assign(stream.begin(), stream.begin() + 8);
    out.file[2] = 'Z';
    out.file.insert(out.file.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    return out;
  }();
  return s;
}

double loadThroughMovie(const Sample& s) {
  const double start = threadSeconds();
  Movie m;
  for (size_t at = 0; at < s.file.size(); at += kBlock)
    m.pushData(s.file.data() + at, std::min(kBlock, s.file.size() - at));
  benchmark::DoNotOptimize(m.framesLoaded);
  if (m.framesLoaded != Movie::kAllFramesLoaded) std::abort();
  return threadSeconds() - start;
}

double inflateWithZlib(const Sample& s) {
  const double start = threadSeconds();
  uint8_t* out = static_cast<uint8_t*>(std::calloc(s.streamLength + 1, 1));
  std::memcpy(out, s.file.data(), 8);
  z_stream z{};
  inflateInit(&z);
  z.next_out = out + 8;
  z.avail_out = static_cast<uInt>(s.streamLength - 8);
  for (size_t at = 8; at < s.file.size(); at += kBlock) {
    z.next_in = const_cast<Bytef*>(s.file.data() + at);
    z.avail_in = static_cast<uInt>(std::min(kBlock, s.file.size() - at));
    if (inflate(&z, Z_NO_FLUSH) == Z_STREAM_END) break;
  }
  inflateEnd(&z);
  benchmark::DoNotOptimize(out[s.streamLength - 1]);
  std::free(out);
  return threadSeconds() - start;
}

void BM_LoadCompressedMovie(benchmark::State& state) {
  const Sample& s = sample();
  double movieSeconds = 0, zlibSeconds = 0;
  bool movieFirst = true;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a warm cache.
    if (movieFirst) {
      movieSeconds += loadThroughMovie(s);
      zlibSeconds += inflateWithZlib(s);
    } else {
      zlibSeconds += inflateWithZlib(s);
      movieSeconds += loadThroughMovie(s);
    }
    movieFirst = !movieFirst;
  }
  const double bytes = static_cast<double>(s.streamLength) * static_cast<double>(state.iterations());
  state.counters["movie_MB_per_s"] = bytes / movieSeconds / 1e6;
  state.counters["zlib_MB_per_s"] = bytes / zlibSeconds / 1e6;
  state.counters["ratio"] = zlibSeconds / movieSeconds;
  state.counters["tags"] = kFrames * (kTagsPerFrame + 1);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LoadCompressedMovie)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
