/*
 * Reads and writes the projector layout. trailerOf reads a file's last kProjectorTrailerBytes to
 * locate an appended movie, and readAppendedMovie streams that movie back in kAppendedReadBlock
 * pieces. writeProjector copies an executable, writes the new movie over any movie the copy
 * already carries, and appends the trailer. Fd closes descriptors on every return, and the pread
 * and pwrite loops retry interrupted calls and continue after partial transfers.
 */
#include "host/projector_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumora {

namespace {

uint32_t readLe32(const uint8_t* p) {
  // Assembles four bytes least significant first, so the bytes 01 02 03 04 give 0x04030201.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool readFully(int fd, uint8_t* out, size_t count, off_t at) {
  while (count > 0) {
    ssize_t n = ::pread(fd, out, count, at);
    if (n < 0 && errno == EINTR) continue;
    // A zero return counts as failure too, so a file that ends early cannot make the loop spin.
    if (n <= 0) return false;
    out += n;
    at += n;
    count -= size_t(n);
  }
  return true;
}

bool writeFully(int fd, const uint8_t* bytes, size_t count, off_t at) {
  while (count > 0) {
    ssize_t n = ::pwrite(fd, bytes, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    at += n;
    count -= size_t(n);
  }
  return true;
}

AppendedMovie trailerOf(int fd) {
  AppendedMovie found;
  struct stat st {};
  // A file that cannot be stat'ed, or is shorter than the trailer, is reported as NoTrailer.
  if (::fstat(fd, &st) != 0 || st.st_size < off_t(kProjectorTrailerBytes)) return found;
  uint8_t trailer[kProjectorTrailerBytes];
  if (!readFully(fd, trailer, sizeof trailer, st.st_size - off_t(sizeof trailer))) return found;
  if (readLe32(trailer) != kProjectorMarker) return found;
  found.length = readLe32(trailer + 4);
  // The movie must fit in the bytes before the trailer. A 1000-byte file has room 992, so a length
  // of 900 puts the movie at offset 92, while a length of 993 marks it Damaged.
  const uint64_t room = uint64_t(st.st_size) - kProjectorTrailerBytes;
  if (found.length > room) {
    found.kind = AppendedMovie::Damaged;
    return found;
  }
  found.kind = AppendedMovie::Found;
  found.offset = room - found.length;
  return found;
}

bool copyFile(const std::string& from, const std::string& to, std::string& reason) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    reason = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
  if (out.fd < 0) {
    reason = "cannot write " + to + ": " + std::strerror(errno);
    return false;
  }
  uint8_t block[1 << 16];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::read(in.fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = "cannot read " + from + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    if (!writeFully(out.fd, block, size_t(n), at)) {
      reason = "cannot write " + to + ": " + std::strerror(errno);
      return false;
    }
    at += n;
  }
  // An existing target keeps its old mode through O_CREAT; a projector is
  // always runnable.
  if (::fchmod(out.fd, 0755) != 0 || ::close(std::exchange(out.fd, -1)) != 0) {
    reason = "cannot write " + to + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

void encodeProjectorTrailer(uint32_t length, uint8_t out[kProjectorTrailerBytes]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = uint8_t(kProjectorMarker >> (8 * i));
    out[4 + i] = uint8_t(length >> (8 * i));
  }
}

AppendedMovie findAppendedMovie(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return {};
  return trailerOf(fd.fd);
}

bool readAppendedMovie(const std::string& path, const AppendedMovie& movie,
                       const std::function<void(const uint8_t*, size_t)>& block) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return false;
  // NoTrailer and Damaged return true with no blocks delivered, so callers must check kind to tell
  // an empty movie from no movie.
  if (movie.kind != AppendedMovie::Found) return true;
  uint8_t buffer[kAppendedReadBlock];
  uint64_t done = 0;
  while (done < movie.length) {
    size_t want = size_t(movie.length - done < sizeof buffer ? movie.length - done : sizeof buffer);
    ssize_t n = ::pread(fd.fd, buffer, want, off_t(movie.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    block(buffer, size_t(n));
    done += uint64_t(n);
  }
  return true;
}

bool readAppendedMovie(const std::string& path, const AppendedMovie& movie,
                       std::vector<uint8_t>& bytes) {
  return readAppendedMovie(path, movie, [&bytes](const uint8_t* data, size_t n) {
    bytes.insert(bytes.end(), data, data + n);
  });
}

std::string selfExecutablePath() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  // readlink adds no terminator, so the string is cut to the n bytes it returned.
  path.resize(size_t(n));
  return path;
}

bool writeProjector(const std::string& executable, const uint8_t* movie, uint32_t length,
                    const std::string& target, std::string& reason) {
  if (!copyFile(executable, target, reason)) return false;
  // Any failure after the copy removes the target, so no half-written projector is left behind.
  auto fail = [&](const char* what) {
    reason = std::string(what) + " " + target + ": " + std::strerror(errno);
    ::unlink(target.c_str());
    return false;
  };
  Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.fd < 0) return fail("cannot open");
  // A player that is itself a projector carries a movie to replace.
  AppendedMovie old = trailerOf(fd.fd);
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return fail("cannot read");
  // When the copied executable is itself a projector, writing starts over its old movie; otherwise
  // it starts at the end of the copy.
  off_t at = old.kind == AppendedMovie::Found ? off_t(old.offset) : st.st_size;
  uint8_t trailer[kProjectorTrailerBytes];
  encodeProjectorTrailer(length, trailer);
  if (!writeFully(fd.fd, movie, length, at)) return fail("cannot write");
  at += off_t(length);
  if (!writeFully(fd.fd, trailer, sizeof trailer, at)) return fail("cannot write");
  at += off_t(sizeof trailer);
  // This matters when the new movie is shorter than the old one. Without it, old bytes would
  // remain after the new trailer and the trailer would no longer be last.
  if (::ftruncate(fd.fd, at) != 0) return fail("cannot write");
  if (::close(std::exchange(fd.fd, -1)) != 0) return fail("cannot write");
  return true;
}

}  // namespace lumora
