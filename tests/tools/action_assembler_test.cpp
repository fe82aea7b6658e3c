/*
 * Checks the action assembler against byte sequences worked out by hand, and its failures against
 * the expected file, line and reason. Most tests go through assembleHex, which yields spaced hex
 * or, as SizeLimits shows, the error message; the rest call assembleActions directly to see what
 * it does to the output vector. Goldens leave off the terminating zero byte that assembly appends
 * unless .noend is given, and expectGolden adds it back. Labels, nested blocks and size limits are
 * checked by their effect on encoded lengths and branch offsets.
 */
#include "tools/action_assembler.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/tools/action_test_util.h"

namespace lumora::kit {
namespace {

using test::assembleHex;
using test::hexBytes;
using test::toHex;

struct Golden {
  const char* source;
  const char* hex;  // without the final A_END
};

// Round-tripping the golden through hexBytes and toHex means the double spaces that group records
// do not affect the comparison.
void expectGolden(const Golden* begin, const Golden* end) {
  for (const Golden* g = begin; g != end; ++g)
    EXPECT_EQ(assembleHex(g->source), toHex(hexBytes(std::string(g->hex) + " 00"))) << g->source;
}

// Worked out by hand from the record layout: opcode, u16 length, payload;
// push items as a type byte and its data.
TEST(ActionAssembler, PushValues) {
  // The u16 length counts only the payload: "ab" is a type byte, two characters and a NUL, so 4.
  const Golden cases[] = {
      {"push \"ab\"", "96 04 00 00 61 62 00"},
      {"push \"\"", "96 02 00 00 00"},
      {"push float 1.5", "96 05 00 01 00 00 C0 3F"},
      {"push float -0.0", "96 05 00 01 00 00 00 80"},
      {"push float inf", "96 05 00 01 00 00 80 7F"},
      {"push float nan", "96 05 00 01 00 00 C0 7F"},
      {"push float_bits 0x7FC00001", "96 05 00 01 01 00 C0 7F"},
      {"push null", "96 01 00 02"},
      {"push undefined", "96 01 00 03"},
      {"push r3", "96 02 00 04 03"},
      {"push true", "96 02 00 05 01"},
      {"push false", "96 02 00 05 00"},
      {"push bool 7", "96 02 00 05 07"},
      {"push double 1.0", "96 09 00 06 00 00 F0 3F 00 00 00 00"},
      {"push double 0.1", "96 09 00 06 99 99 B9 3F 9A 99 99 99"},
      {"push double -2.5", "96 09 00 06 00 00 04 C0 00 00 00 00"},
      {"push double_bits 0x7FF0000000000001", "96 09 00 06 00 00 F0 7F 01 00 00 00"},
      {"push int -2", "96 05 00 07 FE FF FF FF"},
      {"push int 0x10", "96 05 00 07 10 00 00 00"},
      {"push int 2147483647", "96 05 00 07 FF FF FF 7F"},
      {"push pool8 5", "96 02 00 08 05"},
      {"push pool16 300", "96 03 00 09 2C 01"},
      {"push \"a\", int 1, null", "96 09 00 00 61 00 07 01 00 00 00 02"},
      {"push", "96 00 00"},
      {"push \"\\x41\\n\\\"\\\\\\t\\r\"", "96 08 00 00 41 0A 22 5C 09 0D 00"},
      {"push \"\xC3\xA9\"", "96 04 00 00 C3 A9 00"},       // UTF-8 source bytes as written
      {"push \"\\xE9\"", "96 03 00 00 E9 00"},            // a code-page byte
      {"push \"a#b;c\"  ; comment", "96 07 00 00 61 23 62 3B 63 00"},
  };
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, PayloadFormats) {
  // Instructions without a payload are one byte; the bare and A_ spellings are both accepted, and
  // a register may be written with or without r.
  const Golden cases[] = {
      {"next_frame", "04"},
      {"A_PLAY", "06"},
      {"stop_sounds", "09"},
      {"end", "00"},
      {"goto_frame 10", "81 02 00 0A 00"},
      {"get_url \"a\", \"_b\"", "83 05 00 61 00 5F 62 00"},
      {"store_register r2", "87 01 00 02"},
      {"store_register 2", "87 01 00 02"},
      {"constant_pool \"x\", \"yz\"", "88 07 00 02 00 78 00 79 7A 00"},
      {"constant_pool", "88 02 00 00 00"},
      {"strict_mode 1", "89 01 00 01"},
      {"wait_for_frame 5, 2", "8A 03 00 05 00 02"},
      {"set_target \"/m\"", "8B 03 00 2F 6D 00"},
      {"goto_label \"go\"", "8C 03 00 67 6F 00"},
      {"wait_for_frame_dynamic 3", "8D 01 00 03"},
      {"jump 5", "99 02 00 05 00"},
      {"if -1", "9D 02 00 FF FF"},
      {"get_url_dynamic", "9A 01 00 00"},
      {"get_url_dynamic get", "9A 01 00 01"},
      {"get_url_dynamic post, clip, variables", "9A 01 00 C2"},
      {"get_url_dynamic 3", "9A 01 00 03"},
      {"call_frame", "9E 00 00"},
      {"goto_frame_dynamic", "9F 01 00 00"},
      {"goto_frame_dynamic play", "9F 01 00 01"},
      {"goto_frame_dynamic play, bias 3", "9F 03 00 03 03 00"},
      {"goto_frame_dynamic bias 258", "9F 03 00 02 02 01"},
      {".bytes 01 02 ff", "01 02 FF"},
      {".bytes 0102FF", "01 02 FF"},
  };
  // In the dynamic goto cases play and bias each set a bit of the first payload byte, and a bias
  // adds two bytes holding its value, 258 giving 02 01.
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, NoEndLeavesTheTerminatorOff) {
  // The .noend directive drops the terminator; source with no instructions still yields the
  // terminator alone.
  EXPECT_EQ(assembleHex("stop\n.noend"), "07");
  EXPECT_EQ(assembleHex(""), "00");
  EXPECT_EQ(assembleHex("  ; only a comment\n\n"), "00");
}

TEST(ActionAssembler, FunctionDefinitions) {
  // A function's body lies outside its record's length; the record ends with the body's size, here
  // 9 for an 8-byte push and a 1-byte instruction.
  const Golden cases[] = {
      {"define_function \"f\", \"a\", \"b\" {\n"
       "  push int 1\n"
       "  return\n"
       "}",
       "9B 0A 00 66 00 02 00 61 00 62 00 09 00  96 05 00 07 01 00 00 00  3E"},
      {"define_function \"\" {\n}", "9B 05 00 00 00 00 00 00"},
      // flags this|no_arguments|global = 0x0109; parameter x in r1, y named.
      {"define_function2 \"g\", registers 3, flags this|no_arguments|global, \"x\" r1, \"y\" {\n"
       "  push r1\n"
       "}",
       "8E 0F 00 67 00 02 00 03 09 01 01 78 00 00 79 00 05 00  96 02 00 04 01"},
      {"define_function2 \"h\", flags 0x8000|super {\n}", "8E 09 00 68 00 00 00 00 10 80 00 00"},
      // Nested: the outer body is the inner record (9 bytes) and its body (1 byte).
      {"define_function \"o\" {\n define_function \"i\" {\n  stop\n }\n}",
       "9B 06 00 6F 00 00 00 0A 00  9B 06 00 69 00 00 00 01 00  07"},
  };
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, TryCatchFinallySizes) {
  // The try header ends its fixed part with the sizes of the try, catch and finally blocks in that
  // order (9, 1 and 2 in the first case); the blocks themselves follow outside the record.
  const Golden cases[] = {
      {"try \"e\" {\n  push int 1\n  throw\n} catch {\n  pop\n} finally {\n  stop\n  play\n}",
       "8F 09 00 03 09 00 01 00 02 00 65 00  96 05 00 07 01 00 00 00 2A  17  07 06"},
      {"try r2 {\n  throw\n} catch {\n}", "8F 08 00 05 01 00 00 00 00 00 02  2A"},
      {"try {\n  pop\n} finally {\n  pop\n}", "8F 08 00 02 01 00 00 00 01 00 00  17  17"},
      {"try r1 {\n}", "8F 08 00 04 00 00 00 00 00 00 01"},
      {"try {\n}", "8F 08 00 00 00 00 00 00 00 00 00"},
  };
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, WithBlock) {
  // The with record's payload is the body's size, 7 for the push and the get_variable.
  const Golden cases[] = {
      {"push \"o\"\nget_variable\nwith {\n  push \"x\"\n  get_variable\n}",
       "96 03 00 00 6F 00  1C  94 02 00 07 00  96 03 00 00 78 00  1C"},
      {"with {\n}", "94 02 00 00 00"},
  };
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, LabelsForwardBackwardAndAcrossBlocks) {
  // Branch offsets count from the end of the branch record: a jump at 0 ends at 5, so "here: jump
  // here" encodes −5, and a label at the end of the source marks the terminator's position.
  const Golden cases[] = {
      // if ends at 10, skip is at 11.
      {"  push true\n  if skip\n  stop\nskip:\n  play", "96 02 00 05 01  9D 02 00 01 00  07  06"},
      // The jump ends at 6; top is 0.
      {"top:\n  next_frame\n  jump top", "04  99 02 00 FA FF"},
      {"top: next_frame\n  jump top", "04  99 02 00 FA FF"},
      {"  jump self\nself:", "99 02 00 00 00"},  // a label at the end marks the A_END
      {"  jump out\n  stop\nout:", "99 02 00 01 00  07"},
      {"here:\n  jump here", "99 02 00 FB FF"},
      // From inside a function body to the record after the function.
      {"define_function \"f\" {\n  jump after\n}\nafter:\n  stop",
       "9B 06 00 66 00 00 00 05 00  99 02 00 00 00  07"},
      // Out of a try block, forward over the catch block.
      {"try {\n  if done\n} catch {\n  pop\n}\ndone:", "8F 08 00 01 05 00 01 00 00 00 00  9D 02 00 01 00  17"},
  };
  expectGolden(std::begin(cases), std::end(cases));
}

TEST(ActionAssembler, AppendsAfterExistingBytesAndRestoresOnError) {
  // Output is appended after the 0xAA already present, and a failed call leaves the vector exactly
  // as it was before.
  std::vector<uint8_t> out = {0xAA};
  AsmError error;
  // The third argument is the line number given to the first source line, as
  // LineNumbersCountFromFirstLine shows.
  ASSERT_TRUE(assembleActions("l:\n jump l", "t", 1, 7, out, error));
  EXPECT_EQ(toHex(out), "AA 99 02 00 FB FF 00");
  EXPECT_FALSE(assembleActions("stop\nbogus", "t", 1, 7, out, error));
  EXPECT_EQ(toHex(out), "AA 99 02 00 FB FF 00");
}

TEST(ActionAssembler, ErrorsNameFileLineAndReason) {
  struct Case {
    std::string source;
    int line;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"stop\nbogus", 2, "unknown instruction 'bogus'"},
      {"push 1", 1, "needs its type"},
      {"push int 2147483648", 1, "bad int value"},
      {"push float abc", 1, "bad float value"},
      {"push double 1e999", 1, "bad double value"},
      {"push pool8 256", 1, "bad pool8 index"},
      {"push r256", 1, "bad push value"},
      {"push string \"a\"", 1, "unknown push type 'string'"},
      {"push int 1,", 1, "empty operand"},
      {"goto_frame 70000", 1, "bad frame"},
      {"goto_frame", 1, "takes 1 operand"},
      {"get_url \"a\"", 1, "takes 2 operands"},
      {"set_target 5", 1, "quoted string"},
      {"jump nowhere", 1, "undefined label 'nowhere'"},
      {"jump 40000", 1, "bad branch offset"},
      {"a:\nstop\na:", 3, "label 'a' defined twice"},
      {"}", 1, "without an open block"},
      {"stop\nwith {\npush null", 2, "not closed"},
      {"push \"abc", 1, "unterminated string"},
      {"push \"a\\x4\"", 1, "\\x needs two hex digits"},
      {"push \"\\x00\"", 1, "NUL"},
      {"push \"\\q\"", 1, "unknown escape"},
      {".bytes 123", 1, "even number"},
      {".bytes zz", 1, "bad hex digit"},
      {".frob", 1, "unknown directive"},
      {"stop {", 1, "takes no body"},
      {"with", 1, "needs a body"},
      {"with {\n} catch {", 2, "outside a try"},
      {"try {\n} finally {\n} catch {", 3, "'catch' must follow the try block"},
      {"try {\n} finally {\n} finally {", 3, "second 'finally'"},
      {"try \"a\", \"b\" {", 1, "at most one catch variable"},
      {"define_function {", 1, "function name"},
      {"define_function2 \"f\", flags this|bogus {", 1, "unknown function flag 'bogus'"},
      {"define_function2 \"f\", \"x\" q1 {", 1, "register such as r1"},
      {"get_url_dynamic fetch", 1, "bad get_url_dynamic operand"},
      {"goto_frame_dynamic play, play", 1, "bad goto_frame_dynamic operand"},
      {"9x:", 1, "bad label name"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    AsmError error;
    // Each case starts from an empty vector that a failure must leave empty; the reason is matched
    // as a substring.
    EXPECT_FALSE(assembleActions(c.source, "movie.qasm", 1, 7, out, error)) << c.source;
    EXPECT_EQ(error.file, "movie.qasm");
    EXPECT_EQ(error.line, c.line) << c.source;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.source << " -> " << error.reason;
    EXPECT_TRUE(out.empty());
  }
}

TEST(ActionAssembler, LineNumbersCountFromFirstLine) {
  std::vector<uint8_t> out;
  AsmError error;
  // "push 7" is the third line, so with a first line of 40 the error lands on 42.
  EXPECT_FALSE(assembleActions("stop\n\npush 7\n", "m.qasm", 40, 7, out, error));
  EXPECT_EQ(error.line, 42);
}

TEST(ActionAssembler, SizeLimits) {
  // A branch over 40000 bytes cannot be encoded.
  std::string far = "jump far\n";
  // Each .bytes line of 200 hex digits is 100 bytes, so 400 lines put the label 40000 bytes past
  // the jump.
  for (int i = 0; i < 400; ++i) far += ".bytes " + std::string(200, '1') + "\n";
  far += "far:";
  // The message names the jump's line, not the label's.
  EXPECT_NE(assembleHex(far).find("line 1: label 'far' is 40000 bytes away"), std::string::npos)
      << assembleHex(far).substr(0, 80);

  std::string big = "with {\n";
  for (int i = 0; i < 700; ++i) big += ".bytes " + std::string(200, '1') + "\n";
  big += "}";
  EXPECT_NE(assembleHex(big).find("line 702: block of 70000 bytes is longer than 65535"), std::string::npos);

  std::string pool = "constant_pool ";
  // 22001 strings of 3 bytes each ("ab" and its NUL) plus the 2-byte count make a 66005-byte
  // payload, though the count itself still fits.
  for (int i = 0; i < 22000; ++i) pool += "\"ab\", ";
  pool += "\"ab\"";
  EXPECT_NE(assembleHex(pool).find("longer than 65535"), std::string::npos);
}

}  // namespace
}  // namespace lumora::kit

namespace lumora::kit {
namespace {

// The first example of the Actions section of docs/qasm.md assembles.
TEST(ActionAssembler, DocumentationExampleAssembles) {
  std::FILE* file = std::fopen(LUMORA_SOURCE_DIR "/docs/qasm.md", "rb");
  // The document is read whole from the source tree in 4096-byte chunks.
  ASSERT_NE(file, nullptr);
  std::string doc;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) doc.append(buffer, n);
  std::fclose(file);
  // The example is the first fenced block after the Actions heading; start skips the 4 characters
  // of the opening fence.
  size_t section = doc.find("\n## Actions\n");
  ASSERT_NE(section, std::string::npos);
  size_t start = doc.find("```\n", section);
  ASSERT_NE(start, std::string::npos);
  start += 4;
  size_t end = doc.find("```", start);
  std::string example = doc.substr(start, end - start);
  std::vector<uint8_t> out;
  AsmError error;
  EXPECT_TRUE(assembleActions(example, "qasm.md", 1, 7, out, error)) << error.line << ": " << error.reason;
  // More than 40 bytes shows the example produced real code, not just a terminator.
  EXPECT_GT(out.size(), 40u);
}

}  // namespace
}  // namespace lumora::kit
