#pragma once
// Where a movie named by a person comes from (the command line, Open, a
// dropped file, the Recent Files list): a file or a URL, read whole before
// anything plays, and the one-line reason when it cannot be played. The
// window and the headless run use the same words and the same exit
// statuses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/movie/movie.h"
#include "core/player/player.h"

namespace lumora {

// The text as typed: surrounding double quotes go, a file: URL becomes its
// path.
std::string movieLocation(const std::string& text);

bool isNetworkLocation(const std::string& location);

// The seconds a movie named by URL may take to arrive.
constexpr int32_t kMovieDownloadSeconds = 60;

// False with the reason ("movie not found: PATH", "not a movie file: PATH"
// for a folder, "cannot open movie: PATH (...)").
bool readMovieFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);

// False with the reason: what the network said, the URL named.
bool readMovieUrl(const std::string& url, size_t maxBytes, std::vector<uint8_t>& bytes,
                  std::string& reason);

// Why level 0 did not start once all its bytes were given.
std::string loadFailure(const Movie& movie);

// Whether these bytes start a player built with `settings`: false with the
// reason, "corrupt movie: ..." for data that makes the player quit.
bool checkMovieBytes(const uint8_t* data, size_t size, const PlayerSettings& settings,
                     std::string& reason);

// What the movie file held once it has ended: its complete frames,
// whatever its header says, and whether bytes were missing.
struct FramesInFile {
  int32_t frames = 0;
  bool truncated = false;
};
FramesInFile framesInFile(const Movie& movie);

// The last part of a location, for the window's title.
std::string locationName(const std::string& location);

}  // namespace lumora
