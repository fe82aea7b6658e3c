// Bad sources are rejected with the line and a reason that names the fault.
#include "tests/tools/kit_test_util.h"

namespace lumora::kit::test {
namespace {

// One rejected source, the line the error must name, and text the reason must contain.
struct ErrorCase {
  const char* source;
  int line;
  const char* reason;  // a part of the message
};

// Lines count from 1. A fault in a whole block, such as a missing bounds or a block left unclosed,
// is reported at the line that opens the block. A fault in a statement inside the block names that
// inner line.
const ErrorCase kErrors[] = {
    {"version 7\nfrobnicate 1\n", 2, "unknown statement \"frobnicate\""},
    {"version 300\n", 1, "out of range"},
    {"show_frame\nversion 6\n", 2, "must come before the first tag"},
    {"place2 1 id=70000\n", 1, "out of range"},
    {"place2 1 id=x\n", 1, "expected a number"},
    {"place2 1 colour=1\n", 1, "unknown option colour"},
    {"place 1\n", 1, "missing depth"},
    {"remove2 1 2\n", 1, "unexpected \"2\""},
    {"background #FF000080\n", 1, "has alpha"},
    {"background #F00\n", 1, "expected a color"},
    {"frame_label \"open\n", 1, "string is not closed"},
    {"sprite 1 {\n  show_frame\n", 1, "block is not closed"},
    {"}\n", 1, "without an open block"},
    {"show_frame {\n}\n", 1, "show_frame takes no block"},
    {"id=3 place2 1\n", 1, "starts with its name"},
    {"shape 1 {\n  fillstyle solid #FF0000\n}\n", 1, "needs bounds"},
    {"shape 1 {\n  bounds 0 1 0 1\n  fillstyle dotted\n}\n", 3, "unknown fill kind"},
    {"shape 1 {\n  bounds 0 1 0 1\n  line 70000 0\n}\n", 3, "edge delta too large"},
    {"shape 1 {\n  bounds 0 1 0 1\n  line 1 0\n  fillstyle solid #FF0000\n}\n", 4,
     "styles come before the first record"},
    {"shape2 1 {\n  bounds 0 1 0 1\n  fillstyle solid #FF000080\n}\n", 3, "has alpha"},
    {"shape3 1 {\n  bounds 0 1 0 1\n  fillstyle linear stops=0:FF0000FF,x\n}\n", 3,
     "a gradient stop is RATIO:COLOR"},
    {"morph 1 {\n  bounds 0 1 0 1\n}\n", 1, "needs bounds and endbounds"},
    {"place2 1 translate=1\n", 1, "translate needs two values"},
    {"place2 1 mul=1,2,3\n", 1, "mul needs four terms"},
    {"version 5\nplace2 1 {\n  on construct {\n  }\n}\n", 2, "need version 6"},
    {"place2 1 {\n  on load key=3 {\n  }\n}\n", 2, "key= needs the keyPress event"},
    {"place2 1 {\n  when load\n}\n", 2, "expected \"on EVENT"},
    {"do_action\n", 1, "needs an action block"},
    {"do_action {\n  push int 1\n  jump nowhere\n}\n", 3, "nowhere"},
    {"rate fast\n", 1, "expected a decimal number"},
    {"button 1 {\n  record id=2\n}\n", 2, "needs states"},
    {"button_sound 1 {\n  sound 0\n}\n", 1, "needs four sound lines"},
    {"raw 2000\n", 1, "out of range"},
    {"bytes 0\n", 1, "pairs of digits"},
    {"lossless 1 \"missing.png\"\n", 1, "missing.png"},
    {"lossless 1 \"checker.png\" format=6\n", 1, "out of range"},
    {"jpeg2 1 \"checker.png\"\n", 1, "not a baseline JPEG"},
    {"jpeg3 1 \"photo.jpg\" \"fade.png\"\n", 1, "the alpha image is 8x8, the JPEG 16x16"},
};

TEST(SourceErrorTest, ReportsFileLineAndReason) {
  for (const ErrorCase& c : kErrors) {
    std::vector<uint8_t> movie;
    AsmError error;
    // The file name sits in the fixtures folder, so image names such as checker.png and photo.jpg
    // are looked up beside it. The same name must come back unchanged in error.file.
    EXPECT_FALSE(assembleMovie(c.source, LUMORA_SOURCE_DIR "/tests/fixtures/bad.qasm", movie, error)) << c.source;
    EXPECT_EQ(error.file, LUMORA_SOURCE_DIR "/tests/fixtures/bad.qasm");
    // Streaming the source and the reason shows which case failed and what the assembler said.
    EXPECT_EQ(error.line, c.line) << c.source << " -> " << error.reason;
    // Only a substring is checked, so the message may carry more context around it.
    EXPECT_NE(error.reason.find(c.reason), std::string::npos)
        << c.source << " -> " << error.reason << " (wanted " << c.reason << ")";
  }
}

}  // namespace
}  // namespace lumora::kit::test

namespace lumora::kit::test {
namespace {

TEST(SourceErrorTest, SixteenBitOffsetsThatWouldOverflowAreRefused) {
  // Every even position stays '0' and every odd one becomes '7', giving 140000 hex digits.
  std::string stops(70000 * 2, '0');
  for (size_t i = 1; i < stops.size(); i += 2) stops[i] = '7';  // A_STOP, 70000 times
  // Because a second handler follows the first, the first record needs an offset that jumps over
  // more than 70000 bytes. That does not fit in 16 bits, whose largest value is 65535.
  std::string source = "button2 1 {\n  record up id=2\n  on overUpToIdle {\n    .bytes " + stops +
                       "\n  }\n  on overUpToOverDown {\n  }\n}\n";
  std::vector<uint8_t> movie;
  AsmError error;
  EXPECT_FALSE(assembleMovie(source, "big.qasm", movie, error));
  // The error names the button2 line, not the line of the oversized handler.
  EXPECT_EQ(error.line, 1);
  EXPECT_NE(error.reason.find("16-bit record offset"), std::string::npos) << error.reason;
}

}  // namespace
}  // namespace lumora::kit::test
