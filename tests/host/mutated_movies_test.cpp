// Damaged movies must never crash the player: the fixtures with bytes
// changed at random (fixed seed, so failures repeat) are played for some
// frames with their display lists dumped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/headless/headless_run.h"

namespace lumora {
namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(MutatedMoviesTest, PlayWithoutCrashing) {
  std::vector<std::filesystem::path> movies;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LUMORA_BINARY_DIR) + "/fixtures")) {
    if (entry.path().extension() == ".qmv") movies.push_back(entry.path());
  }
  std::sort(movies.begin(), movies.end());
  ASSERT_FALSE(movies.empty());
  std::mt19937 random(20261213);
  CommandLine line;
  line.frames = 8;
  line.dump = true;
  line.scriptTimeoutMs = 50;  // a mutation may loop for ever
  int corrupt = 0, played = 0;
  for (const auto& path : movies) {
    const std::vector<uint8_t> original = readFile(path);
    if (original.size() < 16) continue;
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> bytes = original;
      int changes = 1 + int(random() % 4);
      for (int i = 0; i < changes; ++i) {
        size_t at = 8 + random() % (bytes.size() - 8);
        bytes[at] = uint8_t(random());
      }
      std::string reason;
      size_t dumped = 0;
      int status = playMovieBytes(line, bytes.data(), bytes.size(),
                                  [&](const std::string& text) { dumped += text.size(); }, reason);
      (status == kExitDone ? played : corrupt)++;
      ASSERT_TRUE(status == kExitDone || status == kExitMovie) << path << " round " << round;
      if (status == kExitMovie) {
        ASSERT_FALSE(reason.empty());
      }
    }
  }
  EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace lumora
