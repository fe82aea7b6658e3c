/*
 * Decodes one bitmap tag of the movie into a Bitmap. decodeBitmapTag re-reads the tag header at
 * the stored position and skips the two-byte character id. It then sends the body to decodeJpeg,
 * to decodeJpegWithAlpha (a JPEG followed by an alpha plane) or to decodeLossless, according to
 * the tag code.
 */
#include "render/image/bitmap_decoder.h"

#include "core/movie/movie.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "render/image/bitmap_lossless.h"

namespace lumora {

namespace {

// A complete JPEG stream of L bytes, then the zlib alpha plane. A length
// running past the tag is cut at the tag end.
BitmapStatus decodeJpegWithAlpha(const uint8_t* body, size_t size, Bitmap& bitmap,
                                 const BitmapSettings& settings, const JpegSettings& jpeg) {
  if (size < 4) return BitmapStatus::Rejected;
  // The JPEG length is a little-endian 32-bit value.
  size_t jpegSize = uint32_t(body[0]) | uint32_t(body[1]) << 8 | uint32_t(body[2]) << 16 |
                    uint32_t(body[3]) << 24;
  // For example, a body of 100 bytes that declares 500 is cut to 96, which leaves no bytes for the
  // alpha plane.
  if (jpegSize > size - 4) jpegSize = size - 4;
  const BitmapStatus status = decodeJpeg(nullptr, 0, body + 4, jpegSize, bitmap, settings, jpeg);
  // The alpha plane is applied only to a successfully decoded JPEG.
  if (status == BitmapStatus::Ok) applyAlphaPlane(body + 4 + jpegSize, size - 4 - jpegSize, bitmap);
  return status;
}

}  // namespace

BitmapStatus decodeBitmapTag(Movie& movie, int32_t tagPosition, Bitmap& bitmap,
                             const BitmapSettings& settings, const JpegSettings& jpeg) {
  // Emptied first, so every early return below leaves the bitmap empty.
  bitmap.releasePixels(true);
  if (!movie.buffer) return BitmapStatus::Rejected;
  StreamCursor cursor(movie.buffer, movie.fileLength, tagPosition);
  TagHeaderInfo info;
  const int code = readTagHeader(cursor, movie.bytesPresent, &info);
  if (code == kTagCorrupt) {
    // A corrupt header asks the movie to quit, as well as refusing this bitmap.
    movie.requestQuit(info.start, describeTagHeaderFault(info));
    return BitmapStatus::Rejected;
  }
  // Other negative codes, and bodies too short to hold the character id, are refused without a
  // quit request.
  if (code < 0 || cursor.tagEnd - cursor.position < 2) return BitmapStatus::Rejected;
  const uint8_t* body = movie.buffer + cursor.position + 2;  // past the character id
  const size_t size = size_t(cursor.tagEnd - cursor.position - 2);

  switch (code) {
    case T_JPEG_BITS:
      // Without a tables tag the image stays Empty rather than Rejected, so it is not marked
      // refused. jpegTablesData is an offset into the movie buffer.
      if (!movie.jpegTablesData) return BitmapStatus::Empty;
      return decodeJpeg(movie.buffer + movie.jpegTablesData, size_t(movie.jpegTablesLength), body, size,
                        bitmap, settings, jpeg);
    case T_JPEG2:
      return decodeJpeg(nullptr, 0, body, size, bitmap, settings, jpeg);
    case T_JPEG3:
      return decodeJpegWithAlpha(body, size, bitmap, settings, jpeg);
    case T_LOSSLESS:
    case T_LOSSLESS2:
      // The comparison tells the lossless decoder which of the two lossless tags it is reading.
      return decodeLossless(body, size, code == T_LOSSLESS2, bitmap, settings);
    default:
      return BitmapStatus::Rejected;
  }
}

}  // namespace lumora
