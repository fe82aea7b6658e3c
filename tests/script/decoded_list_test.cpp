// The decoded path against the byte loop: every action list of the fixture
// movies, and lists built to reach the corners of decoding (jumps into
// fused groups and into the middle of records, records cut by the end,
// pools that redefine themselves, skips, tries), run once each way in a
// fresh runtime. What each leaves behind must be the same: the trace, the
// stack, the variables of the root clip and of _global, and the number of
// times the time limit asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/movie/movie.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "script/vm/action_payloads.h"
#include "script/vm/conversions.h"
#include "script/vm/opcodes/opcode_table.h"
#include "script/vm/property_record.h"
#include "tests/script/interpreter_harness.h"

namespace lumora::test {
namespace {

// Settings shared by both runs of one list, so the byte loop and the decoded path see the same
// version, limit and host answers.
struct RunOptions {
  int version = 7;
  int32_t timeLimitMs = 15000;
  // Passed to the host as answerYesAt; the number of questions the host counted is part of the
  // compared outcome.
  int answerYesAt = 1;
};

// Objects, functions and clips are reduced to fixed words, so two separate runtimes can be
// compared as text. Other values are converted with toText.
std::string describeValue(ScriptRuntime& rt, const ScriptValue& v) {
  switch (v.kind()) {
    case ValueKind::Object:
      return v.asObject()->isFunction() ? "function" : "object";
    case ValueKind::MovieClip:
      return "clip";
    default:
      return toText(rt, v);
  }
}

// Lists properties in record order, so a difference in the order properties were created also
// shows up as a mismatch. A null object adds nothing, and an unnamed record is printed as "?".
void describeObject(ScriptRuntime& rt, const char* label, ScriptObject* o, std::ostringstream& out) {
  if (!o) return;
  for (PropertyRecord* r = o->firstRecord(); r; r = r->next)
    out << label << '.' << (r->name ? r->name->name() : "?") << '=' << describeValue(rt, r->value) << '\n';
}

// Runs `code` in a fresh runtime, kept on the stack as a nested run keeps
// it, and describes what it left.
std::string outcome(std::span<const uint8_t> code, const RunOptions& options, bool referenceLoop) {
  Interp in(options.version);
  // The fixed clock and wall-clock start keep time-dependent results equal between the two runs.
  in.rt.setClock([] { return 1000; });
  in.rt.fixWallClockStart(0);
  in.interp.setReferenceLoop(referenceLoop);
  in.interp.limits().timeLimitMs = options.timeLimitMs;
  in.host.answerYesAt = options.answerYesAt;
  in.interp.runList(code, nullptr, options.version, true);

  std::ostringstream out;
  out << "trace:\n" << in.traced() << "\nquestions: " << in.host.questions << "\nstack:";
  ValueStack& stack = in.interp.stack();
  // Runs i from size−1 down to 0; an empty stack prints nothing, because the check sees 0 before i
  // wraps.
  for (size_t i = stack.size(); i-- > 0;) out << ' ' << describeValue(in.rt, stack.peek(i));
  out << '\n';
  describeObject(in.rt, "root", in.root->scriptObject(), out);
  describeObject(in.rt, "_global", in.rt.global(), out);
  return out.str();
}

void expectSameBothWays(std::span<const uint8_t> code, const RunOptions& options, const std::string& label) {
  // With referenceLoop true the list runs through the byte loop; the second run takes the decoded
  // path. Each run gets its own fresh runtime.
  const std::string reference = outcome(code, options, true);
  const std::string decoded = outcome(code, options, false);
  EXPECT_EQ(reference, decoded) << label;
}

// ---- the fixture movies ------------------------------------------------

struct FixtureList {
  // File name and tag start offset, used as the failure label.
  std::string where;
  std::vector<uint8_t> code;
  // The movie's version, so each list runs as its movie would run it.
  int version = 7;
};

// Walks tags from start until a negative code (a bad or cut header) or the end tag. Sprites are
// recursed into up to depth 8 so nesting stays bounded, and each action tag adds one list.
void collectLists(const Movie& m, int32_t start, int32_t limit, const std::string& file, int depth,
                  std::vector<FixtureList>& lists) {
  StreamCursor c(m.buffer, m.fileLength, start);
  // Keeps a sprite's tags within its own body.
  c.limit = limit;
  for (;;) {
    const int code = readTagHeader(c, m.bytesPresent);
    if (code < 0 || code == T_END) return;
    const int32_t bodyStart = c.position;
    const int32_t bodyEnd = c.tagEnd;
    if (code == T_SPRITE && depth < 8) {
      // The first four bytes of a sprite body are skipped before its tags.
      collectLists(m, bodyStart + 4, bodyEnd, file, depth + 1, lists);
    } else if (code == T_DO_ACTION || code == T_INIT_ACTION) {
      // Init actions carry two bytes before their code; a body shorter than that yields no list,
      // while an empty code list is still kept.
      const int32_t from = code == T_INIT_ACTION ? bodyStart + 2 : bodyStart;
      if (from <= bodyEnd) {
        FixtureList& list = lists.emplace_back();
        list.where = file + " @" + std::to_string(c.tagStart);
        list.code.assign(m.buffer + from, m.buffer + bodyEnd);
        list.version = m.version;
      }
    }
    // Moves to the next tag whatever was read, so bodies are never parsed as tags.
    c.position = bodyEnd;
  }
}

std::vector<FixtureList> fixtureLists() {
  std::vector<FixtureList> lists;
  // Searched recursively under the build directory; only .qmv files are loaded.
  const std::filesystem::path root = std::filesystem::path(LUMORA_BINARY_DIR) / "fixtures";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".qmv") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Movie m{MovieSettings{}};
    m.level = 1;
    m.pushData(bytes.data(), bytes.size());
    // Files that fail to load or lack a header are skipped, not reported.
    if (m.status != Movie::kStatusOk || !m.headerRead) continue;
    collectLists(m, m.startPosition, StreamCursor::kNoLimit, entry.path().filename().string(), 0, lists);
  }
  return lists;
}

TEST(DecodedListTest, EveryFixtureListRunsAlikeBothWays) {
  const std::vector<FixtureList> lists = fixtureLists();
  // Guards against a pass with nothing compared when the fixtures are missing.
  ASSERT_GT(lists.size(), 50u) << "the fixture movies were not found";
  for (const FixtureList& list : lists) {
    RunOptions options;
    options.version = list.version;
    // A list that runs until the time limit asks is stopped at the first
    // question, which both ways ask after the same count of records.
    options.timeLimitMs = -1;
    expectSameBothWays(list.code, options, list.where);
  }
}

// ---- lists built for the corners -----------------------------------------

struct Case {
  // The failure label for the case.
  const char* name;
  const char* text;
  // The version used both to assemble the text and to run it.
  int version = 7;
};

// Each case is written in assembler text with labels for jump targets, so the jumps land exactly
// on the records each case name describes.
const Case kCases[] = {
    {"jump into a fused comparison group lands on the not",
     R"(
  push int 0
  store_register r0
  pop
  jump middle
top:
  push r0, int 3
  less_typed
middle:
  not
  if done
  push r0
  trace
  push r0
  increment
  store_register r0
  pop
  jump top
done:
  push "done"
  trace)"},
    {"jump onto the if of a fused group and onto the pop of a fused store",
     R"(
  push true
  jump onif
  push int 1, int 2
  less_typed
  not
onif:
  if skip
  push "not taken"
  trace
skip:
  push int 5
  store_register r1
  jump onpop
  push int 9
  store_register r2
onpop:
  pop
  push r1, r2
  trace
  trace)"},
    {"comparisons of every kind with their followers",
     R"(
  push int 1, int 2
  less_typed
  push "a", "b"
  string_less
  not
  not
  push int 3, int 3
  equals_typed
  not
  if eq
  push "unequal"
  trace
eq:
  push "x", int 2
  less_typed
  push int 4, int 3
  greater
  if gt
  push "not greater"
  trace
gt:
  push undefined, int 1
  less
  not
  push null, undefined
  strict_equals
  trace
  trace
  trace
  trace
  trace)"},
    {"values that leave the fast paths",
     R"(
  push "4", int 3
  subtract
  push "2"
  increment
  push "ab", int 1
  add_typed
  push true
  decrement
  push int 2, "x"
  multiply
  push int 0
  not
  push float 1.5, double 2.25
  add
  trace
  trace
  trace
  trace
  trace
  trace
  trace)"},
    {"registers, the pool and pool indices out of range",
     R"(
  constant_pool "alpha", "beta"
  push pool8 0, pool8 1, pool8 7
  store_register r3
  store_register r200
  pop
  push r3, r200
  add_typed
  trace
  trace
  trace)"},
    {"a pool defined again while the loop runs, the pushes see each in turn",
     R"(
  push int 0
  store_register r0
  pop
again:
  constant_pool "first"
  push pool8 0
  trace
  constant_pool "second", "third"
  push pool8 0, pool8 1
  trace
  trace
  push r0
  increment
  store_register r0
  push int 2
  less_typed
  if again)"},
    {"wait_for_frame skips across fused records",
     R"(
  wait_for_frame 10, 3
  push int 1, int 2
  less_typed
  not
  if far
  push "after skip"
  trace
far:
  push "end"
  trace)"},
    {"try, catch and finally with a return inside and throws across a call",
     R"(
  define_function2 "f", registers 2, flags no_this|no_arguments|no_super, "n" r1 {
    try r1 {
      push r1
      throw
    } catch {
      push "caught", r1
      add_typed
      return
    } finally {
      push "finally"
      trace
    }
  }
  push int 7, int 1, "f"
  call_function
  trace
  try "e" {
    push int 1, int 0, "f"
    call_function
    push "thrown"
    throw
  } catch {
    push "e"
    get_variable
    trace
    jump out
  }
out:
  push "out"
  trace)"},
    {"with, and a function that ends by falling off its body",
     R"(
  push "x", int 5, int 1
  init_object
  with {
    push "x"
    get_variable
    trace
  }
  define_function "g" {
    push "in g"
    trace
  }
  push int 0, "g"
  call_function
  trace)"},
};

TEST(DecodedListTest, CornerListsRunAlikeBothWays) {
  for (const Case& c : kCases) {
    // Assembled again for each case, with that case's version.
    std::vector<uint8_t> code = assemble(c.text, c.version);
    RunOptions options;
    options.version = c.version;
    expectSameBothWays(code, options, c.name);
  }
}

// Raw byte lists the assembler would refuse to write.
TEST(DecodedListTest, BrokenByteCodeRunsAlikeBothWays) {
  // A push with a two-byte little-endian length of 5, then one item: an integer type byte and four
  // bytes holding 1.
  std::vector<uint8_t> push1 = {A_PUSH, 5, 0, kPushInteger, 1, 0, 0, 0};
  std::vector<uint8_t> trace = {A_TRACE};
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> code;
  } cases[] = {
      // A jump whose target is the integer inside the push: the byte loop
      // reads the payload bytes as records.
      {"jump into the middle of a push", join({{A_JUMP, 2, 0, 0x03, 0x00}, push1, trace, {A_END}})},
      {"jump backwards into the own payload", join({push1, {A_JUMP, 2, 0, 0xFE, 0xFF}, trace})},
      {"jump past the end", join({push1, {A_JUMP, 2, 0, 0x40, 0x00}, trace})},
      {"jump before the start", join({push1, {A_JUMP, 2, 0, 0x00, 0x80}, trace})},
      {"a push cut by the end", join({push1, trace, {A_PUSH, 9, 0, kPushString, 'a'}})},
      {"a push item cut inside its record", join({{A_PUSH, 3, 0, kPushInteger, 1, 0}, trace, trace})},
      {"unknown push types", join({{A_PUSH, 4, 0, 0x33, kPushNull, 0x44, kPushUndefined}, trace, trace, trace})},
      {"a header cut by the end", join({push1, trace, {A_JUMP, 2}})},
      {"an if with a short payload", join({push1, {A_IF, 1, 0, 0x05}, trace})},
      {"a store_register without payload before a pop", join({push1, {A_STORE_REGISTER, 0, 0, A_POP}, trace})},
      {"records after an end byte reached by a jump",
       join({{A_JUMP, 2, 0, 1, 0}, {A_END}, push1, trace})},
      {"a jump into the entries of a pool",
       join({{A_CONSTANT_POOL, 6, 0, 2, 0, 'a', 0, 'b', 0},
             {A_PUSH, 4, 0, kPushConstant8, 1, kPushConstant8, 0},
             {A_JUMP, 2, 0, 0xF0, 0xFF},
             trace, trace})},
      {"a pool defined again on every turn of a loop",
       join({{A_CONSTANT_POOL, 6, 0, 2, 0, 'a', 0, 'b', 0},
             {A_PUSH, 4, 0, kPushConstant8, 1, kPushConstant8, 0},
             {A_JUMP, 2, 0, 0xEB, 0xFF},
             trace, trace})},
      {"an unknown opcode with a payload", join({{0xF0, 2, 0, 1, 2}, push1, trace})},
      {"a comparison fused to an if whose offset ends before the start",
       join({push1, push1, {A_LESS_TYPED, A_NOT, A_IF, 2, 0, 0x00, 0x80}, trace})},
  };
  for (const auto& c : cases) {
    RunOptions options;
    // Set as for the fixture lists, since the looping cases otherwise never end.
    options.timeLimitMs = -1;
    expectSameBothWays(c.code, options, c.name);
  }
}

// A loop without end: the time limit asks after the same count of records
// both ways, and stops the list at the same place.
TEST(DecodedListTest, TimeLimitFiresAtTheSameRecordBothWays) {
  // An endless loop: both the if and the jump lead back to loop, so only the time limit stops it.
  std::vector<uint8_t> code = assemble(R"(
  push "n", int 0
  set_variable
loop:
  push "n", "n"
  get_variable
  increment
  set_variable
  push "n"
  get_variable
  push int 2
  modulo
  push int 0
  equals_typed
  not
  if loop
  jump loop)");
  // Compared with the host answering yes at the first question and at the third.
  for (int answerYesAt : {1, 3}) {
    RunOptions options;
    options.timeLimitMs = -1;
    options.answerYesAt = answerYesAt;
    expectSameBothWays(code, options, "answer yes at " + std::to_string(answerYesAt));
  }
}

}  // namespace
}  // namespace lumora::test
