#pragma once
// The frame the renderer paints into: a device-independent bitmap in one of
// nine pixel formats, top-down or bottom-up. Colors arrive premultiplied;
// formats narrower than 32 bits are reached through dithering.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "render/paint/paint_style.h"

namespace lumora {

enum class PixelFormat : uint8_t {
  Palette1 = 0,  // most significant bit first
  Palette2 = 1,
  Palette4 = 2,
  Palette8 = 3,
  Rgb555 = 4,  // red 14..10, green 9..5, blue 4..0
  Rgb565 = 5,  // red 15..11, green 10..5, blue 4..0
  Bgr24 = 6,
  Bgra32 = 7,  // what the window shows
  Bgra32Alt = 8,
};

constexpr int kPixelFormatCount = 9;

// Bit (y & 3) * 4 + (x & 3) of a 4 x 4 pixel pattern.
inline bool patternBit(uint16_t pattern, int x, int y) { return (pattern >> ((y & 3) * 4 + (x & 3))) & 1; }

int bitsPerPixel(PixelFormat format);
bool isPaletteFormat(PixelFormat format);
int frameRowBytes(PixelFormat format, int width);

class FrameBuffer {
 public:
  static constexpr int kMaxDimension = 32767;

  // A new frame is white; at 32 bits its alpha is 0, so compositing onto a
  // frame that no background has painted reads white with alpha 0. Palette
  // formats start with the standard palette of their depth.
  // Null when the size is out of range or memory is short.
  static std::unique_ptr<FrameBuffer> create(PixelFormat format, int width, int height,
                                             bool bottomUp = false);

  PixelFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int rowBytes() const { return rowBytes_; }
  bool bottomUp() const { return bottomUp_; }
  uint8_t* bits() { return bits_.data(); }
  const uint8_t* bits() const { return bits_.data(); }
  uint8_t* row(int y) { return bits_.data() + size_t(rowIndex(y)) * rowBytes_; }
  const uint8_t* row(int y) const { return bits_.data() + size_t(rowIndex(y)) * rowBytes_; }

  // Palette formats: the colors and the 4096-entry inverse table (12-bit
  // color, red nibble highest, to the nearest entry).
  void setPalette(const RgbaColor* colors, int count);
  const RgbaColor& paletteEntry(int index) const { return palette_[index & 255]; }
  uint8_t nearestIndex(int red, int green, int blue) const;

  // 0 plain conversion; palette formats: 1 ordered dithering, 2 error
  // diffusion; 16-bit formats dither whenever the mode is not 0.
  void setConversionMode(int mode) { conversionMode_ = mode; }
  int conversionMode() const { return conversionMode_; }

  // Starts a paint: error-diffusion terms begin at zero.
  void beginPaint();

  // Composited colors for pixels x0..x1-1 of row y.
  void writeRow(int y, int x0, int x1, const PaintColor* colors);
  // One color for the whole run: written plainly, mixed on palette formats.
  void writeSolid(int y, int x0, int x1, PaintColor color);
  void readRow(int y, int x0, int x1, PaintColor* out) const;
  PaintColor pixel(int x, int y) const;

  // Fills the whole frame with one color, as plain conversion writes it.
  void clear(PaintColor color);

 private:
  FrameBuffer() = default;
  int rowIndex(int y) const { return bottomUp_ ? height_ - 1 - y : y; }
  void writeIndex(uint8_t* row, int x, int index);
  int readIndex(const uint8_t* row, int x) const;
  void writePacked(uint8_t* row, int x, PaintColor c, int dither);
  int ditheredIndex(int x, int y, PaintColor c);
  int diffusedIndex(int x, int y, PaintColor c);
  int mixedIndex(int x, int y, PaintColor c);

  PixelFormat format_ = PixelFormat::Bgra32;
  int width_ = 0, height_ = 0, rowBytes_ = 0;
  bool bottomUp_ = false;
  int conversionMode_ = 0;
  std::vector<uint8_t> bits_;
  RgbaColor palette_[256];
  int paletteCount_ = 0;
  uint8_t inverse_[4096] = {};
  // Error diffusion: this row's and the next row's error per pixel and
  // channel, with a margin of one pixel on each side.
  std::vector<int16_t> errorRows_;
  int errorRowY_ = INT32_MIN;
};

}  // namespace lumora
