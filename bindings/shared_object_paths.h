#pragma once
// Where a local shared object is stored, relative to the player's data
// folder: the domain's folder (the movie's host, or "#localhost" for
// local files), the local path (or the movie's own path), then the name
// and ".sol". Names, local paths and hosts come from movies and URLs, so
// each is checked before it becomes part of a path: no character that a
// file name should not hold, no "//", no ".." that climbs, a host that is
// a host name or an address. The player's own settings live in a folder
// that no domain can name.
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

struct SharedObjectPlace {
  std::string folder;  // the domain's folder
  std::string path;    // the file, inside the folder
  std::string domain;  // the domain text of the settings ("" for local files)
  bool localFile = false;
};

// Whether a name or local path given by a movie may be used.
bool validSharedObjectText(std::string_view text);
// Whether a host may name a folder: a host name or an IPv4 or bracketed
// IPv6 address.
bool validStorageHost(std::string_view host);

// The place of object `name` for a movie at `movieUrl`; `localPath` when
// the movie gave one. None when anything is invalid or the local path is
// not a leading part of the movie's own path.
std::optional<SharedObjectPlace> sharedObjectPlace(std::string_view movieUrl, std::string_view name,
                                                   const std::optional<std::string>& localPath);
// The place of one of the player's own settings objects.
SharedObjectPlace settingsObjectPlace(std::string_view name);
// The folder of the domain a URL names (deleteAll, getDiskUsage); none when
// the URL names no valid one.
std::optional<std::string> domainFolderOf(std::string_view url);

}  // namespace lumora
