/*
 * Builds image record bodies. Files and PNGs are read into RGBA images, which writeLossless packs
 * as palette (3), 15-bit (4) or 32-bit (5) pixels compressed by deflateBytes. splitJpeg separates
 * a baseline JPEG's quantization and Huffman tables from its other segments and reads its size.
 * writeJpeg3 checks an alpha image against that size and appends its deflated alpha plane after
 * the JPEG bytes.
 */
#include "tools/bitmap_writer.h"

#include <png.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>

#include "format/bit_writer.h"
#include "tools/movie_writer.h"

namespace lumora::kit {

namespace {

// Rounded c*a/255: c=200, a=128 gives (25600+127)/255 = 100.
uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// Rounds up to a multiple of 4: 5 gives 8 and 8 stays 8.
size_t paddedRow(size_t bytes) { return (bytes + 3) & ~size_t{3}; }

// The four bytes of pixel i as stored: straight without alpha (alpha 255),
// premultiplied with it.
std::array<uint8_t, 4> storedPixel(const Image& image, size_t i, bool withAlpha) {
  const uint8_t* p = &image.rgba[i * 4];
  if (!withAlpha) return {p[0], p[1], p[2], 255};
  return {premultiply(p[0], p[3]), premultiply(p[1], p[3]), premultiply(p[2], p[3]), p[3]};
}

}  // namespace

bool loadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  // The stream is binary, so bytes are copied with no newline translation.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool loadPng(const std::string& path, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = "cannot read PNG " + path + ": " + png.message;
    return false;
  }
  // Asking for RGBA before finish_read has libpng convert any source layout to four bytes per
  // pixel. That matches storedPixel's i*4 indexing.
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 asks libpng for tightly packed rows; no background or colormap is supplied.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = "cannot decode PNG " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  // The writers store width and height as 16-bit fields.
  if (image.width > 0xFFFF || image.height > 0xFFFF) {
    error = path + " is larger than 65535 pixels";
    return false;
  }
  return true;
}

bool writeLossless(uint16_t id, const Image& image, int format, bool withAlpha,
                   std::vector<uint8_t>& body, std::string& error) {
  size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 4>> palette;
  // Palette entries are keyed by the stored pixel, premultiplied when `withAlpha` is set, and
  // numbered in first-seen order. RGBA pixels that premultiply to the same bytes share an entry.
  if (format == 3) {
    std::map<std::array<uint8_t, 4>, uint8_t> index;
    std::vector<uint8_t> indexes;
    for (size_t i = 0; i < w * h; ++i) {
      std::array<uint8_t, 4> c = storedPixel(image, i, withAlpha);
      auto found = index.find(c);
      if (found == index.end()) {
        // The 257th distinct stored colour fails the whole write.
        if (palette.size() == 256) {
          error = "more than 256 colors for format 3";
          return false;
        }
        found = index.emplace(c, static_cast<uint8_t>(palette.size())).first;
        palette.push_back(c);
      }
      indexes.push_back(found->second);
    }
    // Palette entries are RGB (3 bytes) without alpha and premultiplied RGBA (4 bytes) with it.
    for (const auto& c : palette) pixels.insert(pixels.end(), c.begin(), c.begin() + (withAlpha ? 4 : 3));
    for (size_t y = 0; y < h; ++y) {
      pixels.insert(pixels.end(), indexes.begin() + y * w, indexes.begin() + (y + 1) * w);
      // Each row of indexes is zero-padded to a multiple of 4; width 5 gets 3 padding bytes.
      pixels.resize(pixels.size() + paddedRow(w) - w);
    }
  } else if (format == 4) {
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        std::array<uint8_t, 4> c = storedPixel(image, y * w + x, withAlpha);
        // The top 5 bits of each channel are packed as 0RRRRRGGGGGBBBBB and written high byte
        // first: pure red gives 7C 00. Alpha is not stored in this format.
        uint16_t v = static_cast<uint16_t>((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        pixels.push_back(static_cast<uint8_t>(v >> 8));
        pixels.push_back(static_cast<uint8_t>(v));
      }
      // A row is 2*w bytes, so width 3 (6 bytes) gets 2 padding bytes.
      pixels.resize(pixels.size() + paddedRow(w * 2) - w * 2);
    }
  } else if (format == 5) {
    for (size_t i = 0; i < w * h; ++i) {
      std::array<uint8_t, 4> c = storedPixel(image, i, withAlpha);
      // Stored as alpha, red, green, blue; four bytes per pixel keep every row a multiple of 4, so
      // no padding is added.
      pixels.insert(pixels.end(), {c[3], c[0], c[1], c[2]});
    }
  } else {
    error = "bitmap format must be 3, 4 or 5";
    return false;
  }
  std::vector<uint8_t> packed = deflateBytes(pixels);
  // An empty result from deflateBytes is taken as failure.
  if (packed.empty()) {
    error = "compression failed";
    return false;
  }
  BitWriter out;
  out.u16(id);
  out.u8(static_cast<uint8_t>(format));
  out.u16(static_cast<uint16_t>(w));
  out.u16(static_cast<uint16_t>(h));
  // The palette size is stored minus one, so 256 colours fit in a byte as 255.
  if (format == 3) out.u8(static_cast<uint8_t>(palette.size() - 1));
  out.bytes(packed);
  body = out.take();
  return true;
}

bool splitJpeg(const std::vector<uint8_t>& jpeg, JpegParts& parts, std::string& error) {
  auto fail = [&](const char* why) {
    error = std::string("not a baseline JPEG file: ") + why;
    return false;
  };
  // The data must open with the FF D8 start marker, which both outputs also begin with.
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return fail("no start marker");
  parts.tables = {0xFF, 0xD8};
  parts.image = {0xFF, 0xD8};
  size_t pos = 2;
  while (true) {
    if (pos + 4 > jpeg.size() || jpeg[pos] != 0xFF) return fail("bad segment");
    uint8_t marker = jpeg[pos + 1];
    // The big-endian length counts its own two bytes but not the marker, so a segment spans 2 +
    // length bytes.
    size_t length = static_cast<size_t>(jpeg[pos + 2] << 8 | jpeg[pos + 3]);
    if (length < 2 || pos + 2 + length > jpeg.size()) return fail("segment runs past the end");
    // The scan segment and everything after it, including the end marker, are copied to `image`
    // unchanged.
    if (marker == 0xDA) {  // start of scan: the rest is image data
      parts.image.insert(parts.image.end(), jpeg.begin() + static_cast<long>(pos), jpeg.end());
      break;
    }
    // In a frame header, a precision byte is followed by height and width, each big-endian. length
    // >= 7 keeps the width bytes at pos+7 and pos+8 inside the segment.
    if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && length >= 7) {
      parts.height = jpeg[pos + 5] << 8 | jpeg[pos + 6];
      parts.width = jpeg[pos + 7] << 8 | jpeg[pos + 8];
    }
    // Quantization (DB) and Huffman (C4) tables go to `tables`; every other segment goes to
    // `image`.
    std::vector<uint8_t>& target = marker == 0xDB || marker == 0xC4 ? parts.tables : parts.image;
    target.insert(target.end(), jpeg.begin() + static_cast<long>(pos),
                  jpeg.begin() + static_cast<long>(pos + 2 + length));
    pos += 2 + length;
  }
  // The table stream is closed with its own FF D9 end marker.
  parts.tables.insert(parts.tables.end(), {0xFF, 0xD9});
  // A zero size means no frame header came before the scan.
  if (parts.width == 0 || parts.height == 0) return fail("no frame header");
  return true;
}

bool writeJpeg3(uint16_t id, const std::vector<uint8_t>& jpeg, const JpegParts& parts,
                const Image& alpha, std::vector<uint8_t>& body, std::string& error) {
  // The size compared here comes from the frame header found by splitJpeg.
  if (alpha.width != parts.width || alpha.height != parts.height) {
    error = "the alpha image is " + std::to_string(alpha.width) + "x" + std::to_string(alpha.height) +
            ", the JPEG " + std::to_string(parts.width) + "x" + std::to_string(parts.height);
    return false;
  }
  std::vector<uint8_t> plane;
  // Takes the fourth byte of each RGBA pixel, one byte per pixel with no row padding.
  for (size_t i = 0; i < alpha.rgba.size(); i += 4) plane.push_back(alpha.rgba[i + 3]);
  std::vector<uint8_t> packed = deflateBytes(plane);
  if (packed.empty()) {
    error = "compression failed";
    return false;
  }
  BitWriter out;
  out.u16(id);
  // The whole JPEG is written behind its byte count, so the deflated alpha plane that follows can
  // be located; `parts` is used only for the size check.
  out.u32(static_cast<uint32_t>(jpeg.size()));
  out.bytes(jpeg);
  out.bytes(packed);
  body = out.take();
  return true;
}

}  // namespace lumora::kit
