/*
 * Checks writePng by writing small Bgra32 frames to a temporary file and reading them back as RGBA
 * with libpng's simplified API. It also checks that an unwritable path fails and leaves a message.
 */
#include "render/image/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

namespace lumora {
namespace {

TEST(PngWriterTest, WritesRgbWithOpaqueAlpha) {
  auto frame = FrameBuffer::create(PixelFormat::Bgra32, 3, 2);
  // Row 0 is written with alpha 0 yet reads back with alpha 255. Its blue, green and red come back
  // as red, green and blue.
  frame->writeSolid(0, 0, 3, PaintColor{10, 20, 30, 0});
  frame->writeSolid(1, 1, 2, PaintColor{200, 100, 50, 255});
  std::string path = (std::filesystem::temp_directory_path() / "lumora_png_writer_test.png").string();
  std::string error;
  ASSERT_TRUE(writePng(*frame, path, &error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{30, 20, 10, 255}));
  // Bytes 16 to 20 are pixel 4, which in a 3-wide image is x 1 of row 1.
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20),
            (std::vector<uint8_t>{50, 100, 200, 255}));
  std::remove(path.c_str());
}

TEST(PngWriterTest, ReportsAnUnwritablePath) {
  auto frame = FrameBuffer::create(PixelFormat::Bgra32, 1, 1);
  std::string error;
  EXPECT_FALSE(writePng(*frame, "/nonexistent-dir/frame.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace lumora
