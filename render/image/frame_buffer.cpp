/*
 * Holds a frame's pixels in one of nine formats and converts paint colors into them and back.
 * create sizes each row with frameRowBytes and zero-fills the pixels. For palette formats it also
 * zero-fills two error rows, loads the standard palette through setPalette, which builds the
 * 4096-entry inverse table, and clears the frame to white with alpha 0. Palette writes pick an
 * index plainly, by ordered dithering or by error diffusion; diffusion needs beginPaint at the
 * start of a paint and each row's pixels written before the next row's, since any change of y
 * moves the pending errors up a row. readRow widens stored pixels back to 8-bit channels.
 */
#include "render/image/frame_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/image/standard_palette.h"

namespace lumora {
namespace {

// Ordered dithering of the 16-bit formats, indexed [y & 3][x & 3].
constexpr uint8_t kDither4x4[4][4] = {{7, 0, 5, 1}, {2, 6, 4, 3}, {4, 3, 7, 2}, {0, 6, 1, 5}};

// Ordered dithering of palette formats, indexed (x & 7) + (y & 7) * 8.
constexpr uint8_t kDither8x8[64] = {
    0,  8,  0,  8,  1, 9,  15, 7, 10, 6, 2,  14, 11, 7,  3,  13, 4, 14, 10, 2, 5, 15,
    11, 1,  12, 4,  12, 6, 13, 3, 5,  9, 1,  9,  15, 7,  2,  10, 0, 6,  11, 7, 3, 13,
    12, 8,  4,  12, 5,  15, 9, 1, 6,  14, 10, 0,  13, 3,  11, 5, 14, 2,  4,  8};

// The threshold added before error diffusion, indexed like kDither8x8.
constexpr uint8_t kDiffusionNoise[64] = {
    7, 0, 0, 7, 0, 7, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 7, 0, 7, 7, 0,
    7, 0, 7, 7, 7, 0, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 0, 0,
    0, 7, 7, 0, 7, 0, 7, 7};

// Two palette colors mixed by a 4x4 pattern: entry k has 16 - k bits set,
// a set bit choosing the nearer color. Bit (y & 3) * 4 + (x & 3).
constexpr uint16_t kMixPatterns[17] = {0xFFFF, 0x7FFF, 0x7FDF, 0x5FDF, 0x5F5F, 0x5B5F,
                                       0x5B5E, 0x5A5E, 0x5A5A, 0x1A5A, 0x1A4A, 0x0A4A,
                                       0x0A0A, 0x020A, 0x0208, 0x0008, 0x0000};

// Widens a 5-bit channel to 8 bits: 0 stays 0, 1 gives 15, 31 gives 255.
inline int expand5(int v) { return v ? v * 8 + 7 : 0; }
// Widens a 6-bit channel the same way: 63 gives 255.
inline int expand6(int v) { return v ? v * 4 + 3 : 0; }

// Sum of absolute channel differences; setPalette uses it to build the inverse table and
// mixedIndex uses it to judge how far a palette entry is off.
inline int colorDistance(const RgbaColor& p, int red, int green, int blue) {
  return std::abs(p.red - red) + std::abs(p.green - green) + std::abs(p.blue - blue);
}

}  // namespace

// Indexed by the enum value, so `format` must be below kPixelFormatCount.
int bitsPerPixel(PixelFormat format) {
  static constexpr int kBits[kPixelFormatCount] = {1, 2, 4, 8, 16, 16, 24, 32, 32};
  return kBits[int(format)];
}

// Relies on the four palette formats having the enum values 0 to 3.
bool isPaletteFormat(PixelFormat format) { return int(format) <= int(PixelFormat::Palette8); }

// Every row is padded to a multiple of 4 bytes, e.g. Palette1 at width 10 gives (41 >> 3) & ~3 = 4
// bytes, Palette4 at width 5 gives 4, Rgb565 at width 3 gives 8.
int frameRowBytes(PixelFormat format, int width) {
  switch (format) {
    case PixelFormat::Palette1: return ((width + 31) >> 3) & ~3;
    case PixelFormat::Palette2: return ((width + 15) >> 2) & ~3;
    case PixelFormat::Palette4: return ((width + 7) >> 1) & ~3;
    case PixelFormat::Palette8: return (width + 3) & ~3;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return (2 * width + 3) & ~3;
    // Rows of 24-bit pixels are padded to whole 32-bit words like the others.
    case PixelFormat::Bgr24: return (3 * width + 3) & ~3;
    case PixelFormat::Bgra32:
    case PixelFormat::Bgra32Alt: return 4 * width;
  }
  // Only reached for a value outside the enum.
  return 0;
}

std::unique_ptr<FrameBuffer> FrameBuffer::create(PixelFormat format, int width, int height,
                                                 bool bottomUp) {
  if (int(format) >= kPixelFormatCount) return nullptr;
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return nullptr;
  std::unique_ptr<FrameBuffer> frame(new (std::nothrow) FrameBuffer());
  if (!frame) return nullptr;
  frame->format_ = format;
  frame->width_ = width;
  frame->height_ = height;
  frame->rowBytes_ = frameRowBytes(format, width);
  frame->bottomUp_ = bottomUp;
  // Both dimensions are at most 32767, so the product stays small enough for size_t.
  size_t bytes = size_t(frame->rowBytes_) * size_t(height);
  // Two rows of width + 2 pixels with three channels each; the extra pixel on each side lets
  // diffusion write to x - 1 and x + 1 at the frame edges.
  size_t errorEntries = size_t(width + 2) * 3 * 2;
  // A refused allocation becomes a null frame instead of an exception.
  try {
    frame->bits_.assign(bytes, 0);
    if (isPaletteFormat(format)) frame->errorRows_.assign(errorEntries, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (isPaletteFormat(format)) {
    std::vector<RgbaColor> palette = standardPalette(format);
    frame->setPalette(palette.data(), int(palette.size()));
  }
  // Palette frames get the palette entry nearest to white.
  frame->clear(PaintColor{255, 255, 255, 0});
  return frame;
}

void FrameBuffer::setPalette(const RgbaColor* colors, int count) {
  // Entries at and above `count` keep their old colors; every stored entry is made opaque.
  count = std::clamp(count, 0, 256);
  paletteCount_ = count;
  for (int i = 0; i < count; ++i) palette_[i] = RgbaColor{colors[i].red, colors[i].green, colors[i].blue, 255};
  // For each 12-bit color, with each nibble times 17 so 15 becomes 255, the strict comparison
  // keeps the lowest index among equally near entries; with no entries every slot is 0.
  for (int i = 0; i < 4096; ++i) {
    int red = ((i >> 8) & 15) * 17, green = ((i >> 4) & 15) * 17, blue = (i & 15) * 17;
    int best = 0, bestDistance = INT32_MAX;
    for (int k = 0; k < count; ++k) {
      int d = colorDistance(palette_[k], red, green, blue);
      if (d < bestDistance) bestDistance = d, best = k;
    }
    inverse_[i] = uint8_t(best);
  }
}

// Keeps only the top four bits of each channel.
uint8_t FrameBuffer::nearestIndex(int red, int green, int blue) const {
  return inverse_[(red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4)];
}

// INT32_MIN marks that no row has been diffused yet, so the first diffused pixel of the paint does
// not shift the zeroed rows.
void FrameBuffer::beginPaint() {
  std::fill(errorRows_.begin(), errorRows_.end(), 0);
  errorRowY_ = INT32_MIN;
}

// Pixels are packed most significant bits first: in Palette1, x = 10 sets bit 0x20 of byte 1; in
// Palette4 an even x takes the high nibble. Index bits beyond the pixel's width are masked off.
void FrameBuffer::writeIndex(uint8_t* row, int x, int index) {
  switch (format_) {
    case PixelFormat::Palette1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = uint8_t(index & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case PixelFormat::Palette2: {
      int shift = 6 - 2 * (x & 3);
      row[x >> 2] = uint8_t((row[x >> 2] & ~(3 << shift)) | (index & 3) << shift);
      break;
    }
    case PixelFormat::Palette4: {
      int shift = x & 1 ? 0 : 4;
      row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | (index & 15) << shift);
      break;
    }
    default: row[x] = uint8_t(index); break;
  }
}

// Reads back what writeIndex packs, with the same bit positions.
int FrameBuffer::readIndex(const uint8_t* row, int x) const {
  switch (format_) {
    case PixelFormat::Palette1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case PixelFormat::Palette2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case PixelFormat::Palette4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default: return row[x];
  }
}

// Writes one pixel of a direct-color format; `dither` is the ordered-dither
// value for the 16-bit formats (0 writes by truncation).
void FrameBuffer::writePacked(uint8_t* row, int x, PaintColor c, int dither) {
  switch (format_) {
    case PixelFormat::Rgb555: {
      // The dither is added before truncation and the result held at 31: red 250 with dither 7
      // gives 257 >> 3 = 32, kept at 31.
      int r = std::min((c.red + dither) >> 3, 31);
      int g = std::min((c.green + dither) >> 3, 31);
      int b = std::min((c.blue + dither) >> 3, 31);
      uint16_t v = uint16_t(r << 10 | g << 5 | b);
      // The 16-bit value is stored low byte first.
      row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
      break;
    }
    case PixelFormat::Rgb565: {
      // Green keeps one bit more, so it takes half the dither; a sum reaching 255 saturates the
      // channel, e.g. red 250 with dither 5 gives 31.
      int r = c.red + dither >= 255 ? 31 : (c.red + dither) >> 3;
      int g = c.green + dither / 2 >= 255 ? 63 : (c.green + dither / 2) >> 2;
      int b = c.blue + dither >= 255 ? 31 : (c.blue + dither) >> 3;
      uint16_t v = uint16_t(r << 11 | g << 5 | b);
      row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8);
      break;
    }
    case PixelFormat::Bgr24:
      row[3 * x] = uint8_t(c.blue), row[3 * x + 1] = uint8_t(c.green), row[3 * x + 2] = uint8_t(c.red);
      break;
    // Both 32-bit formats; writeRow and writeSolid send palette formats elsewhere before reaching
    // here.
    default:
      row[4 * x] = uint8_t(c.blue), row[4 * x + 1] = uint8_t(c.green);
      row[4 * x + 2] = uint8_t(c.red), row[4 * x + 3] = uint8_t(c.alpha);
      break;
  }
}

int FrameBuffer::ditheredIndex(int x, int y, PaintColor c) {
  // The table value is added to each channel before taking the top nibble: with a value of 8, red
  // 200 gives 208 >> 4 = 13; the result is held at 15.
  int d = kDither8x8[(x & 7) + (y & 7) * 8];
  int r = std::min((c.red + d) >> 4, 15), g = std::min((c.green + d) >> 4, 15),
      b = std::min((c.blue + d) >> 4, 15);
  return inverse_[r << 8 | g << 4 | b];
}

// Floyd-Steinberg-like diffusion: half of a pixel's error goes right, a
// quarter each below-left and below. The rows swap when y changes.
int FrameBuffer::diffusedIndex(int x, int y, PaintColor c) {
  // errorRows_ holds the current row's errors followed by the next row's, each `stride` entries
  // long.
  size_t stride = size_t(width_ + 2) * 3;
  int16_t* current = errorRows_.data();
  int16_t* next = current + stride;
  // On any new y the next row's errors become the current ones and the next row starts at zero;
  // the first row of a paint keeps the zeroed buffers.
  if (y != errorRowY_) {
    if (errorRowY_ != INT32_MIN) {
      std::copy(next, next + stride, current);
      std::fill(next, next + stride, 0);
    }
    errorRowY_ = y;
  }
  int noise = kDiffusionNoise[(x & 7) + (y & 7) * 8];
  const int wanted[3] = {c.red, c.green, c.blue};
  int value[3], nibble[3];
  // Offset of pixel x past the one-pixel left margin.
  size_t at = size_t(x + 1) * 3;
  for (int ch = 0; ch < 3; ++ch) {
    // The accumulated error can push a value outside 0 to 255; the clamp on the nibble keeps the
    // table index valid.
    value[ch] = wanted[ch] + current[at + ch];
    nibble[ch] = std::clamp((value[ch] + noise) >> 4, 0, 15);
  }
  int index = inverse_[nibble[0] << 8 | nibble[1] << 4 | nibble[2]];
  const RgbaColor& p = palette_[index];
  const int chosen[3] = {p.red, p.green, p.blue};
  for (int ch = 0; ch < 3; ++ch) {
    // The error is held to a range that keeps the int16 sums from wrapping quickly; half goes to x
    // + 1 in this row, a quarter each to x - 1 and x in the next row, the shares adding up to the
    // whole error apart from truncating the divisions.
    int error = std::clamp(value[ch] - chosen[ch], -2048, 2047);
    current[at + 3 + ch] = int16_t(current[at + 3 + ch] + error / 2);
    next[at - 3 + ch] = int16_t(next[at - 3 + ch] + error / 4);
    next[at + ch] = int16_t(next[at + ch] + error / 4);
  }
  return index;
}

// A solid color on a palette: the nearest entry, or two entries mixed by a
// pattern when the nearest is visibly off and dithering is on.
int FrameBuffer::mixedIndex(int x, int y, PaintColor c) {
  // The second entry is the one nearest to the color reflected through the first, so the wanted
  // color lies roughly between the two.
  int first = nearestIndex(c.red, c.green, c.blue);
  if (conversionMode_ == 0) return first;
  int error1 = colorDistance(palette_[first], c.red, c.green, c.blue);
  // A distance of 7 or less is taken as an exact match.
  if (error1 <= 7) return first;
  const RgbaColor& p = palette_[first];
  int second = nearestIndex(std::clamp(2 * c.red - p.red, 0, 255), std::clamp(2 * c.green - p.green, 0, 255),
                            std::clamp(2 * c.blue - p.blue, 0, 255));
  int error2 = colorDistance(palette_[second], c.red, c.green, c.blue);
  // k grows with the first entry's share of the total error: error1 12 and error2 36 give k = 4, a
  // pattern with 12 of 16 bits set, so the nearer entry covers 12 of every 16 pixels. error1 above
  // 7 keeps the divisor nonzero, and k never reaches 16.
  int k = std::min(error1 * 16 / (error1 + error2), 15);
  return patternBit(kMixPatterns[k], x, y) ? first : second;
}

void FrameBuffer::writeRow(int y, int x0, int x1, const PaintColor* colors) {
  if (y < 0 || y >= height_) return;
  // Clipping moves x0 but not the colors, so each pixel reads colors[x - first].
  const int first = x0;  // colors[0] belongs to x0 also when x0 is clipped
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  uint8_t* r = row(y);
  if (isPaletteFormat(format_)) {
    for (int x = x0; x < x1; ++x) {
      PaintColor c = colors[x - first];
      // Any mode other than 0 and 1 takes error diffusion.
      int index = conversionMode_ == 0   ? nearestIndex(c.red, c.green, c.blue)
                  : conversionMode_ == 1 ? ditheredIndex(x, y, c)
                                         : diffusedIndex(x, y, c);
      writeIndex(r, x, index);
    }
    return;
  }
  // Only the 16-bit formats dither among direct formats, using the 4x4 table at this pixel.
  bool dither = (format_ == PixelFormat::Rgb555 || format_ == PixelFormat::Rgb565) && conversionMode_ != 0;
  for (int x = x0; x < x1; ++x) writePacked(r, x, colors[x - first], dither ? kDither4x4[y & 3][x & 3] : 0);
}

void FrameBuffer::writeSolid(int y, int x0, int x1, PaintColor color) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  uint8_t* r = row(y);
  if (isPaletteFormat(format_)) {
    for (int x = x0; x < x1; ++x) writeIndex(r, x, mixedIndex(x, y, color));
    return;
  }
  // The 32-bit pixel is built once and copied into each position.
  if (format_ == PixelFormat::Bgra32 || format_ == PixelFormat::Bgra32Alt) {
    uint32_t word = uint32_t(color.blue) | uint32_t(color.green) << 8 | uint32_t(color.red) << 16 |
                    uint32_t(color.alpha) << 24;
    uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    for (int x = x0; x < x1; ++x) std::memcpy(r + 4 * x, bytes, 4);
    return;
  }
  // 16-bit and 24-bit solid runs are written without dithering.
  for (int x = x0; x < x1; ++x) writePacked(r, x, color, 0);
}

void FrameBuffer::readRow(int y, int x0, int x1, PaintColor* out) const {
  // A row outside the frame leaves `out` untouched; columns outside it read white with alpha 0,
  // and every format below 32 bits reads alpha 255.
  if (y < 0 || y >= height_) return;
  const uint8_t* r = row(y);
  for (int x = x0; x < x1; ++x, ++out) {
    if (x < 0 || x >= width_) {
      *out = PaintColor{255, 255, 255, 0};
      continue;
    }
    switch (format_) {
      case PixelFormat::Rgb555: {
        int v = r[2 * x] | r[2 * x + 1] << 8;
        *out = {uint16_t(expand5(v & 31)), uint16_t(expand5((v >> 5) & 31)), uint16_t(expand5((v >> 10) & 31)), 255};
        break;
      }
      case PixelFormat::Rgb565: {
        int v = r[2 * x] | r[2 * x + 1] << 8;
        *out = {uint16_t(expand5(v & 31)), uint16_t(expand6((v >> 5) & 63)), uint16_t(expand5((v >> 11) & 31)), 255};
        break;
      }
      case PixelFormat::Bgr24: *out = {r[3 * x], r[3 * x + 1], r[3 * x + 2], 255}; break;
      case PixelFormat::Bgra32:
      case PixelFormat::Bgra32Alt: *out = {r[4 * x], r[4 * x + 1], r[4 * x + 2], r[4 * x + 3]}; break;
      default: {
        const RgbaColor& p = palette_[readIndex(r, x)];
        *out = {p.blue, p.green, p.red, 255};
        break;
      }
    }
  }
}

PaintColor FrameBuffer::pixel(int x, int y) const {
  // Returned as is when y lies outside the frame.
  PaintColor c{255, 255, 255, 0};
  if (y >= 0 && y < height_) readRow(y, x, x + 1, &c);
  return c;
}

void FrameBuffer::clear(PaintColor color) {
  int saved = conversionMode_;
  // With plain conversion, writeSolid puts the nearest palette entry or undithered 16-bit values
  // in every pixel; the caller's mode is restored afterwards.
  conversionMode_ = 0;
  for (int y = 0; y < height_; ++y) writeSolid(y, 0, width_, color);
  conversionMode_ = saved;
}

}  // namespace lumora
