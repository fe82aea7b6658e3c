#pragma once
// Runs the lumora program as a user would and reads what it wrote: exit
// status, standard output and error, and PNG frames as RGBA pixels.
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumora::test {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `args` go through the shell; stdout and stderr are kept in files in `dir`.
// `environment` (NAME=value words) is set for the program alone.
inline ProgramRun runLumora(const std::string& args, const std::filesystem::path& dir,
                            const std::string& environment = "") {
  std::filesystem::path out = dir / "out.txt", err = dir / "err.txt";
  std::string command = environment + std::string(LUMORA_BINARY_DIR) + "/lumora " + args + " >" + out.string() +
                        " 2>" + err.string();
  int raw = std::system(command.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // 0xRRGGBBAA
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
};

inline bool readPng(const std::filesystem::path& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

}  // namespace lumora::test
