/*
 * Turns movie bytes back into .qasm text. loadBody checks the QMU/QMZ magic and inflates a QMZ
 * body. disassembleMovie then reads the frame rect, rate and frame count and prints header
 * statements, printing framecount and filelength only when they differ from what the bytes imply.
 * Disassembler::timeline walks each tag list, and decode recurses into sprites. Each tag's text is
 * kept only if reassembling it with assembleTags gives back the exact header and body bytes;
 * otherwise the tag is printed raw.
 */
#include "tools/qasm_disassembler.h"

#include <zlib.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "tools/qasm_assembler.h"
#include "tools/qasm_text.h"
#include "format/tag_writer.h"

namespace lumora::kit {

namespace {


// A view into the caller's buffer. start and size cover header and body, so reassemblesTo can
// compare its output with the original bytes directly.
struct TagView {
  int code = 0;
  const uint8_t* start = nullptr;  // header
  size_t size = 0;                 // header and body
  const uint8_t* body = nullptr;
  size_t length = 0;
  bool longHeader = false;
};

// Reads the tag at data[pos]; false when the header or body is cut off.
bool readTag(const uint8_t* data, size_t size, size_t pos, TagView& tag) {
  if (pos + 2 > size) return false;
  // The low 6 bits of the little-endian header word are the length and the high 10 bits are the
  // code. For example, 0x0143 gives code 5 and length 3.
  uint16_t word = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
  size_t header = 2;
  uint32_t length = word & 0x3F;
  // A length field of 0x3F means a 32-bit length follows, making the header 6 bytes.
  if (length == 0x3F) {
    if (pos + 6 > size) return false;
    length = data[pos + 2] | data[pos + 3] << 8 | data[pos + 4] << 16 | static_cast<uint32_t>(data[pos + 5]) << 24;
    header = 6;
  }
  // The length is compared with the bytes left after the header. Earlier checks keep pos + header
  // within size, so a huge 32-bit length cannot overflow this sum.
  if (length > size - pos - header) return false;
  tag = TagView{word >> 6, data + pos, header + length, data + pos + header, length, header == 6};
  return true;
}

class Disassembler {
 public:
  Disassembler(int version, const QasmDumpLimits& limits) : version_(version), limits_(limits) {}

  // Prints the tag list data[0, size) at `indent`; counts its frames.
  std::string timeline(const uint8_t* data, size_t size, int indent, int& frames) const;

 private:
  std::string tag(const TagView& tag, int indent) const;
  std::optional<std::string> decode(const TagView& tag, int indent) const;
  bool reassemblesTo(const std::string& text, const TagView& tag) const;

  int version_;
  const QasmDumpLimits& limits_;
};

std::string Disassembler::timeline(const uint8_t* data, size_t size, int indent, int& frames) const {
  std::string out;
  frames = 0;
  size_t pos = 0;
  bool ended = false;
  while (pos < size) {
    TagView t;
    // From a cut-off tag onward, the rest of the list is dumped as one bytes statement and the
    // walk stops. ended stays false, so noend follows.
    if (!readTag(data, size, pos, t)) {
      out += rawBytesStatement("bytes", data + pos, size - pos, indent);
      pos = size;
      break;
    }
    pos += t.size;
    // The closing T_END is implicit; any other one is printed where it is.
    if (t.code == T_END && !t.longHeader && pos == size) {
      ended = true;
      break;
    }
    out += tag(t, indent);
    if (t.code == T_SHOW_FRAME) {
      ++frames;
      // More than 2 bytes remaining means something besides a bare closing end tag follows.
      if (size - pos > 2) out += "\n";  // frames read as paragraphs; none before the closing T_END
    }
  }
  if (!ended) out += pad(indent) + "noend\n";
  return out;
}

std::string Disassembler::tag(const TagView& t, int indent) const {
  // The long form is implied for bitmap tags and long bodies.
  bool forceLong = t.longHeader && t.length < 0x3F && !tagNeedsLongHeader(t.code);
  std::optional<std::string> text = decode(t, indent);
  // The prefix goes right after the indent, so "  shape ..." becomes "  long shape ...".
  if (text && forceLong) text->insert(static_cast<size_t>(indent), "long ");
  // The decoded text wins only if assembling it reproduces this tag byte for byte.
  if (text && reassemblesTo(*text, t)) return *text;
  std::string name = tagName(t.code) ? tagName(t.code) : std::to_string(t.code);
  return rawBytesStatement((forceLong ? "long raw " : "raw ") + name, t.body, t.length, indent);
}

bool Disassembler::reassemblesTo(const std::string& text, const TagView& t) const {
  std::vector<uint8_t> bytes;
  AsmError error;
  if (!assembleTags(text, "(dump)", version_, bytes, error)) return false;
  return bytes.size() == t.size && std::equal(bytes.begin(), bytes.end(), t.start);
}

std::optional<std::string> Disassembler::decode(const TagView& t, int indent) const {
  StreamCursor c(t.body, static_cast<int32_t>(t.length));
  c.version = version_;
  TagText text(c, version_, indent);
  switch (t.code) {
    // End and show_frame tags with body bytes have no statement form, so they fall back to raw.
    case T_END: return t.length ? std::nullopt : std::optional<std::string>(pad(indent) + "end\n");
    case T_SHOW_FRAME: return t.length ? std::nullopt : std::optional<std::string>(pad(indent) + "show_frame\n");
    case T_SPRITE: {
      // Indent grows by 2 per sprite level, so indent / 2 is the nesting depth. Stopping at the
      // limit bounds the recursion through timeline.
      if (indent / 2 >= limits_.maxSpriteDepth) return std::nullopt;
      uint16_t id = c.readU16();
      uint16_t frameCount = c.readU16();
      if (c.error) return std::nullopt;
      int frames = 0;
      // The successful reads guarantee at least 4 body bytes, so the inner list starts after the
      // id and frame count.
      std::string inner = timeline(t.body + 4, t.length - 4, indent + 2, frames);
      std::string line = pad(indent) + "sprite " + std::to_string(id);
      // framecount appears only when the stored count disagrees with the show_frame tags found
      // inside.
      if (frameCount != frames) line += " framecount=" + std::to_string(frameCount);
      return line + " {\n" + inner + pad(indent) + "}\n";
    }
    default: return text.decode(t.code);
  }
}

bool loadBody(const uint8_t* bytes, size_t size, std::vector<uint8_t>& body, std::string& reason) {
  if (size < 8) {
    reason = "the file header needs 8 bytes";
    return false;
  }
  bool compressed = bytes[0] == 'Q' && bytes[1] == 'M' && bytes[2] == 'Z';
  if (!compressed && !(bytes[0] == 'Q' && bytes[1] == 'M' && bytes[2] == 'U')) {
    reason = "not a movie: the magic is not QMU or QMZ";
    return false;
  }
  if (!compressed) {
    // An uncompressed body is everything after the 8-byte file header.
    body.assign(bytes + 8, bytes + size);
    return true;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    reason = "zlib cannot start";
    return false;
  }
  z.next_in = const_cast<Bytef*>(bytes + 8);
  z.avail_in = static_cast<uInt>(size - 8);
  // Inflates in 16 KiB pieces, appending whatever each inflate call produced.
  uint8_t block[1 << 14];
  int result;
  do {
    z.next_out = block;
    z.avail_out = sizeof block;
    result = inflate(&z, Z_NO_FLUSH);
    body.insert(body.end(), block, block + (sizeof block - z.avail_out));
  } while (result == Z_OK);
  inflateEnd(&z);
  // Also rejects bytes left over after the zlib stream ends.
  if (result != Z_STREAM_END || z.avail_in != 0) {
    reason = "the compressed body does not inflate to one complete zlib stream";
    return false;
  }
  return true;
}

std::string rateText(uint16_t rate) {
  char text[32];
  // The rate is 8.8 fixed point. For example, 6144 prints as 24.00000000 before trimDecimal.
  std::snprintf(text, sizeof text, "%.8f", rate / 256.0);
  return trimDecimal(text);
}

}  // namespace

bool disassembleMovie(const uint8_t* bytes, size_t size, std::string& text, std::string& reason,
                      const QasmDumpLimits& limits) {
  std::vector<uint8_t> body;
  if (!loadBody(bytes, size, body, reason)) return false;
  // Byte 3 holds the version and bytes 4 to 7 the declared file length, little-endian.
  int version = bytes[3];
  uint32_t declared = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;

  StreamCursor c(body.data(), static_cast<int32_t>(body.size()));
  Rect frame = c.readRect();
  uint16_t rate = c.readU16();
  uint16_t frameCount = c.readU16();
  if (c.error) {
    reason = "the movie header is cut off";
    return false;
  }
  size_t tagsStart = static_cast<size_t>(c.position);

  int frames = 0;
  std::string tags = Disassembler(version, limits).timeline(body.data() + tagsStart, body.size() - tagsStart, 0, frames);

  text = "version " + std::to_string(version) + "\n";
  // The short size form is used only for a zero origin and extents in whole multiples of 20 twips.
  // For example, xmax 11000 prints as 550.
  if (frame.xmin == 0 && frame.ymin == 0 && frame.xmax % 20 == 0 && frame.ymax % 20 == 0 && frame.xmax >= 0 &&
      frame.ymax >= 0)
    text += "size " + std::to_string(frame.xmax / 20) + " " + std::to_string(frame.ymax / 20) + "\n";
  else
    text += "rect " + std::to_string(frame.xmin) + " " + std::to_string(frame.xmax) + " " +
            std::to_string(frame.ymin) + " " + std::to_string(frame.ymax) + "\n";
  text += "rate " + rateText(rate) + "\n";
  // loadBody has already checked the magic, so bytes 0 and 2 are enough to tell QMZ from QMU.
  if (bytes[0] == 'Q' && bytes[2] == 'Z') text += "compress\n";
  if (frameCount != frames) text += "framecount " + std::to_string(frameCount) + "\n";
  // filelength is printed only when the declared length differs from the 8 header bytes plus the
  // inflated body.
  if (declared != 8 + body.size()) text += "filelength " + std::to_string(declared) + "\n";
  text += "\n" + tags;
  return true;
}

}  // namespace lumora::kit
