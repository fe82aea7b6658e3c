// assemble -> dump -> assemble gives identical bytes, for every fixture and
// for movies whose tags our writer would never produce.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/tools/kit_test_util.h"
#include "tools/qasm_disassembler.h"

namespace lumora::kit::test {
namespace {

namespace fs = std::filesystem;

// Dumps `movie` and assembles the text again (as a file in `dir`, so image
// paths would resolve); returns the text.
std::string roundTrip(const std::vector<uint8_t>& movie, const std::string& dir, std::vector<uint8_t>& again) {
  std::string text, reason;
  EXPECT_TRUE(disassembleMovie(movie.data(), movie.size(), text, reason)) << reason;
  again = assembleOrFail(text, dir + "/dump.qasm");
  return text;
}

TEST(RoundTripTest, EveryFixtureGivesItsBytesBack) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(LUMORA_SOURCE_DIR "/tests/fixtures")) {
    if (entry.path().extension() != ".qasm") continue;
    ++count;
    std::ifstream in(entry.path());
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> movie = assembleOrFail(source, entry.path().string());
    std::vector<uint8_t> again;
    std::string text = roundTrip(movie, entry.path().parent_path().string(), again);
    EXPECT_EQ(toHex(again), toHex(movie)) << entry.path() << "\n" << text;
  }
  EXPECT_GT(count, 2);
}

TEST(RoundTripTest, TagsOurWriterWouldNotChooseComeBackRaw) {
  // A place record whose translation uses 8-bit fields for values that fit
  // in 2, a shape edge with oversized fields, a long header on a short tag,
  // an unknown tag, a sprite without T_END, a second T_END, trailing bytes.
  std::string source =
      "version 6\nsize 10 10\nframecount 7\nfilelength 1000\n"
      "raw T_PLACE2 04 01 00 28 04 04\n"
      "raw T_SHAPE 01 00 00 00 00 11 35 00 00\n"
      "long show_frame\n"
      "raw 200 AA BB\n"
      "sprite 3 {\n  show_frame\n  noend\n}\n"
      "end\n"
      "place2 1 id=1\n"
      "bytes 3F 00 FF\n"
      "noend\n";
  std::vector<uint8_t> movie = assembleOrFail(source);
  std::vector<uint8_t> again;
  std::string text = roundTrip(movie, LUMORA_SOURCE_DIR "/tests/fixtures", again);
  EXPECT_EQ(toHex(again), toHex(movie)) << text;
  EXPECT_NE(text.find("raw T_PLACE2 04 01 00 28 04 04"), std::string::npos) << text;
  EXPECT_NE(text.find("long show_frame"), std::string::npos) << text;
  EXPECT_NE(text.find("raw 200 AA BB"), std::string::npos) << text;
  EXPECT_NE(text.find("framecount 7"), std::string::npos) << text;
  EXPECT_NE(text.find("filelength 1000"), std::string::npos) << text;
}

TEST(RoundTripTest, SpritesNestedBeyondTheLimitArePrintedRaw) {
  std::string source = "version 7\n";
  for (int i = 0; i < 5; ++i) source += "sprite " + std::to_string(i + 1) + " {\n";
  source += "show_frame\n";
  for (int i = 0; i < 5; ++i) source += "}\n";
  std::vector<uint8_t> movie = assembleOrFail(source);
  std::string text, reason;
  QasmDumpLimits limits;
  limits.maxSpriteDepth = 3;
  ASSERT_TRUE(disassembleMovie(movie.data(), movie.size(), text, reason, limits)) << reason;
  EXPECT_NE(text.find("      raw T_SPRITE 04 00"), std::string::npos) << text;
  EXPECT_EQ(assembleOrFail(text), movie);
}

TEST(RoundTripTest, CompressedMoviesStayCompressed) {
  std::vector<uint8_t> movie = assembleOrFail("compress\nbackground #102030\nshow_frame\n");
  std::vector<uint8_t> again;
  std::string text = roundTrip(movie, LUMORA_SOURCE_DIR "/tests/fixtures", again);
  EXPECT_EQ(again, movie) << text;
}

TEST(RoundTripTest, NonMoviesAreRefusedWithAReason) {
  const std::vector<std::vector<uint8_t>> bad = {
      {}, fromHex("51 4D 55 07 08"), fromHex("58 59 5A 07 08 00 00 00 00"),
      fromHex("51 4D 5A 07 20 00 00 00 01 02 03")};
  for (const std::vector<uint8_t>& bytes : bad) {
    std::string text, reason;
    EXPECT_FALSE(disassembleMovie(bytes.data(), bytes.size(), text, reason)) << toHex(bytes);
    EXPECT_FALSE(reason.empty());
  }
}

}  // namespace
}  // namespace lumora::kit::test
