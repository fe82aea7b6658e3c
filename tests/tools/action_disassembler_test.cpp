#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "script/vm/opcodes/opcode_table.h"
#include "tests/tools/action_test_util.h"
#include "tools/action_assembler.h"
#include "tools/action_syntax.h"

namespace lumora::kit {
namespace {

using test::hexBytes;
using test::toHex;

std::vector<uint8_t> assemble(const std::string& source, int version = 7) {
  std::vector<uint8_t> out;
  AsmError error;
  EXPECT_TRUE(assembleActions(source, "t.qasm", 1, version, out, error))
      << source << "\nline " << error.line << ": " << error.reason;
  return out;
}

std::string disassemble(const std::vector<uint8_t>& bytes, size_t& consumed, int version = 7, int indent = 0) {
  return disassembleActions(bytes.data(), bytes.size(), version, indent, consumed);
}

// Bytes -> text -> bytes must give the bytes the disassembler consumed.
void expectRoundTrip(const std::vector<uint8_t>& bytes, int version = 7) {
  size_t consumed = 0;
  std::string text = disassemble(bytes, consumed, version);
  ASSERT_LE(consumed, bytes.size());
  std::vector<uint8_t> again;
  AsmError error;
  ASSERT_TRUE(assembleActions(text, "dump", 1, version, again, error))
      << toHex(bytes) << "\n" << text << "line " << error.line << ": " << error.reason;
  EXPECT_EQ(toHex(again), toHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + consumed)))
      << text;
}

// Sources written in the disassembler's own spelling come back unchanged.
TEST(ActionDisassembler, CanonicalSourcesPrintBackVerbatim) {
  const char* sources[] = {
      "constant_pool \"a\", \"b\\n\"\n"
      "push pool8 0, pool16 1, \"x\\\"y\", float 1.5, double 0.1, int -7\n"
      "push null, undefined, r3, true, false, bool 9, float -0.0, double inf, float nan\n"
      "push float_bits 0x7FC00001, double_bits 0xFFF0000000000001, double 1e+300, float 1e-45\n"
      "get_variable\n"
      "store_register r1\n"
      "pop\n"
      "goto_frame 12\n"
      "get_url \"http://example.test/\", \"_blank\"\n"
      "strict_mode 0\n"
      "wait_for_frame 3, 1\n"
      "set_target \"/clip\"\n"
      "goto_label \"intro\"\n"
      "wait_for_frame_dynamic 2\n"
      "get_url_dynamic\n"
      "get_url_dynamic post, clip, variables\n"
      "get_url_dynamic 7\n"
      "call_frame\n"
      "goto_frame_dynamic\n"
      "goto_frame_dynamic play, bias 2\n"
      "goto_frame_dynamic bias 9\n"
      "push\n"
      "constant_pool\n",

      "L1:\n"
      "push r1\n"
      "if L2\n"
      "next_frame\n"
      "jump L1\n"
      "L2:\n"
      "stop\n"
      "jump L3\n"
      "L3:\n",

      "define_function \"f\", \"a\", \"b\" {\n"
      "  push \"a\"\n"
      "  get_variable\n"
      "  return\n"
      "}\n"
      "define_function \"\" {\n"
      "}\n"
      "define_function2 \"g\", registers 4, flags this|no_arguments|global|0x8000, \"x\" r1, \"y\" {\n"
      "  try r2 {\n"
      "    push r1\n"
      "    throw\n"
      "  } catch {\n"
      "    with {\n"
      "      end\n"
      "    }\n"
      "  } finally {\n"
      "    jump L1\n"
      "  }\n"
      "}\n"
      "define_function2 \"h\", registers 0 {\n"
      "}\n"
      "L1:\n"
      "try \"e\" {\n"
      "} finally {\n"
      "}\n"
      "try {\n"
      "}\n"
      "try r0 {\n"
      "} catch {\n"
      "}\n",

      ".bytes 01\n"
      ".bytes A5 02 00 01 02\n"
      "jump 3\n"
      "jump -100\n"
      "if 30000\n"
      "stop\n"
      ".noend\n",
  };
  for (const char* source : sources) {
    std::vector<uint8_t> bytes = assemble(source);
    size_t consumed = 0;
    EXPECT_EQ(disassemble(bytes, consumed), source);
    EXPECT_EQ(consumed, bytes.size());
  }
}

TEST(ActionDisassembler, IndentsEveryLineAndConsumesUpToTheEnd) {
  std::vector<uint8_t> bytes = assemble("with {\n  stop\n}\nL:\njump L");
  bytes.push_back(0x07);  // after the A_END: not part of the list
  size_t consumed = 0;
  EXPECT_EQ(disassemble(bytes, consumed, 7, 4), "    with {\n      stop\n    }\n    L1:\n    jump L1\n");
  EXPECT_EQ(consumed, bytes.size() - 1);
}

TEST(ActionDisassembler, StringsByVersion) {
  std::vector<uint8_t> bytes = hexBytes("96 08 00 00 C3 A9 E9 01 7F 41 00 00");
  size_t consumed = 0;
  // Well-formed UTF-8 is kept from version 6 on; stray bytes are escaped.
  EXPECT_EQ(disassemble(bytes, consumed, 6), "push \"\xC3\xA9\\xE9\\x01\\x7FA\"\n");
  EXPECT_EQ(disassemble(bytes, consumed, 5), "push \"\\xC3\\xA9\\xE9\\x01\\x7FA\"\n");
  expectRoundTrip(bytes, 5);
  expectRoundTrip(bytes, 6);
}

// Legal but odd byte sequences fall back to raw forms that reassemble.
TEST(ActionDisassembler, OddBytesRoundTrip) {
  const char* cases[] = {
      "",                                     // empty buffer
      "00",                                   // empty list
      "07",                                   // no A_END
      "96 05 00 01",                          // record cut short
      "96",                                   // header cut short
      "99 02 00 01 00 96 02 00 05 01 00",     // jump into the middle of a push
      "99 02 00 00 80 00",                    // jump far before the start
      "9D 02 00 FF 7F 00",                    // far after the end
      "99 02 00 01 00 00",                    // just past the A_END
      "99 03 00 00 00 00 00",                 // branch with a long payload
      "81 01 00 05 00",                       // frame too short
      "16 01 02 03 00",                       // unlisted short codes
      "A5 03 00 01 02 03 00",                 // unlisted long code
      "96 02 00 0C 02 00",                    // unknown push type
      "96 03 00 00 61 62 00",                 // push string without NUL
      "96 03 00 07 01 00 00",                 // push int cut short
      "88 01 00 00 00",                       // pool shorter than its count
      "88 04 00 02 00 61 00 00",              // pool with fewer strings than counted
      "88 05 00 01 00 61 00 62 00",           // pool with extra bytes
      "83 02 00 61 00 00",                    // get_url with one string
      "8B 00 00 00",                          // set_target with no string
      "89 00 00 00",                          // strict mode without its byte
      "9F 01 00 04 00",                       // unknown goto flag
      "9F 01 00 02 00",                       // bias flag without a bias
      "9F 03 00 01 05 00 00",                 // bias without the flag
      "9E 01 00 00 00",                       // call_frame with a payload
      "94 02 00 05 00 07 00",                 // with body past the end
      "94 02 00 02 00 96 02 00 05 01 00",     // with body ends inside a record
      "94 03 00 01 00 00 07 00",              // with payload too long
      "9B 06 00 66 00 00 00 09 00 07 00",     // function body past the end
      "9B 05 00 66 00 05 00 00 00",           // parameters missing
      "9B 07 00 66 00 00 00 01 00 09 07 00",  // trailing payload byte
      "9B 06 00 66 00 00 00 02 00 00 07 00",  // body holding an A_END
      "8F 08 00 08 00 00 00 00 00 00 00 00",  // unknown try flag
      "8F 08 00 00 00 00 01 00 00 00 00 07 00",  // catch size without a catch
      "8F 08 00 00 00 00 00 00 01 00 00 07 00",  // finally size without a finally
      "8F 08 00 04 00 00 00 00 00 00 00",     // register flag, register missing
      "8F 07 00 00 00 00 00 00 00 00 00",     // catch name missing
      "8F 09 00 00 00 00 00 00 00 00 61 00 00",  // catch name without a catch block
      "96 09 00 06 00 00 F8 7F 00 00 00 00 00",  // the canonical double NaN
      "96 09 00 06 00 00 F8 FF 00 00 00 00 00",  // negative NaN
      "96 05 00 01 01 00 80 7F 00",           // signalling float NaN
      "96 09 00 06 00 00 00 00 01 00 00 00 00",  // smallest subnormal double
      "96 02 00 05 80 00",                    // boolean byte 0x80
      "9A 01 00 43 00",                       // method bits 3
      "9A 01 00 FF 00",
  };
  for (const char* hex : cases) {
    SCOPED_TRACE(hex);
    expectRoundTrip(hexBytes(hex));
  }
}

TEST(ActionDisassembler, RawFallbackKeepsDecodingAfterTheRecord) {
  // A with block whose size is past the end: the header is raw and the
  // records after it are still instructions.
  size_t consumed = 0;
  EXPECT_EQ(disassemble(hexBytes("94 02 00 09 00 07 06 00"), consumed),
            ".bytes 94 02 00 09 00\nstop\nplay\n");
  EXPECT_EQ(consumed, 8u);
  // A jump into the middle of a record keeps its number.
  EXPECT_EQ(disassemble(hexBytes("99 02 00 01 00 96 02 00 05 01 00"), consumed),
            "jump 1\npush true\n");
}

TEST(ActionDisassembler, DeepNestingBeyondTheLimitIsRaw) {
  std::string source;
  for (int i = 0; i < 100; ++i) source += "with {\n";
  source += "stop\n";
  for (int i = 0; i < 100; ++i) source += "}\n";
  std::vector<uint8_t> bytes = assemble(source);
  size_t consumed = 0;
  DisassemblyLimits limits;
  limits.maxBlockDepth = 8;
  std::string text = disassembleActions(bytes.data(), bytes.size(), 7, 0, consumed, limits);
  EXPECT_NE(text.find(".bytes 94"), std::string::npos);
  expectRoundTrip(bytes);
}

// Blocks that all overrun their parent by one byte: each must be found raw
// without trying every nesting of the others (which takes exponential time).
TEST(ActionDisassembler, ChainOfOverrunningBlocksStaysLinear) {
  const size_t count = 3000;
  const size_t end = 5 * count + 1;  // one byte into the final push
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i) {
    size_t size = end - (5 * i + 5);
    bytes.insert(bytes.end(), {0x94, 0x02, 0x00, uint8_t(size), uint8_t(size >> 8)});
  }
  bytes.insert(bytes.end(), {0x96, 0x02, 0x00, 0x05, 0x01, 0x00});
  size_t consumed = 0;
  std::string text = disassemble(bytes, consumed);
  EXPECT_EQ(text.substr(0, 21), ".bytes 94 02 00 94 3A");
  expectRoundTrip(bytes);
}

// Random lists built from real records and noise: whatever the bytes, the
// dump reassembles to them.
TEST(ActionDisassembler, RandomBytesRoundTrip) {
  std::mt19937 random(12345);
  const OpcodeInfo* begin = opcodeTableBegin();
  size_t entries = static_cast<size_t>(opcodeTableEnd() - begin);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes;
    int records = random() % 12;
    for (int r = 0; r < records; ++r) {
      uint8_t code = random() % 4 ? begin[1 + random() % (entries - 1)].code : random() % 256;
      bytes.push_back(code);
      if (code >= kLongActionCode) {
        size_t length = random() % 12;
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.push_back(random() % 8 ? 0 : random() % 256);
        for (size_t i = 0; i < length; ++i) {
          uint32_t pick = random() % 8;
          bytes.push_back(pick < 3 ? 0 : pick < 5 ? random() % 10 : random() % 256);
        }
      }
    }
    if (random() % 4) bytes.push_back(0);
    SCOPED_TRACE(toHex(bytes));
    expectRoundTrip(bytes, random() % 2 ? 5 : 7);
    if (HasFailure()) break;
  }
}


// Random well-formed sources with nested blocks and labels: the dump
// reassembles to the same bytes and prints the same text again.
class SourceGenerator {
 public:
  explicit SourceGenerator(uint32_t seed) : random_(seed) {}

  std::string program() {
    text_.clear();
    labelsDefined_ = 0;
    block(0);
    while (labelsDefined_ < kLabels) text_ += "x" + std::to_string(labelsDefined_++) + ":\n";
    return text_;
  }

 private:
  static constexpr int kLabels = 4;

  uint32_t pick(uint32_t n) { return random_() % n; }

  void block(int depth) {
    int lines = static_cast<int>(pick(6));
    for (int i = 0; i < lines; ++i) {
      if (labelsDefined_ < kLabels && pick(4) == 0) text_ += "x" + std::to_string(labelsDefined_++) + ":\n";
      uint32_t kind = pick(depth < 4 ? 10 : 7);
      switch (kind) {
        case 0: text_ += "push int " + std::to_string(static_cast<int32_t>(random_())) + ", \"s\", r2, double 0.5\n"; break;
        case 1: text_ += std::string(pick(2) ? "jump" : "if") + " x" + std::to_string(pick(kLabels)) + "\n"; break;
        case 2: text_ += "goto_frame " + std::to_string(pick(65536)) + "\n"; break;
        case 3: text_ += "constant_pool \"a\", \"\"\n"; break;
        case 4: text_ += "get_url_dynamic post, clip\n"; break;
        case 5: text_ += "goto_frame_dynamic play, bias " + std::to_string(pick(9)) + "\n"; break;
        case 6: text_ += pick(2) && depth > 0 ? "end\n" : "add_typed\n"; break;  // a top-level end would end the list
        case 7:
          text_ += pick(2) ? "define_function \"f\", \"a\" {\n"
                           : "define_function2 \"g\", registers 3, flags this|super, \"p\" r1 {\n";
          block(depth + 1);
          text_ += "}\n";
          break;
        case 8:
          text_ += "with {\n";
          block(depth + 1);
          text_ += "}\n";
          break;
        default:
          text_ += pick(2) ? "try r1 {\n" : "try \"e\" {\n";
          block(depth + 1);
          if (pick(2)) {
            text_ += "} catch {\n";
            block(depth + 1);
          }
          if (pick(2)) {
            text_ += "} finally {\n";
            block(depth + 1);
          }
          text_ += "}\n";
          break;
      }
    }
  }

  std::mt19937 random_;
  std::string text_;
  int labelsDefined_ = 0;
};

TEST(ActionDisassembler, RandomSourcesRoundTrip) {
  SourceGenerator generator(777);
  for (int round = 0; round < 500; ++round) {
    std::string source = generator.program();
    std::vector<uint8_t> bytes = assemble(source);
    size_t consumed = 0;
    std::string text = disassemble(bytes, consumed);
    EXPECT_EQ(text.find(".bytes"), std::string::npos) << source << "\n" << text;
    std::vector<uint8_t> again = assemble(text);
    ASSERT_EQ(toHex(again), toHex(bytes)) << source << "\n" << text;
    EXPECT_EQ(disassemble(again, consumed), text);
  }
}

}  // namespace
}  // namespace lumora::kit

namespace lumora::kit {
namespace {

// The every-opcode fixture holds each opcode of the table, and its dump
// reassembles to the same bytes.
TEST(ActionDisassembler, EveryOpcodeFixture) {
  std::FILE* file = std::fopen(LUMORA_SOURCE_DIR "/tests/fixtures/script/every_opcode.qasm", "rb");
  ASSERT_NE(file, nullptr);
  std::string source;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) source.append(buffer, n);
  std::fclose(file);
  size_t begin = source.find("do_action {\n");
  size_t end = source.find("\n}\n", begin);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string actions = source.substr(begin + 12, end + 1 - (begin + 12));

  std::vector<uint8_t> bytes = assemble(actions);
  size_t consumed = 0;
  std::string text = disassemble(bytes, consumed);
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(toHex(assemble(text)), toHex(bytes));
  std::string lines = "\n" + text;
  for (size_t i = 0; i < lines.size(); ++i)  // drop the indentation
    if (lines[i] == '\n') {
      size_t j = lines.find_first_not_of(' ', i + 1);
      if (j != std::string::npos) lines.erase(i + 1, j - i - 1);
    }
  for (const OpcodeInfo* info = opcodeTableBegin(); info != opcodeTableEnd(); ++info) {
    if (info->code == A_END) continue;  // the terminator, never printed at the top
    std::string mnemonic = actionMnemonic(*info);
    bool found = lines.find("\n" + mnemonic + "\n") != std::string::npos ||
                 lines.find("\n" + mnemonic + " ") != std::string::npos;
    EXPECT_TRUE(found) << mnemonic;
  }
}

}  // namespace
}  // namespace lumora::kit
