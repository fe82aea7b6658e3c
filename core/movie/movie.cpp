#include "core/movie/movie.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "format/tag_codes.h"
#include "format/tag_header.h"

namespace lumora {

struct Movie::Inflater {
  z_stream stream{};
};

namespace {

// zlib takes at most a uInt of input per call.
constexpr size_t kMaxInflateInput = size_t{1} << 30;

}  // namespace

int32_t frameDelayForRate(uint16_t rate) {
  if (rate == 0) return 1;
  return static_cast<int32_t>(65536000u / (uint32_t{rate} * 256u));
}

Movie::Movie(MovieSettings s) : settings(s), host(&nullMovieHost()), controlHandler(&nullControlTagHandler()) {
  movie = this;
}

Movie::~Movie() { reset(); }

void Movie::reset() {
  if (inflater_) {
    if (!inflaterFinished) inflateEnd(&inflater_->stream);
    inflater_.reset();
  }
  std::free(buffer);
  buffer = nullptr;
  // The tag-list part of the timeline goes back to its empty state; the play
  // state and the player links belong to the player, which resets them.
  cursor = StreamCursor();
  startPosition = listLength = 0;
  ended = seeking = streamReadAhead = false;
  currentFrame = -1;
  frameCount = status = labelPosition = 0;
  fileLength = -1;
  bytesPresent = 0;
  headerFill = 0;
  compressed = false;
  inflaterFinished = false;
  inflateResult = 0;
  headerRead = false;
  framesLoaded = -1;
  scanPosition = 0;
  framesEnd = 0;
  sourceEnded = false;
  status = kStatusOk;
  surplusBytes = 0;
  loadEventFired = false;
  fault = MovieFault();
  quitRequested = false;
  version = 0;
  caseSensitiveNames = false;
  frameRect = Rect();
  frameRate = 0;
  frameDelay = 0;
  dictionary.clear();
  exports.clear();
  fontNames.clear();
  jpegTablesData = jpegTablesLength = 0;
  hasScriptLimits = false;
  maxRecursion = 0;
  scriptTimeoutMs = 0;
  importUrl = nullptr;
  importListPosition = 0;
  importWaiting = false;
  initActionsSupplied = false;
  scanStopped_ = false;
}

void Movie::fail(int32_t newStatus, int32_t offset, std::string reason) {
  status = newStatus;
  if (!fault.isSet()) {
    fault.offset = offset;
    fault.reason = std::move(reason);
  }
}

void Movie::requestQuit(int32_t offset, std::string reason) {
  if (!fault.isSet()) {
    fault.offset = offset;
    fault.reason = std::move(reason);
  }
  quitRequested = true;
  host->requestQuit(*this);
}

void Movie::pushData(const uint8_t* bytes, size_t count) {
  if (isDataTarget) {
    host->dataTargetBytes(*this, bytes, count);
    return;
  }
  if (status != kStatusOk || !bytes) return;
  if (fileLength < 0 && !takeFileHeader(bytes, count)) return;
  if (compressed)
    inflateBody(bytes, count);
  else
    appendBody(bytes, count);
  scanFrames();
}

// Stages bytes until the 8-byte file header is complete, then checks it and
// allocates the buffer. Returns false while the header is incomplete or when
// it failed.
bool Movie::takeFileHeader(const uint8_t*& bytes, size_t& count) {
  while (headerFill < kFileHeaderBytes && count > 0) {
    headerBytes[headerFill++] = *bytes++;
    --count;
  }
  if (headerFill < kFileHeaderBytes) return false;

  const uint8_t* h = headerBytes;
  if (h[0] != 'Q' || h[1] != 'M' || (h[2] != 'U' && h[2] != 'Z')) {
    char magic[4] = {static_cast<char>(h[0]), static_cast<char>(h[1]), static_cast<char>(h[2]), 0};
    for (char& ch : magic)
      if (ch && (ch < 0x20 || ch > 0x7E)) ch = '?';
    fail(kStatusInvalid, 0, std::string("bad magic \"") + magic + "\" (expected \"QMU\" or \"QMZ\")");
    return false;
  }
  compressed = h[2] == 'Z';
  version = h[3];
  caseSensitiveNames = version > 6;
  host->fileHeaderKnown(*this);

  const uint32_t declared = static_cast<uint32_t>(h[4]) | static_cast<uint32_t>(h[5]) << 8 |
                            static_cast<uint32_t>(h[6]) << 16 | static_cast<uint32_t>(h[7]) << 24;
  // The stored length is signed: 2^31 and above reads as negative, which is
  // below the 8-byte minimum.
  if (declared < 8 || declared >= 0x80000000u) {
    fail(kStatusInvalid, 4, "file length " + std::to_string(declared) + " is not a valid movie length");
    return false;
  }
  if (declared > settings.maxMovieBytes || declared >= 0x7FFFFFFFu) {
    fail(kStatusOutOfMemory, 4,
         "file length " + std::to_string(declared) + " is above the limit of " +
             std::to_string(settings.maxMovieBytes) + " bytes");
    return false;
  }
  fileLength = static_cast<int32_t>(declared);
  return startBuffer();
}

bool Movie::startBuffer() {
  if (compressed) {
    inflater_ = std::make_unique<Inflater>();
    if (inflateInit_(&inflater_->stream, "1.1.3", static_cast<int>(sizeof(z_stream))) != Z_OK) {
      inflater_.reset();
      fail(kStatusOutOfMemory, 8, "cannot start the inflater");
      return false;
    }
  }
  // calloc: pages not yet written stay untouched, so a large declared
  // length costs address space, not memory, until the bytes arrive.
  buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(fileLength) + 1, 1));
  if (!buffer) {
    fail(kStatusOutOfMemory, 4, "cannot allocate " + std::to_string(fileLength) + " bytes for the movie");
    return false;
  }
  std::memcpy(buffer, headerBytes, kFileHeaderBytes);
  if (compressed) buffer[2] = 'U';
  bytesPresent = kFileHeaderBytes;

  cursor = StreamCursor(buffer, fileLength, kFileHeaderBytes);
  cursor.version = version;
  startPosition = kFileHeaderBytes;
  listLength = fileLength - kFileHeaderBytes;
  scanPosition = kFileHeaderBytes;
  return true;
}

void Movie::appendBody(const uint8_t* bytes, size_t count) {
  const size_t room = static_cast<size_t>(fileLength - bytesPresent);
  const size_t take = count < room ? count : room;
  if (take) std::memcpy(buffer + bytesPresent, bytes, take);
  bytesPresent += static_cast<int32_t>(take);
  surplusBytes += static_cast<int64_t>(count - take);
}

// Inflates straight into the buffer: one inflate call per block of input,
// the output window being everything not yet filled.
void Movie::inflateBody(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (inflaterFinished || bytesPresent >= fileLength) {
      surplusBytes += static_cast<int64_t>(count);
      return;
    }
    z_stream& z = inflater_->stream;
    const size_t chunk = count < kMaxInflateInput ? count : kMaxInflateInput;
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(chunk);
    z.next_out = buffer + bytesPresent;
    z.avail_out = static_cast<uInt>(fileLength - bytesPresent);
    const int result = inflate(&z, Z_NO_FLUSH);
    bytesPresent = fileLength - static_cast<int32_t>(z.avail_out);
    const size_t used = chunk - z.avail_in;
    bytes += used;
    count -= used;
    if (result != Z_OK && result != Z_BUF_ERROR) {
      inflateResult = result;
      inflaterFinished = true;
      inflateEnd(&z);
      surplusBytes += static_cast<int64_t>(count);
      return;
    }
    if (used < chunk && bytesPresent < fileLength) return;  // no progress possible
  }
}

// The movie header sits right after the file header: the frame rectangle,
// the 8.8 frame rate and the frame count. It is read once all the bytes the
// rectangle needs are present (at least 21, which covers 16-bit fields).
bool Movie::readMovieHeader() {
  const int32_t needed = kFileHeaderBytes + encodedRectBytes(buffer[kFileHeaderBytes]) + 4;
  if (bytesPresent < kMinHeaderBytes || bytesPresent < needed) return false;
  StreamCursor c(buffer, fileLength, kFileHeaderBytes);
  frameRect = c.readRect();
  const uint16_t rate = c.readU16();
  const uint16_t frames = c.readU16();
  frameRate = static_cast<Fixed>(uint32_t{rate} << 8);
  frameDelay = frameDelayForRate(rate);
  frameCount = frames;
  startPosition = c.position;
  listLength = fileLength - c.position;
  scanPosition = c.position;
  framesEnd = c.position;
  cursor.position = c.position;
  cursor.align();
  currentFrame = -1;
  headerRead = true;
  if (level == 0) host->resizeToMovie(*this, frameWidthPixels(), frameHeightPixels());
  return true;
}

void Movie::scanFrames() {
  if (!buffer) return;
  if (!headerRead && !readMovieHeader()) {
    const bool noMoreBytes = allBytesPresent() || inflaterDone();
    if (noMoreBytes) fail(kStatusInvalid, bytesPresent, "movie ends inside its header");
    return;
  }
  if (allBytesPresent()) {
    framesLoaded = kAllFramesLoaded;
    return;
  }
  if (scanStopped_) return;

  StreamCursor c(buffer, fileLength, scanPosition);
  for (;;) {
    TagHeaderInfo info;
    const int code = readTagHeader(c, bytesPresent, &info);
    if (code == kTagIncomplete) break;
    if (code == kTagCorrupt) {
      scanStopped_ = true;
      requestQuit(info.start, describeTagHeaderFault(info));
      break;
    }
    c.position = c.tagEnd;
    scanPosition = c.tagEnd;
    if (code == T_SHOW_FRAME) {
      ++framesLoaded;
      framesEnd = c.tagEnd;
      host->fireClipEvent(*this, kClipEventData);
    }
  }
}

// Encoders that cannot seek back write a placeholder length and frame count;
// a transfer may break off. Either way the frames that arrived are the whole
// movie: its frame count shrinks to them and every wait for more data ends.
void Movie::endSource() {
  if (status != kStatusOk || isDataTarget || !buffer || sourceEnded) return;
  sourceEnded = true;
  if (!headerRead || allBytesPresent()) return;
  const int32_t arrived = framesLoaded + 1;
  if (frameCount > arrived) frameCount = arrived;
  framesLoaded = kAllFramesLoaded;
}

void Movie::checkStart() {
  if (status != kStatusOk || isDataTarget) return;
  if (level == 0) {
    host->startPlayer(*this);
    return;
  }
  const bool anyFrame = framesLoaded >= 0 || allBytesPresent();
  if (!loadEventFired && anyFrame) {
    loadEventFired = true;
    host->fireClipEvent(*this, kClipEventLoad);
  }
}

}  // namespace lumora
