// Arbitrary bytes through the movie loader and the tag walk: the first byte
// chooses how the rest is cut into pushData blocks, then the main tag list
// and every sprite's list are walked with doTag, and the qmvdump listing runs
// over the same bytes.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

#include "core/movie/movie.h"
#include "core/movie/tag_dispatch.h"
#include "tools/movie_listing.h"

namespace {

using namespace lumora;

// Small enough that every declared length the fuzzer invents is cheap.
constexpr uint32_t kFuzzMaxMovieBytes = 1u << 20;
constexpr int kMaxTagsPerList = 1 << 16;

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Block sizes from 1 to 4096 bytes, varied by a tiny generator seeded from
// the input, so one input explores one way of cutting the stream.
size_t nextBlock(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  const uint32_t r = state >> 16;
  switch (r & 3) {
    case 0: return 1;
    case 1: return 1 + (r >> 2) % 16;
    case 2: return 1 + (r >> 2) % 1024;
    default: return 4096;
  }
}

void walk(Timeline& t) {
  for (int i = 0; i < kMaxTagsPerList && doTag(t) == kDoTagDone; ++i) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t state = data[0];
  const uint8_t* movieBytes = data + 1;
  const size_t movieSize = size - 1;

  MovieSettings settings;
  settings.maxMovieBytes = kFuzzMaxMovieBytes;
  Movie movie(settings);
  for (size_t at = 0; at < movieSize;) {
    size_t n = nextBlock(state);
    if (n > movieSize - at) n = movieSize - at;
    movie.pushData(movieBytes + at, n);
    movie.checkStart();
    at += n;
  }
  movie.checkStart();

  walk(movie);
  movie.dictionary.forEach([&](const Character& c) {
    if (c.kind != CharacterKind::Sprite) return;
    Timeline sprite;
    sprite.openList(&movie, c.data, c.spriteListLength, c.spriteFrameCount);
    walk(sprite);
  });

  NullBuffer sink;
  std::ostream out(&sink);
  ListingOptions options;
  options.movieSettings = settings;
  listMovie(movieBytes, movieSize, out, nullptr, options);
  return 0;
}
