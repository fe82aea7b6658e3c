// qmvasm SRC.qasm -o OUT.qmv: assembles a movie from text.
// Exit status: 0 done; 1 usage error; 2 the source is unreadable or wrong
// (reported as FILE:LINE: reason) or the output cannot be written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qasm_assembler.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qmvasm SRC.qasm -o OUT.qmv\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && source.empty()) {
      source = arg;
    } else {
      return usage();
    }
  }
  if (source.empty() || output.empty()) return usage();

  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the source\n", source.c_str());
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::vector<uint8_t> movie;
  lumora::kit::AsmError error;
  if (!lumora::kit::assembleMovie(text, source, movie, error)) {
    std::fprintf(stderr, "%s:%d: %s\n", error.file.c_str(), error.line, error.reason.c_str());
    return 2;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write the movie\n", output.c_str());
    return 2;
  }
  return 0;
}
