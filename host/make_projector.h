#pragma once
// Making a projector from a loaded movie: the player executable followed by
// the movie's whole stream as the player holds it (uncompressed, "QMU")
// and the trailer. Only a movie that arrived completely can be written.
#include <string>

namespace lumora {

class Movie;

// Whether every byte of the movie arrived and its header was good.
bool movieCompletelyLoaded(const Movie& movie);

// Writes `target` from this executable and `movie`; false with a one-line
// reason.
bool createProjector(const Movie& movie, const std::string& target, std::string& reason);

// `lumora --make-projector MOVIE -o OUT`: loads MOVIE as level 0 would be
// loaded and writes OUT. Returns the program's exit status.
int makeProjectorFromFile(const std::string& moviePath, const std::string& target,
                          std::string& reason);

}  // namespace lumora
