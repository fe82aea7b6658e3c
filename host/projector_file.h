#pragma once
// A projector is this executable with a movie appended to it and an 8-byte
// trailer at the very end: the marker 0xFA123456 and the movie length L,
// both little-endian 32-bit. The movie starts at file size - 8 - L. The
// trailer being last means a stripped or re-linked binary loses its movie.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumora {

constexpr uint32_t kProjectorMarker = 0xFA123456u;
constexpr size_t kProjectorTrailerBytes = 8;
// Appended movies are read, like any movie source, in blocks of this size.
constexpr size_t kAppendedReadBlock = 1024;

struct AppendedMovie {
  enum Kind {
    NoTrailer,  // a plain player
    Found,      // offset and length locate the movie
    Damaged,    // the marker is there but the length does not fit the file
  };
  Kind kind = NoTrailer;
  uint64_t offset = 0;
  uint32_t length = 0;
};

// The trailer of `path`; None also when the file cannot be read.
AppendedMovie findAppendedMovie(const std::string& path);

// Reads an appended movie found by findAppendedMovie, calling `block` for
// each block of at most kAppendedReadBlock bytes until the length is
// reached or a read fails or returns nothing. False when the file cannot
// be opened.
bool readAppendedMovie(const std::string& path, const AppendedMovie& movie,
                       const std::function<void(const uint8_t*, size_t)>& block);

// The whole appended movie in memory (possibly short when reads fail).
bool readAppendedMovie(const std::string& path, const AppendedMovie& movie,
                       std::vector<uint8_t>& bytes);

// The running executable.
std::string selfExecutablePath();

// Copies `executable` to `target` (replacing it, mode 0755), cuts off a
// movie the copy already carries, then appends `movie` and its trailer. On
// a failure after the copy the target is deleted. False with a one-line
// reason.
bool writeProjector(const std::string& executable, const uint8_t* movie, uint32_t length,
                    const std::string& target, std::string& reason);

// The 8 trailer bytes for a movie of `length` bytes.
void encodeProjectorTrailer(uint32_t length, uint8_t out[kProjectorTrailerBytes]);

}  // namespace lumora
