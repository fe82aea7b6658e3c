// Bitmap statements: images are read from files next to the source.
#include "tools/bitmap_writer.h"
#include "tools/qasm_builder.h"

namespace lumora::kit {

namespace {

// Loads the PNG at path and passes any loader error message to args.fail.
Image png(QasmArgs& args, const std::string& path) {
  Image image;
  std::string error;
  if (!loadPng(path, image, error)) args.fail(error);
  return image;
}

std::vector<uint8_t> file(QasmArgs& args, const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!loadFile(path, bytes, error)) args.fail(error);
  return bytes;
}

// Splits a JPEG file into tables and image parts; jpegTables and jpegBits each keep one part,
// while jpeg2 calls it only to check the file.
JpegParts jpegParts(QasmArgs& args, const std::vector<uint8_t>& jpeg) {
  JpegParts parts;
  std::string error;
  if (!splitJpeg(jpeg, parts, error)) args.fail(error);
  return parts;
}

// Puts the 16-bit character id in front of data, the layout of the JPEG bitmap bodies built here.
std::vector<uint8_t> withId(uint16_t id, const std::vector<uint8_t>& data) {
  BitWriter w;
  w.u16(id);
  w.bytes(data);
  return w.take();
}

}  // namespace

// Arguments are read in this order: the id, the PNG path resolved against the source file's
// folder, then an optional format= limited to 3..5 that defaults to 5.
std::vector<uint8_t> QasmBuilder::losslessBody(QasmArgs& args, bool withAlpha) {
  uint16_t id = u16(args, "bitmap id");
  Image image = png(args, resolvePath(args.next("PNG file").value));
  int format = 5;
  if (std::optional<QasmToken> f = args.option("format")) format = static_cast<int>(parseInteger(*f, args.line(), 3, 5));
  std::vector<uint8_t> body;
  std::string error;
  if (!writeLossless(id, image, format, withAlpha, body, error)) args.fail(error);
  return body;
}

std::vector<uint8_t> QasmBuilder::lossless(QasmArgs& args, const QasmStatement&) {
  return losslessBody(args, false);
}

std::vector<uint8_t> QasmBuilder::lossless2(QasmArgs& args, const QasmStatement&) {
  return losslessBody(args, true);
}

// This tag has no id, and only the tables part of the file is kept.
std::vector<uint8_t> QasmBuilder::jpegTables(QasmArgs& args, const QasmStatement&) {
  return jpegParts(args, file(args, resolvePath(args.next("JPEG file").value))).tables;
}

std::vector<uint8_t> QasmBuilder::jpegBits(QasmArgs& args, const QasmStatement&) {
  uint16_t id = u16(args, "bitmap id");
  return withId(id, jpegParts(args, file(args, resolvePath(args.next("JPEG file").value))).image);
}

// The whole file is stored unsplit after the id, unlike jpegBits, which keeps only the image part.
std::vector<uint8_t> QasmBuilder::jpeg2(QasmArgs& args, const QasmStatement&) {
  uint16_t id = u16(args, "bitmap id");
  std::vector<uint8_t> jpeg = file(args, resolvePath(args.next("JPEG file").value));
  jpegParts(args, jpeg);  // checks that it is a JPEG file
  return withId(id, jpeg);
}

// The alpha channel comes from a separate PNG, and writeJpeg3 receives both the whole JPEG file
// and its split parts.
std::vector<uint8_t> QasmBuilder::jpeg3(QasmArgs& args, const QasmStatement&) {
  uint16_t id = u16(args, "bitmap id");
  std::vector<uint8_t> jpeg = file(args, resolvePath(args.next("JPEG file").value));
  Image alpha = png(args, resolvePath(args.next("alpha PNG file").value));
  std::vector<uint8_t> body;
  std::string error;
  if (!writeJpeg3(id, jpeg, jpegParts(args, jpeg), alpha, body, error)) args.fail(error);
  return body;
}

}  // namespace lumora::kit
