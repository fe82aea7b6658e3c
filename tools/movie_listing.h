#pragma once
// The listing behind qmvdump: the file and movie headers, then every tag with
// its offset (in the uncompressed stream), name and body length, grouped by
// frame, with sprite contents nested. Bodies are described by a printer per
// tag code, so richer printers (shape and action disassembly) plug in
// without touching the walk.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/movie/movie.h"
#include "format/stream_cursor.h"

namespace lumora {

// One tag handed to a body printer: the cursor is at the body, tagCode and
// tagEnd are set, and its limit is the tag end.
struct ListedTag {
  const Movie& movie;
  StreamCursor cursor;
  int depth;  // 0 for the main list, 1 inside a sprite, ...
};

// Writes the text that follows "len N" on the tag's line (start it with
// ": "), and may write further lines, each starting with `indent`.
using TagBodyPrinter = void (*)(ListedTag& tag, std::ostream& out, const std::string& indent);

// Installs a printer for a tag code (0..1023); null restores the default.
void setTagBodyPrinter(int code, TagBodyPrinter printer);
TagBodyPrinter tagBodyPrinter(int code);

struct ListingOptions {
  MovieSettings movieSettings;
  // Deepest sprite nesting whose contents are listed.
  int maxSpriteDepth = 16;
};

enum : int { kListingOk = 0, kListingStopped = 2 };

// Lists a whole movie file. Returns kListingOk for a well-formed movie, or
// kListingStopped with `stopReason` set to one line saying where and why the
// listing stopped ("corrupt tag header at offset 0x1A: ...").
int listMovie(const uint8_t* bytes, size_t size, std::ostream& out, std::string* stopReason,
              const ListingOptions& options = {});

}  // namespace lumora
