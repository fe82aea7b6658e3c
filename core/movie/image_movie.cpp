#include "core/movie/image_movie.h"

#include <algorithm>

#include "format/bit_writer.h"
#include "format/geometry_writer.h"
#include "format/tag_codes.h"
#include "format/tag_writer.h"

namespace lumora {

namespace {

constexpr uint16_t kImageBitmapId = 1;
constexpr uint16_t kImageShapeId = 2;
constexpr uint8_t kClippedBitmapFill = 0x41;
constexpr int32_t kTwipsPerPixel = 20;

uint16_t bigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Frame headers are the markers C0..CF except the table and arithmetic
// coding markers C4, C8 and CC.
bool isFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void straightEdge(BitWriter& w, int32_t dx, int32_t dy) {
  const int bits = std::max({signedBitWidth(dx), signedBitWidth(dy), 2});
  w.writeUnsigned(1, 1);  // edge
  w.writeUnsigned(1, 1);  // straight
  w.writeUnsigned(uint32_t(bits - 2), 4);
  const bool vertical = dx == 0;
  w.writeFlag(false);     // not a general line
  w.writeFlag(vertical);
  w.writeSigned(vertical ? dy : dx, bits);
}

std::vector<uint8_t> shapeBody(int32_t width, int32_t height) {
  BitWriter w;
  w.u16(kImageShapeId);
  writeRect(w, Rect{0, width, 0, height});
  w.u8(1);  // one fill style
  w.u8(kClippedBitmapFill);
  w.u16(kImageBitmapId);
  EncodedMatrix fill;
  fill.m.a = fill.m.d = kTwipsPerPixel << 16;
  fill.hasScale = true;
  writeMatrix(w, fill);
  w.u8(0);  // no line styles
  w.writeUnsigned(1, 4);  // fill index bits
  w.writeUnsigned(0, 4);  // line index bits
  // Style change: move to the origin, fill 0 = style 1.
  w.writeUnsigned(0, 1);
  w.writeUnsigned(0b00011, 5);  // fill style 0, move to
  w.writeUnsigned(0, 5);  // zero-width move fields
  w.writeUnsigned(1, 1);
  straightEdge(w, width, 0);
  straightEdge(w, 0, height);
  straightEdge(w, -width, 0);
  straightEdge(w, 0, -height);
  w.writeUnsigned(0, 6);  // end of shape
  return w.take();
}

}  // namespace

bool jpegPixelSize(const uint8_t* bytes, size_t count, int32_t* width, int32_t* height) {
  size_t at = 0;
  while (at + 1 < count) {
    if (bytes[at] != 0xFF) return false;
    uint8_t marker = bytes[at + 1];
    at += 2;
    if (marker == 0xFF) {  // fill byte
      --at;
      continue;
    }
    // Markers without a length: start and end of image, restart markers.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xDA || at + 2 > count) return false;  // scan data before any frame header
    const uint16_t length = bigEndian16(bytes + at);
    if (length < 2) return false;
    if (isFrameHeader(marker)) {
      if (at + 7 > count) return false;
      *height = bigEndian16(bytes + at + 3);
      *width = bigEndian16(bytes + at + 5);
      return *width > 0 && *height > 0;
    }
    at += length;
  }
  return false;
}

// Header, frame rectangle, rate 12, one frame; then bitmap, shape, place,
// show frame and end. The file length is patched in last.
std::vector<uint8_t> wrapImageInMovie(const uint8_t* jpeg, size_t count, uint8_t version) {
  int32_t width = 0, height = 0;
  if (!jpegPixelSize(jpeg, count, &width, &height)) return {};
  if (count > 0x7FFFFF00u) return {};
  const int32_t w = width * kTwipsPerPixel, h = height * kTwipsPerPixel;

  BitWriter header;
  header.bytes(reinterpret_cast<const uint8_t*>("QMU"), 3);
  header.u8(version);
  header.u32(0);
  writeRect(header, Rect{0, std::min(width, kMaxImageFramePixels) * kTwipsPerPixel, 0,
                         std::min(height, kMaxImageFramePixels) * kTwipsPerPixel});
  header.u16(12 << 8);
  header.u16(1);
  std::vector<uint8_t> out = header.take();

  std::vector<uint8_t> bitmap(count + 2);
  bitmap[0] = uint8_t(kImageBitmapId);
  bitmap[1] = uint8_t(kImageBitmapId >> 8);
  std::copy(jpeg, jpeg + count, bitmap.begin() + 2);
  appendTag(out, T_JPEG2, bitmap);
  appendTag(out, T_SHAPE, shapeBody(w, h));
  BitWriter place;
  place.u8(0x06);  // character and matrix
  place.u16(1);
  place.u16(kImageShapeId);
  writeMatrix(place, EncodedMatrix{});
  appendTag(out, T_PLACE2, place.take());
  appendTag(out, T_SHOW_FRAME, {});
  appendTag(out, T_END, {});
  const uint32_t length = uint32_t(out.size());
  for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(length >> (8 * i));
  return out;
}

}  // namespace lumora
