#pragma once
// What a Movie asks of the player that loads it. Every operation has a
// do-nothing default, so a movie can be loaded and walked on its own (tests,
// qmvdump, fuzzing); the player overrides them.
#include <cstddef>
#include <cstdint>

#include "format/stream_cursor.h"

namespace lumora {

class Movie;

// Clip events the loader raises on a movie's root.
enum : uint32_t {
  kClipEventLoad = 0x1,
  kClipEventData = 0x100,
};

class MovieHost {
 public:
  virtual ~MovieHost() = default;

  // Corrupt data: the player quits at its next tick. The movie has already
  // recorded where and why (Movie::fault).
  virtual void requestQuit(Movie& movie) {}
  // The file header is known: the level's script root learns the version,
  // and a movie loaded from a URL converts its URL texts and variables.
  virtual void fileHeaderKnown(Movie& movie) {}
  // Level 0's movie header was read; frame size in pixels.
  virtual void resizeToMovie(Movie& movie, int32_t width, int32_t height) {}
  // checkStart for level 0: show frame 0 and start the player once it can.
  virtual void startPlayer(Movie& movie) {}
  // Raise a clip event (kClipEvent...) on the movie's root, deferred.
  virtual void fireClipEvent(Movie& movie, uint32_t event) {}
  // T_BACKGROUND: the display list takes the color when `priority` beats
  // the priority of the color it has.
  virtual void setBackground(Movie& movie, Rgba color, int priority) {}
  // T_IMPORT read: start loading `url`, whose import list is at `listPosition`.
  virtual void beginImport(Movie& movie, const char* url, int32_t listPosition) {}
  // Bytes for a data-target movie (a network-stream load); dropped by default.
  virtual void dataTargetBytes(Movie& movie, const uint8_t* bytes, size_t count) {}
  // A T_SCRIPT_LIMITS tag of the movie was read (the last one read wins).
  virtual void scriptLimitsRead(Movie& movie) {}
};

// The host a Movie uses until the player installs its own.
MovieHost& nullMovieHost();

}  // namespace lumora
