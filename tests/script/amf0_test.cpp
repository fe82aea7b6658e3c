// AMF0 both ways: each script value gives its marker's bytes, reading
// those bytes gives a value that writes the same bytes again, and bytes
// from outside (truncated, unknown markers, bad references, counts of four
// billion, deep nesting) give what was read without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/date_time.h"
#include "resources/bootstrap_movie.h"
#include "script/lib/amf0/amf0_reader.h"
#include "script/lib/amf0/amf0_writer.h"
#include "script/lib/amf0/shared_object_file.h"
#include "script/lib/bootstrap.h"
#include "script/lib/date_natives.h"
#include "script/vm/action_interpreter.h"
#include "script/vm/script_object.h"
#include "tests/script/fake_clip.h"
#include "tests/script/interpreter_harness.h"

namespace lumora {
namespace {

// The classes a test defines as variables of its root clip.
class GlobalClasses final : public Amf0Classes {
 public:
  GlobalClasses(ScriptRuntime& rt, std::unique_ptr<test::FakeClip>& root) : rt_(rt), root_(root) {}
  // Names a constructor by comparing it with the root clip's variable of each candidate name; only
  // "Point" is tried, so any other constructor has no name.
  bool nameOf(ScriptObject* constructor, std::string& name) override {
    for (const char* candidate : {"Point"}) {
      if (root_->scriptObject()->get(rt_, Atom::intern(candidate).get()).asObject() == constructor) {
        name = candidate;
        return true;
      }
    }
    return false;
  }
  // Gives the prototype member of the root clip's variable of that name, or null when no object is
  // stored under it.
  ScriptObject* prototypeFor(std::string_view name) override {
    ScriptObject* constructor = root_->scriptObject()->get(rt_, Atom::intern(name).get()).asObject();
    return constructor ? constructor->get(rt_, Atom::intern("prototype").get()).asObject() : nullptr;
  }

 private:
  ScriptRuntime& rt_;
  // A reference to the pointer rather than the clip, because Environment builds classes before it
  // creates root.
  std::unique_ptr<test::FakeClip>& root_;
};

// Member order matters: interp is built from rt and host, and classes holds a reference to root,
// which is only filled in the constructor body. The constructor registers native classes, builds
// the environment from the bootstrap movie, makes the root clip _level0, and defines Point as an
// empty function on it so typed objects have a class.
struct Environment {
  ScriptEmbedder embedder;
  ScriptRuntime rt;
  test::TraceHost host;
  ActionInterpreter interp{rt, &host};
  std::unique_ptr<test::FakeClip> root;
  GlobalClasses classes{rt, root};
  Environment() {
    test::registerNativeClasses(rt, embedder);
    buildEnvironment(rt, interp, bootstrapMovieStream());
    root = std::make_unique<test::FakeClip>(rt, "_level0");
    host.root = root.get();
    run("push \"Point\"\ndefine_function \"\" {\n}\nset_variable");
  }
  void run(std::string_view text) {
    // Assembles for version 7 and runs the list with the root clip as its target.
    std::vector<uint8_t> code = test::assemble(text, 7);
    interp.runList(code, root.get(), 7);
  }
  ScriptValue variable(const char* name) { return root->scriptObject()->get(rt, Atom::intern(name).get()); }
  // Writes one value with the given strict setting; classes lets typed objects be named.
  std::vector<uint8_t> write(const ScriptValue& v, bool strict = false) {
    Amf0Settings settings;
    settings.strict = strict;
    Amf0Writer writer(rt, settings, &classes);
    writer.writeValue(v);
    return writer.bytes();
  }
};

// Two lower-case hex digits per byte, separated by single spaces; no bytes give "".
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Expects space-separated digit pairs such as "0a ff"; each pair gives one byte, and the extra ++i
// steps over its second digit.
std::vector<uint8_t> unhex(std::string_view text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size() + 1; ++i) {
    if (text[i] == ' ') continue;
    out.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    ++i;
  }
  return out;
}

// getTimezoneOffset at time 0, as the writer stores it.
std::string zoneAtEpoch() {
  // Minutes from local time back to UTC at time 0, truncated toward zero and stored as a
  // big-endian 16-bit signed value: if localTime(0) is 3600000, minutes is -60, written as "ff
  // c4".
  const int32_t minutes = int32_t(std::trunc((0 - currentLocalZone().localTime(0)) / 60000.0));
  const uint16_t bits = uint16_t(int16_t(minutes));
  return hex({uint8_t(bits >> 8), uint8_t(bits)});
}

// The eight big-endian bytes of the number 1.0, which every case that writes int 1 expects.
constexpr const char* kOne = "3f f0 00 00 00 00 00 00";

struct WriteCase {
  const char* name;
  const char* code;  // leaves the value in _global.v
  bool strict;
  std::string bytes;
  std::string readBack = "";  // when it differs from `bytes`
};

class Amf0WriteTest : public ::testing::TestWithParam<WriteCase> {};

// Stores the case's value in v on the root clip, writes it, reads those bytes back, checking that
// every byte was consumed, and writes the result again.
TEST_P(Amf0WriteTest, WritesTheMarkerAndReadsBackToTheSameBytes) {
  const WriteCase& c = GetParam();
  Environment env;
  env.run(std::string("push \"v\"\n") + c.code + "\nset_variable");
  const std::vector<uint8_t> bytes = env.write(env.variable("v"), c.strict);
  EXPECT_EQ(hex(bytes), c.bytes);

  Amf0Settings settings;
  Amf0Reader reader(env.rt, bytes, settings, &env.classes);
  ScriptValue back;
  ASSERT_TRUE(reader.readValue(back));
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(hex(env.write(back, c.strict)), c.readBack.empty() ? c.bytes : c.readBack);
}

// A std::string, so that "00 " + one concatenates instead of adding to a pointer.
const std::string one = kOne;
// Strict mode writes a dense array as a strict array but keeps a sparse one as an ECMA array, and
// an object met a second time, including through a cycle, is written as a reference. A function
// alone writes the unsupported marker and reads back as undefined, while a function member, or a
// member hidden with ASSetPropFlags, is left out of its object.
INSTANTIATE_TEST_SUITE_P(
    Markers, Amf0WriteTest,
    ::testing::Values(
        WriteCase{"number", "push int 1", false, "00 " + one},
        WriteCase{"boolean", "push true", false, "01 01"},
        WriteCase{"string", "push \"ab\"", false, "02 00 02 61 62"},
        WriteCase{"utf8_string", "push \"\xc3\xa9\"", false, "02 00 02 c3 a9"},
        WriteCase{"null", "push null", false, "05"},
        WriteCase{"undefined", "push undefined", false, "06"},
        WriteCase{"object", "push \"a\", int 1, int 1\ninit_object", false, "03 00 01 61 00 " + one + " 00 00 09"},
        WriteCase{"array", "push \"x\", int 1, int 2\ninit_array", false,
                  "08 00 00 00 02 00 01 30 00 " + one + " 00 01 31 02 00 01 78 00 00 09"},
        WriteCase{"strict_array", "push \"x\", int 1, int 2\ninit_array", true,
                  "0a 00 00 00 02 00 " + one + " 02 00 01 78"},
        WriteCase{"sparse_array_strict_stays_ecma",
                  "push int 3, int 1\ninit_array\nstore_register r1\npush int 2, int 1\nset_member\npush r1", true,
                  "08 00 00 00 03 00 01 30 00 40 08 00 00 00 00 00 00 00 01 32 00 " + one + " 00 00 09"},
        WriteCase{"reference",
                  "push int 0\ninit_object\nstore_register r1\npop\npush r1, r1, int 2\ninit_array", false,
                  "08 00 00 00 02 00 01 30 03 00 00 09 00 01 31 07 00 01 00 00 09"},
        WriteCase{"cycle",
                  "push int 0\ninit_object\nstore_register r1\npush \"self\", r1\nset_member\npush r1", false,
                  "03 00 04 73 65 6c 66 07 00 00 00 00 09"},
        WriteCase{"date", "push int 0, int 1, \"Date\"\nnew_object", false,
                  "0b 00 00 00 00 00 00 00 00 " + zoneAtEpoch()},
        WriteCase{"xml", "push \"<a b='1'/>\", int 1, \"XML\"\nnew_object", false,
                  "0f 00 00 00 0b 3c 61 20 62 3d 22 31 22 20 2f 3e"},
        WriteCase{"typed_object",
                  "push int 0, \"Point\"\nnew_object\nstore_register r1\npush \"x\", int 1\nset_member\npush r1",
                  false, "10 00 05 50 6f 69 6e 74 00 01 78 00 " + one + " 00 00 09"},
        WriteCase{"function_is_unsupported", "define_function \"\" {\n}", false, "0d", "06"},
        WriteCase{"function_member_left_out",
                  "push \"f\"\ndefine_function \"\" {\n}\npush \"n\", int 1, int 2\ninit_object", false,
                  "03 00 01 6e 00 " + one + " 00 00 09"},
        WriteCase{"hidden_member_left_out",
                  "push \"h\", int 1, int 1\ninit_object\nstore_register r1\npush int 1, \"h\", r1, int 3, "
                  "\"ASSetPropFlags\"\ncall_function\npop\npop\npush r1",
                  false, "03 00 00 09"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// 70000 characters need more than a 16-bit length, so the long-string marker is used; the first
// five bytes are that marker and the four-byte length 0x00011170.
TEST(Amf0Test, LongStringsTakeTheLongMarker) {
  Environment env;
  const std::string text(70000, 'q');
  const std::vector<uint8_t> bytes = env.write(ScriptValue::string(ScriptString::make(text, 7)));
  ASSERT_EQ(bytes.size(), 1 + 4 + text.size());
  EXPECT_EQ(hex({bytes.begin(), bytes.begin() + 5}), "0c 00 01 11 70");
  Amf0Reader reader(env.rt, bytes, Amf0Settings{});
  ScriptValue back;
  ASSERT_TRUE(reader.readValue(back));
  ASSERT_TRUE(back.isString());
  EXPECT_EQ(back.asString()->narrow(), text);
}

struct ReadCase {
  const char* name;
  std::string input;
  bool complete;      // readValue's answer
  std::string wrote;  // the value read, written again
};

class Amf0ReadTest : public ::testing::TestWithParam<ReadCase> {};

// A failed read still keeps what it got, and writing that back shows it; a value never read writes
// as undefined.
TEST_P(Amf0ReadTest, GivesWhatWasRead) {
  const ReadCase& c = GetParam();
  Environment env;
  const std::vector<uint8_t> input = unhex(c.input);
  Amf0Reader reader(env.rt, input, Amf0Settings{}, &env.classes);
  ScriptValue value;
  EXPECT_EQ(reader.readValue(value), c.complete);
  EXPECT_EQ(hex(env.write(value)), c.wrote);
}

// n nested object openings, each starting a member "a", with no object ends.
std::string deepObjects(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "03 00 01 61 ";
  return text;
}

// A marker the reader knows but cannot represent completes as undefined; an unknown or misplaced
// marker fails. A broken object keeps the members read, an out-of-range reference becomes
// undefined, an ECMA array's huge count yields only the members present, and a strict array stops
// at the first element it cannot read, leaving that element undefined.
INSTANTIATE_TEST_SUITE_P(
    OutsideBytes, Amf0ReadTest,
    ::testing::Values(
        ReadCase{"empty", "", false, "06"},
        ReadCase{"truncated_number", "00 3f f0", false, "06"},
        ReadCase{"truncated_string", "02 00 05 61 62", false, "06"},
        ReadCase{"long_string_length_past_end", "0c ff ff ff ff 61", false, "06"},
        ReadCase{"movie_clip_marker", "04", true, "06"},
        ReadCase{"unsupported_marker", "0d", true, "06"},
        ReadCase{"unknown_marker", "11", false, "06"},
        ReadCase{"record_set_marker", "0e", false, "06"},
        ReadCase{"object_end_out_of_place", "09", false, "06"},
        ReadCase{"object_without_end", "03 00 01 61 00 " + one, false, "03 00 01 61 00 " + one + " 00 00 09"},
        ReadCase{"object_end_marker_wrong", "03 00 00 05", false, "03 00 00 09"},
        ReadCase{"reference_out_of_range", "03 00 01 61 07 00 05", false, "03 00 01 61 06 00 00 09"},
        ReadCase{"reference_to_itself", "03 00 01 61 07 00 00 00 00 09", true, "03 00 01 61 07 00 00 00 00 09"},
        ReadCase{"ecma_count_four_billion", "08 ff ff ff ff 00 00 09", true, "08 00 00 00 00 00 00 09"},
        ReadCase{"strict_count_four_billion", "0a ff ff ff ff 00 " + one, false,
                 "08 00 00 00 02 00 01 30 00 " + one + " 00 01 31 06 00 00 09"},
        ReadCase{"typed_object_of_unknown_class", "10 00 01 5a 00 01 78 05 00 00 09", true,
                 "03 00 01 78 05 00 00 09"},
        ReadCase{"date_truncated", "0b 00 00 00 00 00 00 00 00 00", false, "06"},
        ReadCase{"xml_length_past_end", "0f 00 00 10 00 3c", false, "06"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Deep past the reader's limit, the read fails but keeps the object chain built so far.
TEST(Amf0Test, NestingPastTheLimitStopsTheRead) {
  Environment env;
  const std::vector<uint8_t> input = unhex(deepObjects(100000));
  Amf0Reader reader(env.rt, input, Amf0Settings{}, &env.classes);
  ScriptValue value;
  EXPECT_FALSE(reader.readValue(value));
  EXPECT_TRUE(value.isObject());
  // Written again, the chain stops at the same depth.
  EXPECT_LT(env.write(value).size(), 64u * 5 + 64u * 3 + 8);
}

// Only the number member n is stored and the function member f is dropped, so the file has one
// entry. Reading it into a fresh object and encoding that again must give the same bytes.
TEST(SharedObjectFileTest, StoresOnlyTheNumberOfANumberAndAFunction) {
  Environment env;
  env.run("push \"d\", \"f\"\ndefine_function \"\" {\n}\npush \"n\", int 1, int 2\ninit_object\nset_variable");
  ScriptObject* data = env.variable("d").asObject();
  const SharedObjectFile file = encodeSharedObjectFile(env.rt, "so", data, 0, Amf0Settings{});
  EXPECT_EQ(file.entries, 1u);
  EXPECT_EQ(hex(file.bytes),
            "00 bf 00 00 00 1f 54 43 53 4f 00 04 00 00 00 00 00 02 73 6f 00 00 00 00 00 01 6e 00 " + one + " 00");

  ScriptValue fresh = ScriptValue::object(env.rt.heap().create(env.rt.global()));
  ASSERT_TRUE(readSharedObjectFile(env.rt, file.bytes, fresh.asObject(), Amf0Settings{}));
  EXPECT_EQ(hex(encodeSharedObjectFile(env.rt, "so", fresh.asObject(), 0, Amf0Settings{}).bytes), hex(file.bytes));
}

TEST(SharedObjectFileTest, BrokenFilesKeepWhatWasRead) {
  Environment env;
  // The header of a file named so whose length field runs past the data; cases append entries
  // after it.
  const std::string head = "00 bf 00 00 00 ff 54 43 53 4f 00 04 00 00 00 00 00 02 73 6f 00 00 00 00 ";
  struct Case {
    const char* name;
    std::string bytes;
    bool parses;
    size_t members;
  } cases[] = {
      {"not_a_file", "01 02 03", false, 0},
      {"wrong_signature", "00 bf 00 00 00 10 54 43 53 58 00 04", false, 0},
      {"length_past_end_reads_what_is_there", head + "00 01 6e 00 " + one + " 00", true, 1},
      {"second_entry_truncated", head + "00 01 6e 00 " + one + " 00 00 01 6d 00 3f", true, 2},
      {"name_length_past_end", head + "ff ff 6e", true, 0},
  };
  for (const Case& c : cases) {
    ScriptValue data = ScriptValue::object(env.rt.heap().create(env.rt.global()));
    // A broken file can still parse, and members read before the break stay on the object: a
    // second entry cut short still makes 2 members.
    EXPECT_EQ(readSharedObjectFile(env.rt, unhex(c.bytes), data.asObject(), Amf0Settings{}), c.parses) << c.name;
    EXPECT_EQ(data.asObject()->recordCount(), c.members) << c.name;
  }
}

}  // namespace
}  // namespace lumora
