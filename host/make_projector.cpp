#include "host/make_projector.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/movie/movie.h"
#include "core/player/player.h"
#include "host/command_line.h"
#include "host/projector_file.h"

namespace lumora {

bool movieCompletelyLoaded(const Movie& movie) {
  return movie.headerRead && movie.status == Movie::kStatusOk && movie.buffer &&
         movie.allBytesPresent();
}

bool createProjector(const Movie& movie, const std::string& target, std::string& reason) {
  if (!movieCompletelyLoaded(movie)) {
    reason = "the movie has not loaded completely";
    return false;
  }
  std::string self = selfExecutablePath();
  if (self.empty()) {
    reason = "cannot find the player executable";
    return false;
  }
  return writeProjector(self, movie.buffer, uint32_t(movie.fileLength), target, reason);
}

int makeProjectorFromFile(const std::string& moviePath, const std::string& target,
                          std::string& reason) {
  std::FILE* file = std::fopen(moviePath.c_str(), "rb");
  if (!file) {
    reason = (errno == ENOENT ? "movie not found: " : "cannot open movie: ") + moviePath;
    return kExitMovie;
  }
  // Only the container is needed: no host, no scripts, nothing rendered.
  Player player;
  Movie& movie = player.level0();
  uint8_t block[kAppendedReadBlock];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) player.pushData(movie, block, n);
  bool failed = std::ferror(file);
  std::fclose(file);
  player.endOfData(movie);
  if (failed) {
    reason = "cannot read movie: " + moviePath;
    return kExitMovie;
  }
  if (!movieCompletelyLoaded(movie)) {
    reason = "not a complete QMV movie: " + moviePath;
    return kExitMovie;
  }
  if (!createProjector(movie, target, reason)) return kExitMovie;
  return kExitDone;
}

}  // namespace lumora
