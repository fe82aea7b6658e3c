#pragma once
// Bitmap tags made in the test: zlib-compressed lossless bodies, JPEG
// streams from the library's own compressor (complete, tables only, or an
// image without tables), and a movie loaded from them.
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/movie/movie.h"
#include "core/movie/tag_dispatch.h"
#include "tests/core/movie_bytes.h"

namespace lumora::bitmaptest {

using testbytes::Bytes;

inline Bytes deflateBytes(const Bytes& raw) {
  uLongf size = compressBound(raw.size());
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), raw.size(), 9);
  packed.resize(size);
  return packed;
}

// A lossless body after the id: format, width, height, (color count - 1),
// then the zlib stream of `raw`.
inline Bytes losslessBody(uint8_t format, uint16_t width, uint16_t height, const Bytes& raw,
                          int colorCount = 0) {
  Bytes b = {format};
  testbytes::u16(b, width);
  testbytes::u16(b, height);
  if (format == 3) b.push_back(static_cast<uint8_t>(colorCount - 1));
  testbytes::append(b, deflateBytes(raw));
  return b;
}

// An image of red, green, blue bytes (or gray bytes when components is 1).
struct JpegImage {
  int width = 0;
  int height = 0;
  int components = 3;
  Bytes samples;
};

enum class JpegPart { Complete, TablesOnly, ImageWithoutTables };

inline Bytes encodeJpeg(const JpegImage& image, JpegPart part = JpegPart::Complete, int quality = 100,
                        bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = image.components;
  info.in_color_space = image.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  if (part == JpegPart::TablesOnly) {
    jpeg_write_tables(&info);
  } else {
    if (part == JpegPart::ImageWithoutTables) jpeg_suppress_tables(&info, TRUE);
    jpeg_start_compress(&info, part == JpegPart::Complete ? TRUE : FALSE);
    const int rowBytes = image.width * image.components;
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(image.samples.data() + size_t(info.next_scanline) * rowBytes);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  }
  Bytes result(out, out + outSize);
  jpeg_destroy_compress(&info);
  std::free(out);
  return result;
}

// An image filled with one color.
inline JpegImage flatImage(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  JpegImage image{width, height, 3, {}};
  for (int i = 0; i < width * height; ++i) image.samples.insert(image.samples.end(), {red, green, blue});
  return image;
}

// A movie of the given tags (T_END appended), walked to its end.
struct BitmapMovie {
  explicit BitmapMovie(const Bytes& tags) {
    Bytes all = tags;
    testbytes::append(all, testbytes::tag(0));
    file = testbytes::movie(testbytes::MovieLayout(), all);
    movie.pushData(file.data(), file.size());
    while (doTag(movie) == kDoTagDone) {
    }
  }
  Character& character(uint16_t id) { return *movie.dictionary.find(id); }

  Bytes file;
  Movie movie;
};

// A bitmap tag in the long header form the format requires.
inline Bytes bitmapTag(int code, uint16_t id, const Bytes& body) {
  return testbytes::tag(code, testbytes::idBody(id, body), true);
}

}  // namespace lumora::bitmaptest
