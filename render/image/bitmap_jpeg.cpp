/*
 * Decodes baseline JPEG data into a 32-bit bitmap and applies a separate zlib alpha plane.
 * decodeJpeg reads optional tables, then the header, allocates the bitmap at the header's size and
 * lets the reader write the rows. applyAlphaPlane then inflates alpha bytes through BitmapInflater
 * a chunk at a time. Reader failures map to OutOfMemory or Rejected, which decides whether the
 * caller retries or marks the bitmap refused.
 */
#include "render/image/bitmap_jpeg.h"

#include <algorithm>
#include <memory>

#include "render/image/bitmap_inflater.h"
#include "render/image/bitmap_jpeg_reader.h"

namespace lumora {

namespace {

// Destroys the reader on every return path of decodeJpeg.
struct ReaderDeleter {
  void operator()(JpegReader* reader) const { jpegReaderDestroy(reader); }
};
using ReaderHandle = std::unique_ptr<JpegReader, ReaderDeleter>;

BitmapStatus statusOf(int readStatus) {
  return readStatus == kJpegReadOutOfMemory ? BitmapStatus::OutOfMemory : BitmapStatus::Rejected;
}

// The alpha plane is inflated a slice at a time so that no buffer of the
// bitmap's size is needed.
constexpr size_t kAlphaChunkBytes = 2048;

void applyAlpha(uint8_t* pixel, uint8_t alpha) {
  // Clamping each color to alpha keeps the premultiplied rule that no channel exceeds alpha. For
  // example, 200, 100, 50 with alpha 80 becomes 80, 80, 50, 80.
  pixel[0] = std::min(pixel[0], alpha);
  pixel[1] = std::min(pixel[1], alpha);
  pixel[2] = std::min(pixel[2], alpha);
  pixel[3] = alpha;
}

}  // namespace

BitmapStatus decodeJpeg(const uint8_t* tables, size_t tablesSize, const uint8_t* data, size_t size,
                        Bitmap& bitmap, const BitmapSettings& settings, const JpegSettings& jpeg) {
  bitmap.releasePixels(true);
  ReaderHandle reader(jpegReaderCreate(jpeg.maxLibraryBytes, jpeg.maxScans));
  if (!reader) return BitmapStatus::OutOfMemory;
  int status = kJpegReadOk;
  // Tables are read before the header, for image data that relies on the separate tables tag.
  if (tables) status = jpegReaderReadTables(reader.get(), tables, tablesSize);
  if (status != kJpegReadOk) return statusOf(status);

  int width = 0, height = 0, components = 0;
  status = jpegReaderReadHeader(reader.get(), data, size, &width, &height, &components);
  if (status != kJpegReadOk) return statusOf(status);
  // The ceiling and the size check come from allocate. For example, 100 by 50 pixels gives
  // rowBytes 400 and 20000 bytes.
  const BitmapStatus made = bitmap.allocate(BitmapFormat::Bgra32, width, height, settings);
  if (made != BitmapStatus::Ok) return made;

  status = jpegReaderReadImage(reader.get(), bitmap.bits, size_t(bitmap.rowBytes));
  if (status != kJpegReadOk) {
    // A failed image read gives up the half-filled pixels.
    bitmap.releasePixels(true);
    return statusOf(status);
  }
  // Set after the decode, because allocate leaves this flag as it was.
  bitmap.hasTransparency = false;
  return BitmapStatus::Ok;
}

void applyAlphaPlane(const uint8_t* zlibData, size_t size, Bitmap& bitmap) {
  if (!bitmap.hasPixels() || bitmap.format != BitmapFormat::Bgra32) return;
  // Set before anything is inflated, so the flag is true even when the plane yields no bytes.
  bitmap.hasTransparency = true;
  BitmapInflater inflater(zlibData, size);
  uint8_t chunk[kAlphaChunkBytes];
  const size_t pixels = size_t(bitmap.width) * size_t(bitmap.height);
  size_t done = 0;
  // For 100 by 50 pixels the reads ask for 2048, 2048 and then 904 bytes. Pixels past the end of a
  // short stream keep the alpha the decode gave them.
  while (done < pixels && !inflater.finished()) {
    const size_t got = inflater.read(chunk, std::min(kAlphaChunkBytes, pixels - done));
    // 32-bit rows carry no padding, so pixel n of the plane is at 4n.
    for (size_t i = 0; i < got; ++i, ++done) applyAlpha(bitmap.bits + 4 * done, chunk[i]);
  }
}

}  // namespace lumora
