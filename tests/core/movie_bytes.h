#pragma once
// A tiny writer of movie bytes for tests: bit fields, encoded forms, tags and
// whole files. Not a general writer; it only makes fixtures.
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/geometry.h"

namespace lumora::testbytes {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  void bits(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ == 0) out.push_back(0);
      if ((value >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  void align() { used_ = 0; }
  Bytes out;

 private:
  int used_ = 0;
};

inline Bytes rect(const Rect& r, int nbits) {
  BitWriter w;
  w.bits(static_cast<uint32_t>(nbits), 5);
  for (int32_t v : {r.xmin, r.xmax, r.ymin, r.ymax}) w.bits(static_cast<uint32_t>(v), nbits);
  return w.out;
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
inline void u16(Bytes& to, uint32_t v) {
  to.push_back(static_cast<uint8_t>(v));
  to.push_back(static_cast<uint8_t>(v >> 8));
}
inline void u32(Bytes& to, uint32_t v) {
  u16(to, v & 0xFFFF);
  u16(to, v >> 16);
}

// A tag with the short header when it fits, else (or when asked) the long one.
inline Bytes tag(int code, const Bytes& body = {}, bool longForm = false) {
  Bytes t;
  if (!longForm && body.size() < 0x3F) {
    u16(t, static_cast<uint32_t>(code) << 6 | static_cast<uint32_t>(body.size()));
  } else {
    u16(t, static_cast<uint32_t>(code) << 6 | 0x3F);
    u32(t, static_cast<uint32_t>(body.size()));
  }
  append(t, body);
  return t;
}

// The body of a definition whose first field is a 16-bit id.
inline Bytes idBody(uint16_t id, const Bytes& rest = {}) {
  Bytes b;
  u16(b, id);
  append(b, rest);
  return b;
}

// A T_SPRITE body: id, frame count, then the nested tags.
inline Bytes spriteBody(uint16_t id, uint16_t frames, const Bytes& tags) {
  Bytes b;
  u16(b, id);
  u16(b, frames);
  append(b, tags);
  return b;
}

struct MovieLayout {
  uint8_t version = 7;
  Rect frame{0, 11000, 0, 8000};
  int rectBits = 15;
  uint16_t rate = 0x0C00;
  uint16_t frames = 1;
  bool compressed = false;
};

inline Bytes movie(const MovieLayout& layout, const Bytes& tags) {
  Bytes body = rect(layout.frame, layout.rectBits);
  u16(body, layout.rate);
  u16(body, layout.frames);
  append(body, tags);
  Bytes file = {'Q', 'M', static_cast<uint8_t>(layout.compressed ? 'Z' : 'U'), layout.version};
  u32(file, static_cast<uint32_t>(body.size() + 8));
  if (!layout.compressed) {
    append(file, body);
    return file;
  }
  uLongf packedSize = compressBound(body.size());
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, body.data(), body.size(), 9);
  packed.resize(packedSize);
  append(file, packed);
  return file;
}

}  // namespace lumora::testbytes
