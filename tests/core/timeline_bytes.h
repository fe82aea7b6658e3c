#pragma once
// Control-tag writers for timeline and player tests, on top of movie_bytes.h.
#include <string>

#include "format/tag_codes.h"
#include "tests/core/movie_bytes.h"

// Place2 is filled with designated initializers that name only what a test
// needs; the rest keeps its defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lumora::testbytes {

// An encoded matrix with a translation only (no scale, no rotation).
inline Bytes translation(int32_t tx, int32_t ty) {
  BitWriter w;
  w.bits(0, 1);
  w.bits(0, 1);
  w.bits(20, 5);
  w.bits(uint32_t(tx), 20);
  w.bits(uint32_t(ty), 20);
  return w.out;
}

inline Bytes shapeTag(uint16_t id) {
  return tag(T_SHAPE, idBody(id, rect({0, 200, 0, 200}, 10)));
}

struct Place2 {
  int depth = 1;
  int id = -1;  // -1: no character
  bool move = false;
  bool matrix = true;
  int32_t tx = 0, ty = 0;
  int ratio = -1;
  const char* name = nullptr;
  int clipDepth = -1;
  Bytes clipActions;
};

inline Bytes place2(const Place2& p) {
  uint8_t flags = (p.move ? 0x01 : 0) | (p.id >= 0 ? 0x02 : 0) | (p.matrix ? 0x04 : 0) |
                  (p.ratio >= 0 ? 0x10 : 0) | (p.name ? 0x20 : 0) | (p.clipDepth >= 0 ? 0x40 : 0) |
                  (p.clipActions.empty() ? 0 : 0x80);
  Bytes b{flags};
  u16(b, uint32_t(p.depth));
  if (p.id >= 0) u16(b, uint32_t(p.id));
  if (p.matrix) append(b, translation(p.tx, p.ty));
  if (p.ratio >= 0) u16(b, uint32_t(p.ratio));
  if (p.name) b.insert(b.end(), p.name, p.name + std::char_traits<char>::length(p.name) + 1);
  if (p.clipDepth >= 0) u16(b, uint32_t(p.clipDepth));
  append(b, p.clipActions);
  return tag(T_PLACE2, b);
}

inline Bytes remove2(int depth) {
  Bytes b;
  u16(b, uint32_t(depth));
  return tag(T_REMOVE2, b);
}

inline Bytes showFrame() { return tag(T_SHOW_FRAME); }
inline Bytes endTag() { return tag(T_END); }

inline Bytes label(const char* name) {
  return tag(T_FRAME_LABEL, Bytes(name, name + std::char_traits<char>::length(name) + 1));
}

// A T_DO_ACTION whose body is one marker byte and the end byte, so a test
// can tell the queued lists apart.
inline Bytes doAction(uint8_t marker) { return tag(T_DO_ACTION, Bytes{marker, 0}); }

inline Bytes initAction(uint16_t spriteId, uint8_t marker) {
  return tag(T_INIT_ACTION, idBody(spriteId, Bytes{marker, 0}));
}

inline Bytes spriteTag(uint16_t id, uint16_t frames, const Bytes& tags) {
  return tag(T_SPRITE, spriteBody(id, frames, tags));
}

template <typename... More>
Bytes cat(const Bytes& first, const More&... more) {
  Bytes out = first;
  (append(out, more), ...);
  return out;
}

}  // namespace lumora::testbytes
