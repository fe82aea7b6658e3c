#pragma once
// The in-memory bitmap a bitmap fill paints from.
//
// Invariants. Rows are stored top row first, `rowBytes` apart; a row holds
// width pixels of the format, padded as bitmapRowBytes says, so rows decoded
// from a lossless tag land in place without repacking. Colors of bitmaps with
// transparency are premultiplied: no color channel exceeds its alpha. Palette
// entries and 32-bit pixels are the bytes blue, green, red, alpha. `bits` and
// `palette` are either both valid for the format or both null (empty); while
// `lockCount` is above 0 a style paints from them and they are not released.
#include <cstddef>
#include <cstdint>

namespace lumora {

enum class BitmapFormat : uint8_t {
  Palette1 = 0,  // the 1-, 2- and 4-bit palettes are read, never decoded
  Palette2 = 1,
  Palette4 = 2,
  Palette8 = 3,
  Rgb555 = 4,  // little-endian 16-bit: red 14..10, green 9..5, blue 4..0
  Bgra32 = 5,
  Video = 6,  // pixels supplied on demand by a video decoder
};

// Hears of each bitmap left empty because its pixels would need more than
// the ceiling.
class BitmapCeilingListener {
 public:
  virtual ~BitmapCeilingListener() = default;
  virtual void bitmapAboveCeiling() = 0;
};

struct BitmapSettings {
  // Largest pixel block (row bytes x height) a bitmap may allocate. A tag
  // that declares more stays empty instead of asking the system for it.
  size_t maxBitmapBytes = size_t(256) << 20;
  BitmapCeilingListener* ceilingListener = nullptr;
};

struct BitmapPalette {
  static constexpr int kMaxEntries = 256;
  int count = 0;
  uint8_t entries[kMaxEntries][4] = {};  // blue, green, red, alpha
};

// Bytes per row: 8-bit rows rounded to a multiple of 4, 16-bit likewise,
// 32-bit rows exactly 4 per pixel; the sub-byte palettes like the frame's.
int32_t bitmapRowBytes(BitmapFormat format, int32_t width);

// A 5-bit channel widened to 8 bits: 0 stays 0, n becomes 8n + 7.
constexpr uint8_t expand5To8(uint32_t n) { return n == 0 ? 0 : uint8_t(8 * (n & 31) + 7); }

enum class BitmapStatus : int8_t {
  Ok = 0,
  Empty = 1,         // nothing to allocate (a zero size) or no data to decode
  Rejected = -1,     // corrupt, unsupported or above the allocation ceiling
  OutOfMemory = -2,  // the system refused memory
};

class Bitmap {
 public:
  Bitmap() = default;
  ~Bitmap() { releasePixels(true); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  // Replaces the pixels with zeroed ones of the format and size (and an
  // empty palette for palette formats). Empty for a zero size, Rejected
  // above the ceiling, OutOfMemory when the system refuses; in every case
  // but Ok the bitmap is left empty.
  BitmapStatus allocate(BitmapFormat format, int32_t width, int32_t height,
                        const BitmapSettings& settings);
  // Frees pixels and palette unless locked (or `evenIfLocked`). Returns
  // whether the bitmap is empty afterwards.
  bool releasePixels(bool evenIfLocked = false);

  bool hasPixels() const { return bits != nullptr; }
  uint8_t* row(int32_t y) { return bits + size_t(y) * size_t(rowBytes); }
  const uint8_t* row(int32_t y) const { return bits + size_t(y) * size_t(rowBytes); }
  size_t byteCount() const { return size_t(rowBytes) * size_t(height); }

  void lock() { ++lockCount; }
  void unlock() {
    if (lockCount > 0) --lockCount;
  }

  BitmapFormat format = BitmapFormat::Bgra32;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  uint8_t* bits = nullptr;
  BitmapPalette* palette = nullptr;
  int32_t lockCount = 0;
  bool hasTransparency = false;
};

}  // namespace lumora
