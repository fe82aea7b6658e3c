/*
 * Turns a loaded movie into a projector file. createProjector checks that every byte arrived and
 * finds the running executable. It then hands writeProjector a temporary copy of that executable
 * with its debug information stripped, or the executable itself when stripping fails.
 * makeProjectorFromFile reads a movie file and pushes it through a fresh Player's level 0 in
 * kAppendedReadBlock pieces, so the same completeness check decides whether it can be written.
 */
#include "host/make_projector.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/movie/movie.h"
#include "core/player/player.h"
#include "host/command_line.h"
#include "host/movie_source.h"
#include "host/projector_file.h"

extern "C" char** environ;

namespace lumora {

bool movieCompletelyLoaded(const Movie& movie) {
  // All four must hold, so a movie with an error status or a null buffer is refused even when all
  // its bytes are present.
  return movie.headerRead && movie.status == Movie::kStatusOk && movie.buffer &&
         movie.allBytesPresent();
}

namespace {

// The player's debug information makes up most of its size and is no use
// to whoever plays the projector: a copy without it goes out when the
// binutils' strip is there, else the player as it is.
std::string strippedCopy(const std::string& executable) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-projector-XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file, so the name is reserved. Only the name is
  // passed to strip, so the descriptor is closed at once.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  std::string output = "-o" + path;
  char* const argv[] = {const_cast<char*>("strip"), const_cast<char*>("--strip-debug"), output.data(),
                        const_cast<char*>(executable.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int status = -1;
  if (::posix_spawnp(&child, "strip", &actions, nullptr, argv, environ) == 0) {
    // Retries when a signal interrupts the wait, so the exit status is read only after the child
    // has ended.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  // Any other outcome deletes the temporary file and returns an empty path, which createProjector
  // takes as the cue to use the unstripped executable.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return path;
  ::unlink(path.c_str());
  return {};
}

}  // namespace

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
  const std::string stripped = strippedCopy(self);
  const bool written = writeProjector(stripped.empty() ? self : stripped, movie.buffer,
                                      uint32_t(movie.fileLength), target, reason);
  if (!stripped.empty()) ::unlink(stripped.c_str());
  return written;
}

int makeProjectorFromFile(const std::string& moviePath, const std::string& target,
                          std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!readMovieFile(moviePath, bytes, reason)) return kExitMovie;
  // Only the container is needed: no host, no scripts, nothing rendered.
  Player player;
  Movie& movie = player.level0();
  for (size_t at = 0; at < bytes.size(); at += kAppendedReadBlock) {
    player.pushData(movie, bytes.data() + at, std::min(kAppendedReadBlock, bytes.size() - at));
  }
  player.endOfData(movie);
  if (!movieCompletelyLoaded(movie)) {
    reason = "not a complete QMV movie: " + moviePath;
    return kExitMovie;
  }
  if (!createProjector(movie, target, reason)) return kExitMovie;
  return kExitDone;
}

}  // namespace lumora
