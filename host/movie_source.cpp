/*
 * Turns typed text into a location, reads a file or downloads a URL whole, and words a one-line
 * reason for each failure. checkMovieBytes loads the bytes in a throwaway Player and falls back on
 * loadFailure to explain why level 0 did not start. framesInFile walks the tag headers of a loaded
 * buffer to count its complete frames.
 */
#include "host/movie_source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/ascii_text.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "host/movie_feed.h"
#include "net/local_file_fetcher.h"
#include "net/url_record.h"
#include "net/whole_download.h"

namespace lumora {

std::string movieLocation(const std::string& text) {
  std::string location = text;
  // Only a matching pair of quotes is removed; a lone quote at one end stays.
  if (location.size() >= 2 && location.front() == '"' && location.back() == '"') {
    location = location.substr(1, location.size() - 2);
  }
  if (startsWithIgnoringCase(location, "file:")) {
    std::string path;
    if (LocalFileFetcher::localPath(location, path)) location = path;
  }
  return location;
}

bool isNetworkLocation(const std::string& location) {
  const URLRecord record = parseURL(location);
  return record.kind == UrlKind::Http || record.kind == UrlKind::Ftp;
}

bool readMovieFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    reason = "not a movie file: " + path + " is a folder";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    const int code = errno;
    reason = code == ENOENT ? "movie not found: " + path
                            : "cannot open movie: " + path + " (" + std::strerror(code) + ")";
    return false;
  }
  uint8_t block[kMovieFeedBlock];
  for (;;) {
    // A short read means either end of file or an error; ferror below tells them apart, and bytes
    // read before an error are still kept in the vector.
    const size_t n = std::fread(block, 1, sizeof block, file);
    bytes.insert(bytes.end(), block, block + n);
    if (n < sizeof block) break;
  }
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) reason = "cannot read movie: " + path;
  return !failed;
}

bool readMovieUrl(const std::string& url, size_t maxBytes, std::vector<uint8_t>& bytes,
                  std::string& reason) {
  WholeDownload download = downloadWhole(url, NetSettings(), kMovieDownloadSeconds, maxBytes);
  if (!download.ok) {
    // A missing movie is told apart only by searching the download's reason text for status 404 or
    // 410.
    const bool missing = download.reason.find("status 404") != std::string::npos ||
                         download.reason.find("status 410") != std::string::npos;
    reason = (missing ? "movie not found: " : "cannot load movie: ") + url + " (" + download.reason + ")";
    return false;
  }
  bytes = std::move(download.bytes);
  return true;
}

std::string loadFailure(const Movie& movie) {
  // A header that says what is wrong with it says so.
  if (movie.status == Movie::kStatusInvalid)
    return "not a QMV movie (invalid file header" + (movie.fault.isSet() ? ": " + movie.fault.reason : "") + ")";
  if (movie.status == Movie::kStatusOutOfMemory) return "movie too large (see --max-movie-mb)";
  if (!movie.headerRead) return "movie ends before its header";
  return "movie has no complete frame";
}

// A player of its own, with no parts plugged in, loads the bytes as the
// real one would: corrupt data and missing frames show without touching
// the movie that is playing.
bool checkMovieBytes(const uint8_t* data, size_t size, const PlayerSettings& settings,
                     std::string& reason) {
  Player trial(nullptr, settings);
  feedLevel0(trial, data, size);
  // The quit is checked before started(), so data that stops the player is reported as corrupt
  // rather than as a load failure.
  if (trial.quitRequested()) {
    reason = "corrupt movie: " + trial.quitReason();
    return false;
  }
  if (!trial.started()) {
    reason = loadFailure(trial.level0());
    return false;
  }
  return true;
}

FramesInFile framesInFile(const Movie& movie) {
  FramesInFile found;
  if (!movie.buffer || !movie.headerRead || movie.fileLength < 0) return found;
  // Tags are read only up to the bytes that arrived: a file length of 500 with 300 bytes present
  // gives present 300 and truncated true.
  const int32_t present = movie.bytesPresent < movie.fileLength ? movie.bytesPresent : movie.fileLength;
  found.truncated = present < movie.fileLength;
  StreamCursor c(movie.buffer, movie.fileLength, movie.startPosition);
  for (;;) {
    const int code = readTagHeader(c, present);
    // A negative code stops the walk; otherwise the cursor jumps to tagEnd, so only headers are
    // read and tag bodies are never parsed.
    if (code < 0) break;
    c.position = c.tagEnd;
    if (code == T_SHOW_FRAME) ++found.frames;
    if (code == T_END) break;
  }
  return found;
}

std::string locationName(const std::string& location) {
  std::string name = location;
  const size_t end = name.find_first_of("?#");
  if (isNetworkLocation(name) && end != std::string::npos) name.resize(end);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace lumora
