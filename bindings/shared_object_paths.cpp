/*
 * Turns movie URLs, names and local paths into storage paths under the player's data folder. Each
 * piece is first checked with validSharedObjectText or validStorageHost. Paths are then
 * normalised, so "." and ".." are applied and a climb above the start fails. The folder, the
 * chosen directory, the name and ".sol" are joined; settingsObjectPlace uses a folder starting
 * with "#", which validStorageHost and so domainFolderOf reject.
 */
#include "bindings/shared_object_paths.h"

#include <cctype>
#include <vector>

#include "net/url_record.h"

namespace lumora {

namespace {

constexpr std::string_view kLocalFolder = "#localhost";
// "#" starts no host, and "#localhost" is the only folder of that kind a
// movie reaches.
constexpr std::string_view kSettingsFolder = "#lumora";

// Splits on '/' and keeps empty segments: "/a//b/" gives "", "a", "", "b", "".
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The path with "." and ".." applied; none when ".." climbs above its start.
std::optional<std::string> normalized(std::string_view path) {
  std::vector<std::string_view> kept;
  for (std::string_view s : segments(path)) {
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(s);
  }
  std::string out;
  for (std::string_view s : kept) {
    out += '/';
    out += s;
  }
  return out;
}

// The path of a URL without its query or fragment.
std::string_view plainPath(std::string_view path) {
  const size_t cut = path.find_first_of("?#");
  return cut == std::string_view::npos ? path : path.substr(0, cut);
}

// Whole segments are compared by giving both a trailing slash, so "/a" leads "/a/b" but not "/ab".
bool startsPath(std::string_view prefix, std::string_view path) {
  std::string a(prefix), b(path);
  if (a.empty() || a.back() != '/') a += '/';
  if (b.empty() || b.back() != '/') b += '/';
  return b.compare(0, a.size(), a) == 0;
}

}  // namespace

// Rejects control characters, the listed punctuation and the space, and any "//". The text must
// also normalise without climbing above its start.
bool validSharedObjectText(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20) return false;
    if (std::string_view("~&\\;:\"',<>? #").find(char(c)) != std::string_view::npos) return false;
  }
  if (text.find("//") != std::string_view::npos) return false;
  return normalized(text).has_value();
}

bool validStorageHost(std::string_view host) {
  // Hosts hold at most 253 characters. A bracketed form needs at least two characters inside, each
  // a hex digit, ':' or '.'. Otherwise each dot-separated label has 1 to 63 letters, digits, '-'
  // or '_' and no leading '-', so a trailing dot fails.
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {
    if (host.size() < 4 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
  }
  size_t start = 0;
  while (start <= host.size()) {
    const size_t dot = host.find('.', start);
    const size_t end = dot == std::string_view::npos ? host.size() : dot;
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    start = end + 1;
  }
  return true;
}

std::optional<SharedObjectPlace> sharedObjectPlace(std::string_view movieUrl, std::string_view name,
                                                   const std::optional<std::string>& localPath) {
  if (name.empty() || !validSharedObjectText(name)) return std::nullopt;
  if (localPath && !validSharedObjectText(*localPath)) return std::nullopt;
  const URLRecord url = parseURL(movieUrl);
  SharedObjectPlace place;
  std::string moviePath;
  // File URLs share the #localhost folder and keep their whole path, with no domain. HTTP and FTP
  // URLs use the host as folder and domain, and their query and fragment are cut off. Any other
  // kind gives none.
  if (url.kind == UrlKind::File) {
    place.localFile = true;
    place.folder = kLocalFolder;
    moviePath = url.path;
  } else if (url.kind == UrlKind::Http || url.kind == UrlKind::Ftp) {
    if (!validStorageHost(url.host)) return std::nullopt;
    place.folder = url.host;
    place.domain = url.host;
    moviePath = std::string(plainPath(url.path));
  } else {
    return std::nullopt;
  }
  const std::optional<std::string> movie = normalized(moviePath);
  if (!movie) return std::nullopt;
  std::string folderPath = *movie;
  if (localPath) {
    const std::optional<std::string> given = normalized(*localPath);
    // A local path must lead the movie's path by whole segments: for a movie at /games/x.swf,
    // "/games" is accepted and "/other" is not.
    if (!given || !startsPath(*given, *movie)) return std::nullopt;
    folderPath = *given;
  }
  if (place.localFile) {
    // In local-file paths each ':' becomes "_VOL", so "/C:/x" becomes "/C_VOL/x".
    for (size_t at; (at = folderPath.find(':')) != std::string::npos;) folderPath.replace(at, 1, "_VOL");
  }
  // The name as its parent references leave it; one with folders is kept
  // apart from plain names by a number sign.
  std::string stored = normalized(name).value_or("/").substr(1);
  if (stored.empty()) return std::nullopt;
  if (stored.find('/') != std::string::npos) stored.insert(0, "#");
  const std::optional<std::string> file = normalized(folderPath + "/" + stored);
  if (!file) return std::nullopt;
  place.path = place.folder + *file + ".sol";
  return place;
}

SharedObjectPlace settingsObjectPlace(std::string_view name) {
  SharedObjectPlace place;
  place.folder = kSettingsFolder;
  place.path = std::string(kSettingsFolder) + "/support/lumoraplayer/sys/" + std::string(name) + ".sol";
  return place;
}

std::optional<std::string> domainFolderOf(std::string_view url) {
  // A bare domain, as the settings panel names one.
  if (url.find(':') == std::string_view::npos) {
    if (validStorageHost(url)) return std::string(url);
    return std::nullopt;
  }
  const URLRecord record = parseURL(url);
  if (record.kind == UrlKind::File) return std::string(kLocalFolder);
  if ((record.kind == UrlKind::Http || record.kind == UrlKind::Ftp) && validStorageHost(record.host))
    return record.host;
  return std::nullopt;
}

}  // namespace lumora
