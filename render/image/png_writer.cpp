/*
 * Saves a frame as an 8-bit RGBA PNG file, one row at a time through FrameBuffer::readRow. The
 * alpha of every written pixel is 255. PngFile frees the libpng structures and closes the file on
 * each return path, including the one reached through longjmp. On failure it returns false and,
 * when `error` is not null, a reason.
 */
#include "render/image/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace lumora {
namespace {

// The destructor frees the libpng structures before closing the file; either may still be null.
struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

// A null `error` just drops the reason.
void fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
}

}  // namespace

bool writePng(const FrameBuffer& frame, const std::string& path, std::string* error) {
  PngFile out;
  out.file = std::fopen(path.c_str(), "wb");
  if (!out.file) {
    fail(error, "cannot create " + path);
    return false;
  }
  // With no handlers given, libpng's default error handling longjmps to png_jmpbuf, which the
  // setjmp below catches.
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (out.png) out.info = png_create_info_struct(out.png);
  if (!out.png || !out.info) {
    fail(error, "out of memory");
    return false;
  }
  const int width = frame.width(), height = frame.height();
  std::vector<PaintColor> colors(static_cast<size_t>(width));
  std::vector<png_byte> row(size_t(width) * 4, 0);
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(out.png))) {
    fail(error, "cannot write " + path);
    return false;
  }
  png_init_io(out.png, out.file);
  png_set_IHDR(out.png, out.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  for (int y = 0; y < height; ++y) {
    frame.readRow(y, 0, width, colors.data());
    for (int x = 0; x < width; ++x) {
      row[4 * x] = png_byte(colors[x].red);
      row[4 * x + 1] = png_byte(colors[x].green);
      row[4 * x + 2] = png_byte(colors[x].blue);
      // Alpha is fixed at 255 whatever the frame holds.
      row[4 * x + 3] = 255;
    }
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
  // Flushing here lets a buffered write that fails turn into a false result.
  if (std::fflush(out.file) != 0) {
    fail(error, "cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace lumora
