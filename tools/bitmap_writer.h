#pragma once
// Bitmap tag bodies from image files. Lossless bodies hold a zlib stream of
// rows padded to 4 bytes (palette indexes, big-endian 5-5-5 pixels, or
// alpha-red-green-blue pixels); with alpha the colors are premultiplied, the
// form the decoder keeps in memory. JPEG files are split at their markers
// into the tables (quantization and Huffman segments) and the image without
// them, for the forms that share one set of tables per movie.
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::kit {

// Straight red, green, blue, alpha bytes, rows top first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

bool loadPng(const std::string& path, Image& image, std::string& error);
bool loadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// T_LOSSLESS (withAlpha false) or T_LOSSLESS2 body; format 3, 4 or 5.
bool writeLossless(uint16_t id, const Image& image, int format, bool withAlpha,
                   std::vector<uint8_t>& body, std::string& error);

struct JpegParts {
  std::vector<uint8_t> tables;  // SOI, the table segments, EOI
  std::vector<uint8_t> image;   // SOI, every other segment, the scan data and EOI
  int width = 0;
  int height = 0;
};

bool splitJpeg(const std::vector<uint8_t>& jpeg, JpegParts& parts, std::string& error);

// T_JPEG3 body: the JPEG stream, then the image's alpha channel (which must
// have the JPEG's size) as a zlib stream of one byte per pixel.
bool writeJpeg3(uint16_t id, const std::vector<uint8_t>& jpeg, const JpegParts& parts,
                const Image& alpha, std::vector<uint8_t>& body, std::string& error);

}  // namespace lumora::kit
