// qmvdump [--asm] MOVIE: lists a movie's header, tags and frames; with
// --asm prints it as .qasm source that assembles back to the same bytes.
// Exit status: 0 listed, 1 usage error, 2 missing, unreadable, invalid or
// corrupt movie (with a one-line reason on stderr).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "tools/movie_listing.h"
#include "tools/qasm_disassembler.h"

int main(int argc, char** argv) {
  const bool asQasm = argc == 3 && std::strcmp(argv[1], "--asm") == 0;
  const char* path = argv[argc - 1];
  if ((argc != 2 && !asQasm) || path[0] == '-') {
    std::fprintf(stderr, "usage: qmvdump [--asm] MOVIE\n");
    return 1;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::fprintf(stderr, "qmvdump: cannot open %s: %s\n", path, std::strerror(errno));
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
    std::fprintf(stderr, "qmvdump: cannot read %s: %s\n", path, std::strerror(readError));
    return 2;
  }
  std::string reason;
  if (asQasm) {
    std::string text;
    if (!lumora::kit::disassembleMovie(bytes.data(), bytes.size(), text, reason)) {
      std::fprintf(stderr, "qmvdump: %s\n", reason.c_str());
      return 2;
    }
    std::cout << text;
    return 0;
  }
  const int status = lumora::listMovie(bytes.data(), bytes.size(), std::cout, &reason);
  std::cout.flush();
  if (status != lumora::kListingOk) {
    std::fprintf(stderr, "qmvdump: %s\n", reason.c_str());
    return 2;
  }
  return 0;
}
