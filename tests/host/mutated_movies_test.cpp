// Damaged movies must never crash the player: the fixtures with bytes
// changed at random (fixed seed, so failures repeat) are played for some
// frames with their display lists dumped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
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

// Every fixture is a test of its own, so the time each takes stays bounded
// as fixtures are added.
std::vector<std::filesystem::path> fixtureMovies() {
  std::vector<std::filesystem::path> movies;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::string(LUMORA_BINARY_DIR) + "/fixtures", error)) {
    // The hostile movies push the player to a limit each, by design and at
    // length; mutated they would spend the suite's time finding nothing new.
    if (entry.path().parent_path().filename() == "hostile") continue;
    if (entry.path().extension() == ".qmv") movies.push_back(entry.path());
  }
  std::sort(movies.begin(), movies.end());
  return movies;
}

std::string caseName(const std::filesystem::path& movie) {
  std::string name = std::filesystem::relative(movie, std::string(LUMORA_BINARY_DIR) + "/fixtures").string();
  name = name.substr(0, name.size() - movie.extension().string().size());
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class MutatedMoviesTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(MutatedMoviesTest, PlayWithoutCrashing) {
  const std::filesystem::path& path = GetParam();
  const std::vector<uint8_t> original = readFile(path);
  if (original.size() < 16) GTEST_SKIP() << "too small to mutate";
  // Seeded by the fixture's name, so a failure repeats on its own.
  std::mt19937 random(uint32_t(std::hash<std::string>{}(caseName(path))) ^ 20261213u);
  CommandLine line;
  line.frames = 8;
  line.dump = true;
  line.scriptTimeoutMs = 50;  // a mutation may loop for ever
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
    ASSERT_TRUE(status == kExitDone || status == kExitMovie) << path << " round " << round;
    if (status == kExitMovie) {
      ASSERT_FALSE(reason.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MutatedMoviesTest, ::testing::ValuesIn(fixtureMovies()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace lumora
