// The first example of docs/qasm.md is what a newcomer types in first: it
// must assemble, and its dump must give the same movie back.
#include <fstream>
#include <iterator>

#include "tests/tools/kit_test_util.h"
#include "tools/qasm_disassembler.h"

namespace lumora::kit::test {
namespace {

TEST(DocsExampleTest, FirstMovieAssemblesAndRoundTrips) {
  std::ifstream in(LUMORA_SOURCE_DIR "/docs/qasm.md");
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = doc.find("```\n; a red square");
  ASSERT_NE(start, std::string::npos);
  start += 4;
  std::string source = doc.substr(start, doc.find("```", start) - start);
  std::vector<uint8_t> movie = assembleOrFail(source);
  ASSERT_FALSE(movie.empty());
  std::string text, reason;
  ASSERT_TRUE(disassembleMovie(movie.data(), movie.size(), text, reason)) << reason;
  EXPECT_EQ(assembleOrFail(text), movie) << text;
  EXPECT_NE(text.find("sprite 2 {"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumora::kit::test
