#pragma once
// A fixture movie of tests/fixtures/text loaded tag by tag, for reading its
// characters without a player.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/movie/movie.h"
#include "core/movie/tag_dispatch.h"

namespace lumora::test {

class TextFixtureMovie {
 public:
  explicit TextFixtureMovie(const std::string& name) {
    std::ifstream in(std::string(LUMORA_BINARY_DIR) + "/fixtures/text/" + name + ".qmv", std::ios::binary);
    EXPECT_TRUE(in) << "fixture movie not assembled: " << name;
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    movie.pushData(bytes_.data(), bytes_.size());
    while (doTag(movie) == kDoTagDone) {
    }
  }
  Character* character(uint16_t id) { return movie.dictionary.find(id); }

  Movie movie;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace lumora::test
