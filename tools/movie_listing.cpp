/*
 * Prints a readable listing of a movie file: the file header, the movie header, then every tag
 * with its offset, name and body length, grouped under frame lines. Movie parses the header from
 * the pushed bytes. Lister walks each tag list with a StreamCursor and readTagHeader, listing
 * sprite contents recursively with deeper indent. A body summary comes from a 1024-entry table of
 * printers indexed by tag code, and callers may replace entries through setTagBodyPrinter. The
 * first bad data stops the listing, and its reason is returned to the caller.
 */
#include "tools/movie_listing.h"

#include <zlib.h>

#include <array>
#include <cstdio>

#include "format/tag_codes.h"
#include "format/tag_header.h"

namespace lumora {

namespace {

// Uppercase hex with a 0x prefix, so 255 becomes "0xFF".
std::string hexOffset(int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
  return text;
}

std::string tagLabel(int code) {
  const char* name = tagName(code);
  // Codes without a name print as "tag 77".
  return name ? name : "tag " + std::to_string(code);
}

// Default body printers ---------------------------------------------------

void printNothing(ListedTag&, std::ostream&, const std::string&) {}

void printId(ListedTag& tag, std::ostream& out, const std::string&) {
  // These tags begin with a u16 character id.
  out << ": id " << tag.cursor.readU16();
}

void printBackground(ListedTag& tag, std::ostream& out, const std::string&) {
  // Reads three color bytes with no alpha.
  const Rgba c = tag.cursor.readColor(false);
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  out << ": color " << text;
}

void printLabel(ListedTag& tag, std::ostream& out, const std::string&) {
  // When no string can be read, nothing is printed.
  if (const char* name = tag.cursor.readString()) out << ": \"" << name << '"';
}

void printScriptLimits(ListedTag& tag, std::ostream& out, const std::string&) {
  const int depth = tag.cursor.readU16();
  const int seconds = tag.cursor.readU16();
  out << ": recursion " << depth << ", time-out " << seconds << " s";
}

void printImport(ListedTag& tag, std::ostream& out, const std::string&) {
  if (const char* url = tag.cursor.readString()) out << ": \"" << url << '"';
}

void printExport(ListedTag& tag, std::ostream& out, const std::string& indent) {
  StreamCursor& c = tag.cursor;
  const int count = c.readU16();
  out << ": " << count << (count == 1 ? " name" : " names");
  // Each id and name pair goes on its own line at the indent supplied. The loop ends on a cursor
  // error or a missing name.
  for (int i = 0; i < count && !c.error; ++i) {
    const int id = c.readU16();
    const char* name = c.readString();
    if (!name) break;
    out << '\n' << indent << "id " << id << " \"" << name << '"';
  }
}

using PrinterTable = std::array<TagBodyPrinter, 1024>;

// Every code starts as printNothing. This table both seeds printers() and supplies the value
// setTagBodyPrinter restores.
PrinterTable defaultPrinters() {
  PrinterTable table;
  table.fill(printNothing);
  for (int code : {T_SHAPE, T_SHAPE2, T_SHAPE3, T_FREE_CHARACTER, T_JPEG_BITS, T_BUTTON, T_BUTTON2, T_FONT,
                   T_FONT2, T_TEXT, T_TEXT2, T_FONT_INFO, T_FONT_INFO2, T_SOUND, T_BUTTON_SOUND,
                   T_BUTTON_CXFORM, T_LOSSLESS, T_LOSSLESS2, T_JPEG2, T_JPEG3, T_EDIT_TEXT, T_MORPH,
                   T_VIDEO_STREAM, T_INIT_ACTION, T_START_SOUND})
    table[code] = printId;
  table[T_BACKGROUND] = printBackground;
  table[T_FRAME_LABEL] = printLabel;
  table[T_SCRIPT_LIMITS] = printScriptLimits;
  table[T_IMPORT] = printImport;
  table[T_EXPORT] = printExport;
  return table;
}

PrinterTable& printers() {
  // Built on first use and kept for the process, so replaced printers affect every later listing.
  static PrinterTable table = defaultPrinters();
  return table;
}

// The walk ----------------------------------------------------------------

// For a movie with fewer bytes than it declares.
std::string truncationReason(const Movie& m, int32_t offset) {
  // Uncompressed data can only be short. Compressed data is reported as corrupt for Z_DATA_ERROR
  // and otherwise as ending early.
  const char* why = !m.compressed                         ? "file is shorter than its declared length"
                    : m.inflateResult == Z_DATA_ERROR ? "compressed data is corrupt"
                                                          : "compressed stream ends early";
  return "truncated at offset " + hexOffset(offset) + ": " + why + " (" + std::to_string(m.bytesPresent) + " of " +
         std::to_string(m.fileLength) + " bytes)";
}

class Lister {
 public:
  // Holds references only, so the movie, stream and options must outlive the Lister.
  Lister(const Movie& movie, std::ostream& out, const ListingOptions& options)
      : movie_(movie), out_(out), options_(options) {}

  // Lists the tag list [start, limit) at `depth`. Returns false when it
  // stopped on bad data (reason_ set).
  bool listTags(int32_t start, int32_t limit, int depth);

  std::string reason_;
  // The position after the top-level T_END, or -1 until that tag is reached.
  int32_t endOfMainList_ = -1;

 private:
  bool stop(const std::string& why);
  void listSprite(StreamCursor& c, int depth, const std::string& indent);

  const Movie& movie_;
  std::ostream& out_;
  const ListingOptions& options_;
};

bool Lister::stop(const std::string& why) {
  // Keeps the earliest reason, so a failure deep in a sprite is not overwritten as the outer lists
  // unwind.
  if (reason_.empty()) reason_ = why;
  return false;
}

bool Lister::listTags(int32_t start, int32_t limit, int depth) {
  StreamCursor c(movie_.buffer, movie_.fileLength, start);
  // For the main list, `limit` is kNoLimit. For a sprite, it is the sprite tag's end.
  c.limit = limit;
  c.version = movie_.version;
  // Four spaces per nesting level, with tags two spaces deeper than their frame line.
  const std::string listIndent(static_cast<size_t>(depth) * 4, ' ');
  const std::string tagIndent = listIndent + "  ";
  int frame = 0;
  bool frameOpen = false;
  for (;;) {
    TagHeaderInfo info;
    const int code = readTagHeader(c, movie_.bytesPresent, &info);
    if (code == kTagCorrupt) {
      // A header that crosses a sprite's end and starts less than two bytes before it had no room
      // for even a short T_END. This is reported as a sprite without T_END rather than as a bad
      // header.
      if (depth > 0 && info.fault == TagHeaderFault::BeyondLimit && info.start + 2 > limit)
        return stop("corrupt sprite at offset " + hexOffset(info.start) + ": no T_END before the end of its tag");
      return stop("corrupt tag header at offset " + hexOffset(info.start) + ": " + describeTagHeaderFault(info));
    }
    if (code == kTagIncomplete) {
      // If bytes are missing from the declared length, the truncation explains the stop. Otherwise
      // the whole file is present and the list itself lacks T_END.
      if (movie_.bytesPresent < movie_.fileLength) return stop(truncationReason(movie_, c.position));
      return stop("truncated at offset " + hexOffset(c.position) + ": tag list ends without T_END");
    }
    const bool isEnd = code == T_END;
    // A frame line is printed only before the first tag of a frame. A T_END right after
    // T_SHOW_FRAME therefore opens no empty frame.
    if (!isEnd && !frameOpen) {
      out_ << listIndent << "frame " << frame << '\n';
      frameOpen = true;
    }
    const std::string& indent = isEnd ? listIndent : tagIndent;
    // The printed length is the body alone: tagEnd minus the position after the header.
    out_ << indent << hexOffset(c.tagStart) << ' ' << tagLabel(code) << " len " << (c.tagEnd - c.position);
    ListedTag tag{movie_, c, depth};
    // The printer's cursor is given the tag's end as its limit.
    tag.cursor.limit = c.tagEnd;
    if (code == T_SPRITE) {
      listSprite(tag.cursor, depth, indent);
      // A failure inside a sprite ends the enclosing lists too.
      if (!reason_.empty()) return false;
    } else {
      printers()[code](tag, out_, indent + "  ");
      out_ << '\n';
    }
    // Moves to the next tag however much of the body the printer consumed.
    c.position = c.tagEnd;
    if (isEnd) {
      if (depth == 0) endOfMainList_ = c.position;
      return true;
    }
    // T_SHOW_FRAME closes the frame, so the next tag opens frame + 1.
    if (code == T_SHOW_FRAME) {
      ++frame;
      frameOpen = false;
    }
  }
}

void Lister::listSprite(StreamCursor& c, int depth, const std::string& indent) {
  const int id = c.readU16();
  const int frames = c.readU16();
  out_ << ": id " << id << ", " << frames << (frames == 1 ? " frame" : " frames") << '\n';
  // Nested lists deeper than the option print only this header line. With maxSpriteDepth 1, a
  // sprite inside a top-level sprite is not expanded.
  if (depth + 1 > options_.maxSpriteDepth) {
    out_ << indent << "  (contents nested too deep, not listed)\n";
    return;
  }
  // The result is not used here; listTags checks reason_ after this returns.
  listTags(c.position, c.tagEnd, depth + 1);
}

// Header ------------------------------------------------------------------

void printFileHeader(const Movie& m, std::ostream& out) {
  const uint8_t* h = m.headerBytes;
  char magic[4] = {};
  // The first three bytes form the magic, with unprintable bytes shown as '?'. magic[3] stays 0 to
  // end the string.
  for (int i = 0; i < 3 && i < m.headerFill; ++i)
    magic[i] = h[i] >= 0x20 && h[i] < 0x7F ? static_cast<char>(h[i]) : '?';
  out << "magic        " << magic << '\n';
  // Version and length need all eight header bytes.
  if (m.headerFill < 8) return;
  // Little-endian, so bytes 10 27 00 00 read as 10000. The top byte is widened before the 24-bit
  // shift so it cannot overflow an int.
  const uint32_t length = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
  out << "version      " << int{h[3]} << '\n';
  out << "file length  " << length << " bytes\n";
}

void printMovieHeader(const Movie& m, std::ostream& out) {
  const Rect& r = m.frameRect;
  out << "frame size   " << m.frameWidthPixels() << " x " << m.frameHeightPixels() << " pixels (" << r.xmin << ", "
      << r.xmax << ", " << r.ymin << ", " << r.ymax << " twips)\n";
  char rate[32];
  // The rate is 16.16 fixed point, so 0x180000 prints as "24.00 fps".
  std::snprintf(rate, sizeof rate, "%.2f fps", m.frameRate / 65536.0);
  out << "frame rate   " << rate << '\n';
  out << "frame count  " << m.frameCount << '\n';
}

}  // namespace

void setTagBodyPrinter(int code, TagBodyPrinter printer) {
  if (code < 0 || code >= 1024) return;
  // Out-of-range codes are ignored. A null printer puts back the default for that code.
  printers()[static_cast<size_t>(code)] = printer ? printer : defaultPrinters()[static_cast<size_t>(code)];
}

TagBodyPrinter tagBodyPrinter(int code) {
  // Returns null for codes outside the table.
  return code >= 0 && code < 1024 ? printers()[static_cast<size_t>(code)] : nullptr;
}

int listMovie(const uint8_t* bytes, size_t size, std::ostream& out, std::string* stopReason,
              const ListingOptions& options) {
  std::string unused;
  // The reason is always written somewhere: to the caller's string or to a local one.
  std::string& reason = stopReason ? *stopReason : unused;
  reason.clear();
  Movie m(options.movieSettings);
  m.level = 1;  // not a player's level 0: no resize request
  m.pushData(bytes, size);

  printFileHeader(m, out);
  // An Ok status with no file length means fewer than 8 bytes were supplied.
  if (m.fileLength < 0 && m.status == Movie::kStatusOk) {
    reason = "truncated at offset " + hexOffset(static_cast<int64_t>(size)) + ": the file header needs 8 bytes";
    return kListingStopped;
  }
  if (m.status == Movie::kStatusOutOfMemory) {
    reason = "out of memory at offset " + hexOffset(m.fault.offset) + ": " + m.fault.reason;
    return kListingStopped;
  }
  if (m.status != Movie::kStatusOk || !m.headerRead) {
    const std::string why = m.status != Movie::kStatusOk ? m.fault.reason : "the movie header is incomplete";
    // The offset is the fault's when the status failed, and otherwise the count of bytes present.
    reason = "invalid file header at offset " + hexOffset(m.status ? m.fault.offset : m.bytesPresent) + ": " + why;
    return kListingStopped;
  }
  printMovieHeader(m, out);

  Lister lister(m, out, options);
  const bool complete = lister.listTags(m.startPosition, StreamCursor::kNoLimit, 0);
  if (m.surplusBytes > 0)
    out << "note: " << m.surplusBytes << " bytes after the declared file length ignored\n";
  // Bytes between the final T_END and the end of the data are noted, not treated as an error.
  if (complete && lister.endOfMainList_ < m.bytesPresent)
    out << "note: " << (m.bytesPresent - lister.endOfMainList_) << " bytes after the final T_END\n";
  if (!complete) {
    reason = lister.reason_;
    return kListingStopped;
  }
  // All tags were listed, but declared bytes are still missing, so the listing counts as stopped.
  if (m.bytesPresent < m.fileLength) {
    reason = truncationReason(m, m.bytesPresent);
    return kListingStopped;
  }
  return kListingOk;
}

}  // namespace lumora
