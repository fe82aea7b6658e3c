// Bitmap tags from the fixture images: headers and fields checked byte by
// byte, zlib payloads checked after inflating them.
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "tests/tools/kit_test_util.h"

namespace lumora::kit::test {
namespace {

const std::string kFixtures = LUMORA_SOURCE_DIR "/tests/fixtures/";

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tags of a one-statement movie after the 8-byte file header and the
// 8-byte "size 1 1" movie header, up to the closing T_END.
std::vector<uint8_t> tagsOf(const std::string& statement) {
  std::vector<uint8_t> movie = assembleOrFail("size 1 1\n" + statement + "\n", kFixtures + "test.qasm");
  if (movie.size() < 18) return {};
  return std::vector<uint8_t>(movie.begin() + 16, movie.end() - 2);
}

std::vector<uint8_t> inflateAll(const uint8_t* data, size_t size, size_t expected) {
  std::vector<uint8_t> out(expected + 16);
  uLongf length = out.size();
  if (uncompress(out.data(), &length, data, size) != Z_OK) return {};
  out.resize(length);
  return out;
}

uint32_t u32At(const std::vector<uint8_t>& b, size_t i) {
  return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

TEST(BitmapGoldenTest, PaletteLosslessHasTheLongHeaderPaletteAndPaddedRows) {
  std::vector<uint8_t> tag = tagsOf("lossless 10 \"checker.png\" format=3");
  ASSERT_GT(tag.size(), 14u);
  // Code 20 in the long form, then id 10, format 3, 8 x 8, four colors.
  EXPECT_EQ(toHex({tag.begin(), tag.begin() + 2}), "3F 05");
  EXPECT_EQ(u32At(tag, 2), tag.size() - 6);
  EXPECT_EQ(toHex({tag.begin() + 6, tag.begin() + 14}), "0A 00 03 08 00 08 00 03");
  std::vector<uint8_t> expected = fromHex("FF 00 00  00 A0 00  00 00 FF  FF DC 00");
  for (int row = 0; row < 8; ++row) {
    std::vector<uint8_t> r = row < 4 ? fromHex("00 00 00 00 01 01 01 01") : fromHex("02 02 02 02 03 03 03 03");
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(toHex(inflateAll(tag.data() + 14, tag.size() - 14, expected.size())), toHex(expected));
}

TEST(BitmapGoldenTest, FiveFiveFiveRowsAreBigEndianAndPaddedToFourBytes) {
  std::vector<uint8_t> tag = tagsOf("lossless 1 \"checker.png\" format=4");
  ASSERT_GT(tag.size(), 13u);
  EXPECT_EQ(toHex({tag.begin() + 6, tag.begin() + 13}), "01 00 04 08 00 08 00");
  std::vector<uint8_t> pixels = inflateAll(tag.data() + 13, tag.size() - 13, 8 * 16);
  ASSERT_EQ(pixels.size(), 8u * 16u);  // 8 pixels of 2 bytes, already a multiple of 4
  // Red 0 11111 00000 00000, green (0, 160, 0) 0 00000 10100 00000.
  EXPECT_EQ(toHex({pixels.begin(), pixels.begin() + 2}), "7C 00");
  EXPECT_EQ(toHex({pixels.begin() + 8, pixels.begin() + 10}), "02 80");
}

TEST(BitmapGoldenTest, AlphaLosslessIsPremultipliedAlphaRedGreenBlue) {
  std::vector<uint8_t> tag = tagsOf("lossless2 4 \"fade.png\"");
  ASSERT_GT(tag.size(), 13u);
  EXPECT_EQ(toHex({tag.begin(), tag.begin() + 2}), "3F 09");  // code 36, long form
  EXPECT_EQ(toHex({tag.begin() + 6, tag.begin() + 13}), "04 00 05 08 00 08 00");
  std::vector<uint8_t> pixels = inflateAll(tag.data() + 13, tag.size() - 13, 8 * 8 * 4);
  ASSERT_EQ(pixels.size(), 256u);
  // Pixel 0 is (255, 128, 0) at alpha 255; pixel 1 at alpha 219 gives
  // 255 * 219 / 255 = 219 and 128 * 219 / 255 = 109.9 -> 110; the last at alpha 3.
  EXPECT_EQ(toHex({pixels.begin(), pixels.begin() + 8}), "FF FF 80 00 DB DB 6E 00");
  EXPECT_EQ(toHex({pixels.begin() + 28, pixels.begin() + 32}), "03 03 02 00");
}

TEST(BitmapGoldenTest, JpegFormsSplitTheFileAtItsTables) {
  std::vector<uint8_t> jpeg = readFile(kFixtures + "photo.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  std::vector<uint8_t> tables = tagsOf("jpeg_tables \"photo.jpg\"");
  std::vector<uint8_t> bits = tagsOf("jpeg_bits 6 \"photo.jpg\"");
  std::vector<uint8_t> whole = tagsOf("jpeg2 7 \"photo.jpg\"");

  // The tables tag has a short header and no id; the two bitmap tags are long.
  ASSERT_GT(tables.size(), 6u);
  EXPECT_EQ(tables[1] << 8 >> 6 | tables[0] >> 6, 8);
  EXPECT_EQ(toHex({tables.end() - 2, tables.end()}), "FF D9");
  EXPECT_EQ(toHex({bits.begin(), bits.begin() + 2}), "BF 01");
  EXPECT_EQ(toHex({whole.begin(), whole.begin() + 2}), "7F 05");
  EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 8, whole.end()), jpeg);

  // Walking the segments: every table segment went to the tables tag, every
  // other one to the image, and together they hold every byte of the file.
  size_t tableHeader = (tables[0] & 0x3F) == 0x3F ? 6 : 2;
  size_t tableBytes = tables.size() - tableHeader - 4;  // less SOI and EOI
  size_t imageBytes = bits.size() - 8 - 2;               // less header, id and SOI
  EXPECT_EQ(tableBytes + imageBytes + 2, jpeg.size());
  for (size_t i = tableHeader + 2; i + 4 < tables.size(); i += 2 + (tables[i + 2] << 8 | tables[i + 3]))
    EXPECT_TRUE(tables[i + 1] == 0xDB || tables[i + 1] == 0xC4) << std::hex << int{tables[i + 1]};
}

TEST(BitmapGoldenTest, JpegWithAlphaAppendsTheAlphaPlane) {
  std::vector<uint8_t> jpeg = readFile(kFixtures + "photo.jpg");
  std::vector<uint8_t> tag = tagsOf("jpeg3 8 \"photo.jpg\" \"disc16.png\"");
  ASSERT_GT(tag.size(), 12 + jpeg.size());
  EXPECT_EQ(toHex({tag.begin(), tag.begin() + 2}), "FF 08");  // code 35, long form
  EXPECT_EQ(u32At(tag, 8), jpeg.size());
  EXPECT_EQ(std::vector<uint8_t>(tag.begin() + 12, tag.begin() + 12 + static_cast<long>(jpeg.size())), jpeg);
  size_t alphaStart = 12 + jpeg.size();
  std::vector<uint8_t> alpha = inflateAll(tag.data() + alphaStart, tag.size() - alphaStart, 256);
  ASSERT_EQ(alpha.size(), 256u);
  EXPECT_EQ(alpha[0], 0);             // corner, outside the disc
  EXPECT_EQ(alpha[8 * 16 + 8], 255);  // centre
}

}  // namespace
}  // namespace lumora::kit::test
