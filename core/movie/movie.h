#pragma once
// One loaded movie: the whole uncompressed stream in one buffer, its header
// fields, its loading state and its dictionary. It is also the Timeline of
// its main tag list.
//
// Invariants. The buffer is allocated once, when the file header is complete,
// with fileLength + 1 zeroed bytes, and never moves or grows: characters,
// timelines and queued actions keep positions into it. Bytes [0, bytesPresent)
// hold the stream as it arrived (inflated for "QMZ"); bytesPresent never
// exceeds fileLength. The stored stream always reads "QMU": a compressed
// movie's magic is rewritten once its header is copied in. The declared file
// length is untrusted: above settings.maxMovieBytes the movie fails with
// kOutOfMemory before anything of that size is allocated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/movie/control_tag_handler.h"
#include "core/movie/dictionary.h"
#include "base/fixed.h"
#include "base/geometry.h"
#include "core/movie/movie_host.h"
#include "core/stage/timeline.h"

namespace lumora {

struct MovieSettings {
  // Largest declared file length accepted, in bytes (the --max-movie-mb
  // option). Lengths of 2^31 - 1 or more are refused whatever it says.
  uint32_t maxMovieBytes = 512u << 20;
};

// Where and why loading or walking the movie stopped on bad data.
struct MovieFault {
  int32_t offset = -1;
  std::string reason;
  bool isSet() const { return offset >= 0; }
};

// T_EXPORT entry; the export table proper belongs to the loader of levels.
struct MovieExport {
  const char* name = nullptr;
  Character* character = nullptr;
};

// An entry of the font name table: style bits over a space, then the name.
struct MovieFontName {
  std::string key;
  Character* font = nullptr;
};

class Movie : public Timeline {
 public:
  enum : int32_t { kStatusOk = 0, kStatusInvalid = -1, kStatusOutOfMemory = -2 };
  static constexpr int32_t kAllFramesLoaded = 16000;
  static constexpr int32_t kFileHeaderBytes = 8;
  // Enough for a frame rectangle whose fields are at most 16 bits wide.
  static constexpr int32_t kMinHeaderBytes = 21;

  explicit Movie(MovieSettings settings = {});
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // Appends newly arrived bytes, inflating them for "QMZ", then counts the
  // frames that became complete.
  void pushData(const uint8_t* bytes, size_t count);
  // After each pushData and once when the source ends: starts the player
  // for level 0, fires the load event once for other movies.
  void checkStart();
  // The file or transfer ended: no more bytes will come. A movie whose
  // header promised more is complete with the frames that arrived.
  void endSource();
  // Back to the empty state, ready for a new load.
  void reset();

  // Corrupt data: remember the first fault and ask the host to quit.
  void requestQuit(int32_t offset, std::string reason);

  bool allBytesPresent() const { return fileLength >= 0 && bytesPresent >= fileLength; }
  // Nothing more will arrive, so nothing may wait for it.
  bool dataEnded() const { return allBytesPresent() || sourceEnded; }
  // The main tag list of a movie that ended short stops after its last
  // complete frame: the tags of a frame that did not fully arrive are not run.
  bool listEndsAt(int32_t position) const {
    return sourceEnded && !allBytesPresent() && position >= framesEnd;
  }
  // No more bytes can arrive through the inflater (stream end or error).
  bool inflaterDone() const { return compressed && inflaterFinished; }
  int32_t frameWidthPixels() const { return (frameRect.xmax - frameRect.xmin) / 20; }
  int32_t frameHeightPixels() const { return (frameRect.ymax - frameRect.ymin) / 20; }

  MovieSettings settings;
  MovieHost* host;
  ControlTagHandler* controlHandler;
  int32_t level = 0;  // -1 for movies that are not levels
  // Given by the player when the movie joins it, never reused: tells a
  // movie apart from a released one that had the same address.
  uint64_t serial = 0;
  std::string url;    // where the movie came from, absolute; "" when unknown

  // Loading state.
  uint8_t* buffer = nullptr;
  int32_t fileLength = -1;
  int32_t bytesPresent = 0;
  uint8_t headerBytes[kFileHeaderBytes] = {};
  int32_t headerFill = 0;
  bool compressed = false;
  bool inflaterFinished = false;
  int inflateResult = 0;  // zlib's last result once finished
  bool headerRead = false;
  int32_t framesLoaded = -1;
  int32_t scanPosition = 0;
  int32_t framesEnd = 0;  // offset after the last complete T_SHOW_FRAME
  bool sourceEnded = false;
  int32_t status = kStatusOk;
  int64_t surplusBytes = 0;  // bytes pushed past the declared length, dropped
  bool loadEventFired = false;
  bool isDataTarget = false;  // a network-stream load: bytes are not parsed
  MovieFault fault;
  bool quitRequested = false;

  // Header fields.
  uint8_t version = 0;
  bool caseSensitiveNames = false;
  Rect frameRect;
  Fixed frameRate = 0;     // 16.16 frames per second
  int32_t frameDelay = 0;  // milliseconds per frame

  // Definitions.
  Dictionary dictionary;
  std::vector<MovieExport> exports;
  std::vector<MovieFontName> fontNames;
  int32_t jpegTablesData = 0;    // body of the first T_JPEG_TABLES, 0 = none
  int32_t jpegTablesLength = 0;
  bool hasScriptLimits = false;
  uint16_t maxRecursion = 0;
  int32_t scriptTimeoutMs = 0;

  // Imports: set by the loader of levels; while waiting, doTag waits.
  const char* importUrl = nullptr;
  int32_t importListPosition = 0;
  bool importWaiting = false;
  bool isImportSource = false;
  bool initActionsSupplied = false;  // its init actions went to an importer
  bool loadedAsRawData = false;

 private:
  struct Inflater;

  bool takeFileHeader(const uint8_t*& bytes, size_t& count);
  bool startBuffer();
  void appendBody(const uint8_t* bytes, size_t count);
  void inflateBody(const uint8_t* bytes, size_t count);
  void scanFrames();
  bool readMovieHeader();
  void fail(int32_t newStatus, int32_t offset, std::string reason);

  std::unique_ptr<Inflater> inflater_;
  bool scanStopped_ = false;
};

// Frame delay in milliseconds for an 8.8 frame-rate field: 1000 / fps
// truncated, 1 for a rate of 0.
int32_t frameDelayForRate(uint16_t rate);

}  // namespace lumora
