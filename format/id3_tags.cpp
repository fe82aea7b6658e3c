/*
 * Reads ID3 tags into ordered name and value pairs. readId3v1 slices fixed offsets of the 128-byte
 * tag. readId3v2 copies the tag body, undoes tag-wide unsynchronisation and steps over any
 * extended header. It then walks the 10-byte frame headers, strips each frame's flag bytes,
 * unsynchronisation and compression, and passes the payload to storeFrame, which decodes the text
 * and appends to the caller's vector. id3v2Size only measures a tag so a caller can step over it.
 */
#include "format/id3_tags.h"

#include <zlib.h>

#include <cstring>

#include "base/utf8.h"

namespace lumora {

namespace {

// Takes the seven low bits of each byte, high byte first: bytes 00 00 02 01 give 2 << 7 | 1 = 257.
uint32_t syncsafe(const uint8_t* p) {
  return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string latin1(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && p[i]; ++i) appendUtf8Unit(out, p[i]);
  return out;
}

// A string of the encoding from `p`; `used` gets the bytes it took with
// its terminator. Each UTF-16 unit becomes one character.
std::string decodeText(int encoding, const uint8_t* p, size_t n, size_t& used) {
  std::string out;
  if (encoding == 0 || encoding == 3) {
    size_t i = 0;
    for (; i < n && p[i]; ++i) {
      if (encoding == 0) appendUtf8Unit(out, p[i]);
      else out += char(p[i]);
    }
    // `used` includes the NUL when one lies within the n bytes.
    used = i < n ? i + 1 : i;
    return out;
  }
  bool little = false;
  size_t i = 0;
  if (encoding == 1 && n >= 2) {
    // Only encoding 1 checks for a byte-order mark; without one, and always for encoding 2, units
    // are read big-endian.
    if (p[0] == 0xFF && p[1] == 0xFE) little = true, i = 2;
    else if (p[0] == 0xFE && p[1] == 0xFF) i = 2;
  }
  for (; i + 1 < n; i += 2) {
    const uint32_t unit = little ? uint32_t(p[i] | p[i + 1] << 8) : uint32_t(p[i] << 8 | p[i + 1]);
    if (!unit) {
      i += 2;
      break;
    }
    appendUtf8Unit(out, char16_t(unit));
  }
  used = std::min(i, n);
  return out;
}

// Every 0xFF 0x00 pair read as 0xFF.
std::vector<uint8_t> unsynchronise(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(p[i]);
    // Example: FF 00 E0 becomes FF E0.
    if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0) ++i;
  }
  return out;
}

const char* commonName(const std::string& id) {
  static const char* const kNames[][2] = {{"TIT2", "songname"}, {"TPE1", "artist"}, {"TALB", "album"},
                                          {"TYER", "year"},     {"TRCK", "track"},  {"TCON", "genre"},
                                          {"COMM", "comment"}};
  for (const auto& n : kNames)
    if (id == n[0]) return n[1];
  return nullptr;
}

void storeFrame(const std::string& id, const uint8_t* p, size_t n, Id3Fields& out) {
  // "W" ids other than WXXX are read as bare Latin-1; every other frame opens with an encoding
  // byte, and a byte above 3 drops the frame.
  const bool text = id[0] == 'T' || id == "COMM" || (id[0] == 'W' && id.compare(1, 3, "XXX") == 0);
  std::string value;
  if (id[0] == 'W' && !text) {
    value = latin1(p, n);
  } else {
    if (n < 1 || p[0] > 3) return;
    const int encoding = p[0];
    ++p, --n;
    if (id == "COMM") {
      if (n < 3) return;
      p += 3, n -= 3;
    }
    if (id == "COMM" || id.compare(1, 3, "XXX") == 0) {
      size_t used = 0;
      // COMM and the XXX frames put a description first; it is decoded only to learn its length.
      decodeText(encoding, p, n, used);  // the description
      p += used, n -= used;
    }
    size_t used = 0;
    value = decodeText(encoding, p, n, used);
    if (id[0] == 'W') value = latin1(p, n);
  }
  // A common frame is stored under the common name first and then under its id; COMM is stored
  // only as "comment".
  if (const char* name = commonName(id)) out.emplace_back(name, value);
  if (id != "COMM") out.emplace_back(id, value);
}

}  // namespace

void readId3v1(const uint8_t* t, size_t size, Id3Fields& out) {
  if (size < 128 || std::memcmp(t, "TAG", 3) != 0) return;
  out.emplace_back("songname", latin1(t + 3, 30));
  out.emplace_back("artist", latin1(t + 33, 30));
  out.emplace_back("album", latin1(t + 63, 30));
  out.emplace_back("year", latin1(t + 93, 4));
  // A zero at byte 125 marks the track form: the comment shrinks to 28 bytes and byte 126 holds
  // the track number.
  const bool hasTrack = t[125] == 0;
  out.emplace_back("comment", latin1(t + 97, hasTrack ? 28 : 30));
  if (hasTrack) out.emplace_back("track", std::to_string(t[126]));
  out.emplace_back("genre", std::to_string(t[127]));
}

size_t id3v2Size(const uint8_t* d, size_t size) {
  if (size < 10 || std::memcmp(d, "ID3", 3) != 0) return 0;
  // A set 0x10 flag adds a 10-byte footer; a total larger than `size` reads as no tag.
  const size_t total = 10 + syncsafe(d + 6) + ((d[5] & 0x10) ? 10 : 0);
  return total <= size ? total : 0;
}

void readId3v2(const uint8_t* d, size_t size, Id3Fields& out) {
  // 1. The header.
  if (size < 10 || std::memcmp(d, "ID3", 3) != 0) return;
  const int version = d[3];
  const uint8_t flags = d[5];
  // Any header flag other than 0x80, 0x40 and 0x10 rejects the tag.
  if ((version != 3 && version != 4) || (flags & 0x2F)) return;
  const size_t tagSize = syncsafe(d + 6);
  if (10 + tagSize > size) return;
  std::vector<uint8_t> body(d + 10, d + 10 + tagSize);
  if (flags & 0x80) body = unsynchronise(body.data(), body.size());
  size_t at = 0;
  if (flags & 0x40) {
    if (body.size() < 4) return;
    // The version 4 syncsafe size covers the whole extended header; the plain version 3 size
    // leaves out its own four size bytes.
    const size_t extended = version == 4 ? syncsafe(body.data()) : bigEndian32(body.data()) + 4;
    at = extended;
  }
  // 2. The frames.
  while (at + 10 <= body.size()) {
    const uint8_t* f = body.data() + at;
    // An all-zero id is padding and ends the walk.
    if (!f[0] && !f[1] && !f[2] && !f[3]) break;
    const std::string id(reinterpret_cast<const char*>(f), 4);
    const size_t frameSize = version == 4 ? syncsafe(f + 4) : bigEndian32(f + 4);
    const uint16_t frameFlags = uint16_t(f[8] << 8 | f[9]);
    at += 10;
    if (frameSize > body.size() - at) break;
    const uint8_t* p = body.data() + at;
    size_t n = frameSize;
    at += frameSize;
    // 3. Only text, URL and comment frames are read.
    if (id[0] != 'T' && id[0] != 'W' && id != "COMM") continue;
    std::vector<uint8_t> unsynced;
    bool compressed = false;
    uint32_t inflatedSize = 0;
    if (version == 4) {
      // Version 4: unknown bits or encryption skip the frame; the group byte, the syncsafe
      // inflated size and then unsynchronisation are stripped in the order they sit.
      if (frameFlags & ~0x704F) continue;
      if (frameFlags & 0x0040) {
        if (n < 1) continue;
        ++p, --n;
      }
      if (frameFlags & 0x0004) continue;  // encrypted
      if (frameFlags & 0x0001) {
        if (n < 4) continue;
        inflatedSize = syncsafe(p);
        p += 4, n -= 4;
      }
      if (frameFlags & 0x0002) {
        unsynced = unsynchronise(p, n);
        p = unsynced.data(), n = unsynced.size();
      }
      compressed = frameFlags & 0x0008;
    } else {
      // Version 3: the inflated size comes before the group byte, and 0x0080 flags compression.
      if (frameFlags & ~0xE0E0) continue;
      if (frameFlags & 0x0080) {
        if (n < 4) continue;
        inflatedSize = bigEndian32(p);
        p += 4, n -= 4;
        compressed = true;
      }
      if (frameFlags & 0x0040) continue;  // encrypted
      if (frameFlags & 0x0020) {
        if (n < 1) continue;
        ++p, --n;
      }
    }
    std::vector<uint8_t> inflated;
    if (compressed) {
      // Inflate faults end the whole walk, whereas the other frame faults skip only one frame.
      if (inflatedSize > (64u << 20)) break;
      inflated.resize(inflatedSize);
      uLongf length = inflatedSize;
      if (uncompress(inflated.data(), &length, p, uLong(n)) != Z_OK || length != inflatedSize) break;
      p = inflated.data(), n = inflated.size();
    }
    storeFrame(id, p, n, out);
  }
}

}  // namespace lumora
