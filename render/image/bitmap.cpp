/*
 * Computes row sizes and allocates and frees the pixel block and palette of a Bitmap. allocate
 * first frees the old pixels, sizes the block through bitmapRowBytes and checks it against the
 * ceiling. Only when every allocation has succeeded does it store the new fields, so each failure
 * leaves the bitmap empty.
 */
#include "render/image/bitmap.h"

#include <cstring>
#include <new>

#include "base/system_heap.h"

namespace lumora {

int32_t bitmapRowBytes(BitmapFormat format, int32_t width) {
  switch (format) {
    // Sub-byte rows are rounded up to a whole 32-bit word. For a width of 10: Palette1 gives 41>>3
    // = 5, then 4 after masking, and Palette4 gives 17>>1 = 8. Palette8 gives 13 & ~3 = 12.
    case BitmapFormat::Palette1: return ((width + 31) >> 3) & ~3;
    case BitmapFormat::Palette2: return ((width + 15) >> 2) & ~3;
    case BitmapFormat::Palette4: return ((width + 7) >> 1) & ~3;
    case BitmapFormat::Palette8: return (width + 3) & ~3;
    case BitmapFormat::Rgb555: return (2 * width + 3) & ~3;
    case BitmapFormat::Bgra32: return 4 * width;
    case BitmapFormat::Video: return 0;
  }
  return 0;
}

namespace {

// Relies on the four palette formats being numbered below every other format.
bool isPalette(BitmapFormat format) { return format <= BitmapFormat::Palette8; }

}  // namespace

BitmapStatus Bitmap::allocate(BitmapFormat newFormat, int32_t newWidth, int32_t newHeight,
                              const BitmapSettings& settings) {
  releasePixels(true);
  if (newWidth <= 0 || newHeight <= 0 || newFormat == BitmapFormat::Video) return BitmapStatus::Empty;
  const int32_t newRowBytes = bitmapRowBytes(newFormat, newWidth);
  // Computed in 64 bits so that a large declared width times height cannot wrap. For example,
  // Palette8 at 10 by 3 gives 12 x 3 = 36 bytes.
  const uint64_t bytes = uint64_t(newRowBytes) * uint64_t(newHeight);
  if (bytes == 0) return BitmapStatus::Empty;
  // A block over the ceiling is reported to the listener and never requested from the system.
  if (bytes > settings.maxBitmapBytes || bytes > SIZE_MAX / 2) {
    if (settings.ceilingListener) settings.ceilingListener->bitmapAboveCeiling();
    return BitmapStatus::Rejected;
  }

  uint8_t* newBits = static_cast<uint8_t*>(systemAllocate(size_t(bytes)));
  if (!newBits) return BitmapStatus::OutOfMemory;
  BitmapPalette* newPalette = nullptr;
  if (isPalette(newFormat)) {
    void* slot = systemAllocate(sizeof(BitmapPalette));
    if (!slot) {
      // The pixel block is given back so that a failed palette allocation leaves nothing behind.
      systemRelease(newBits);
      return BitmapStatus::OutOfMemory;
    }
    newPalette = new (slot) BitmapPalette();
  }
  // Zeroed so that rows a decoder never fills read as zero.
  std::memset(newBits, 0, size_t(bytes));
  format = newFormat;
  width = newWidth;
  height = newHeight;
  rowBytes = newRowBytes;
  bits = newBits;
  palette = newPalette;
  return BitmapStatus::Ok;
}

bool Bitmap::releasePixels(bool evenIfLocked) {
  // A locked bitmap is left as it is; the result then says whether it was already empty.
  if (lockCount > 0 && !evenIfLocked) return !bits;
  systemRelease(bits);
  systemRelease(palette);  // a plain struct: nothing to destroy
  bits = nullptr;
  palette = nullptr;
  // Width, height and format stay, but a zero rowBytes makes byteCount 0.
  rowBytes = 0;
  return true;
}

}  // namespace lumora
