// qmvdump MOVIE: lists a movie's header, tags and frames.
// Exit status: 0 listed, 1 usage error, 2 missing, unreadable, invalid or
// corrupt movie (with a one-line reason on stderr).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "tools/movie_listing.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: qmvdump MOVIE\n");
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "qmvdump: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  const bool failed = std::ferror(file);
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "qmvdump: cannot read %s: %s\n", argv[1], std::strerror(readError));
    return 2;
  }
  std::string reason;
  const int status = lumora::listMovie(bytes.data(), bytes.size(), std::cout, &reason);
  std::cout.flush();
  if (status != lumora::kListingOk) {
    std::fprintf(stderr, "qmvdump: %s\n", reason.c_str());
    return 2;
  }
  return 0;
}
