/*
 * Serializes a movie header and tag list into file bytes. The body (frame rectangle, rate, frame
 * count, tags) is built first so its length is known. The 8-byte file header is then written,
 * followed by the body either raw or as one zlib stream.
 */
#include "tools/movie_writer.h"

#include <zlib.h>

#include "format/bit_writer.h"
#include "format/geometry_writer.h"

namespace lumora::kit {

std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  // compressBound gives the worst-case size, so the buffer always fits, and the resize trims it to
  // the real size.
  if (compress2(out.data(), &size, data.data(), data.size(), Z_BEST_COMPRESSION) != Z_OK) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> writeMovie(const MovieHeader& header, const std::vector<uint8_t>& tags) {
  BitWriter body;
  writeRect(body, header.frame);
  body.u16(header.rate);
  body.u16(header.frameCount);
  body.bytes(tags);
  std::vector<uint8_t> bodyBytes = body.take();

  BitWriter file;
  file.bytes(reinterpret_cast<const uint8_t*>(header.compressed ? "QMZ" : "QMU"), 3);
  file.u8(static_cast<uint8_t>(header.version));
  // The default counts the 8 header bytes plus the uncompressed body, so it is the same whether or
  // not the body is compressed.
  file.u32(header.fileLength.value_or(static_cast<uint32_t>(8 + bodyBytes.size())));
  if (header.compressed) {
    std::vector<uint8_t> packed = deflateBytes(bodyBytes);
    if (packed.empty()) return {};
    file.bytes(packed);
  } else {
    file.bytes(bodyBytes);
  }
  return file.take();
}

}  // namespace lumora::kit
