#include "render/image/bitmap_lossless.h"

#include <algorithm>
#include <cstring>

#include "render/image/bitmap_inflater.h"

namespace lumora {

namespace {

struct LosslessHeader {
  BitmapFormat format = BitmapFormat::Bgra32;
  int32_t width = 0;
  int32_t height = 0;
  int32_t colorCount = 0;
  size_t bytes = 0;  // header bytes before the zlib stream
};

bool readHeader(const uint8_t* body, size_t size, LosslessHeader& header) {
  if (size < 5) return false;
  const uint8_t format = body[0];
  header.width = body[1] | body[2] << 8;
  header.height = body[3] | body[4] << 8;
  header.bytes = 5;
  if (format == 3) {
    if (size < 6) return false;
    header.format = BitmapFormat::Palette8;
    header.colorCount = body[5] + 1;
    header.bytes = 6;
  } else if (format == 4) {
    header.format = BitmapFormat::Rgb555;
  } else if (format == 5) {
    header.format = BitmapFormat::Bgra32;
  } else {
    return false;
  }
  return true;
}

// Premultiplied colors never exceed their alpha; data that breaks this
// would overflow the compositing lanes, so it is held to the rule.
void limitToAlpha(uint8_t* bgra) {
  bgra[0] = std::min(bgra[0], bgra[3]);
  bgra[1] = std::min(bgra[1], bgra[3]);
  bgra[2] = std::min(bgra[2], bgra[3]);
}

// Entries of red, green, blue (and alpha) bytes become blue, green, red,
// alpha. Entries the stream does not reach, and indexes past the table,
// read as black, opaque unless the bitmap has transparency.
void readColorTable(BitmapInflater& inflater, int32_t count, bool withAlpha, BitmapPalette& palette) {
  const int entryBytes = withAlpha ? 4 : 3;
  uint8_t table[BitmapPalette::kMaxEntries * 4] = {};
  inflater.read(table, size_t(count) * entryBytes);
  palette.count = count;
  for (int i = 0; i < BitmapPalette::kMaxEntries; ++i) {
    uint8_t* out = palette.entries[i];
    const uint8_t* in = table + i * entryBytes;
    const bool present = i < count;
    out[0] = present ? in[2] : 0;
    out[1] = present ? in[1] : 0;
    out[2] = present ? in[0] : 0;
    out[3] = withAlpha ? (present ? in[3] : 0) : 255;
    if (withAlpha) limitToAlpha(out);
  }
}

// Stored big-endian, kept little-endian.
void swapRgb555(Bitmap& bitmap) {
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* p = bitmap.row(y);
    for (int32_t x = 0; x < bitmap.width; ++x, p += 2) std::swap(p[0], p[1]);
  }
}

// Stored alpha, red, green, blue; kept blue, green, red, alpha.
void reorderArgb(Bitmap& bitmap, bool withAlpha) {
  uint8_t* p = bitmap.bits;
  const size_t pixels = size_t(bitmap.width) * size_t(bitmap.height);
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    const uint8_t a = p[0], r = p[1], g = p[2], b = p[3];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
    if (withAlpha) limitToAlpha(p);
  }
}

}  // namespace

BitmapStatus decodeLossless(const uint8_t* body, size_t size, bool withAlpha, Bitmap& bitmap,
                            const BitmapSettings& settings) {
  bitmap.releasePixels(true);
  LosslessHeader header;
  if (!readHeader(body, size, header)) return BitmapStatus::Rejected;
  // Nothing is inflated for a bitmap that cannot exist.
  BitmapStatus status = bitmap.allocate(header.format, header.width, header.height, settings);
  if (status != BitmapStatus::Ok) return status;

  BitmapInflater inflater(body + header.bytes, size - header.bytes);
  if (!inflater.started()) {
    bitmap.releasePixels(true);
    return BitmapStatus::OutOfMemory;
  }
  if (header.format == BitmapFormat::Palette8)
    readColorTable(inflater, header.colorCount, withAlpha, *bitmap.palette);
  inflater.read(bitmap.bits, bitmap.byteCount());

  if (header.format == BitmapFormat::Rgb555) swapRgb555(bitmap);
  if (header.format == BitmapFormat::Bgra32) reorderArgb(bitmap, withAlpha);
  bitmap.hasTransparency = withAlpha;
  return BitmapStatus::Ok;
}

}  // namespace lumora
