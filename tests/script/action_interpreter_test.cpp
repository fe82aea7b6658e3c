#include "script/action_interpreter.h"

#include <gtest/gtest.h>

#include "tests/script/interpreter_harness.h"

namespace lumora::test {
namespace {

struct ScriptCase {
  const char* name;
  const char* code;
  const char* trace;
  int version = 7;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class InterpreterCases : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(InterpreterCases, TracesWhatTheListComputes) {
  Interp env;
  EXPECT_EQ(env.run(GetParam().code, GetParam().version), GetParam().trace);
}

const ScriptCase kBasics[] = {
    {"push_string", R"(push "hello"
trace)", "hello"},
    {"push_every_type_in_order", R"(push "s", float 1.5, null, undefined, true, false, double 0.25, int -7
trace
trace
trace
trace
trace
trace
trace
trace)", "-7\n0.25\nfalse\ntrue\nundefined\nnull\n1.5\ns"},
    {"double_halves_high_first", ".bytes 96 09 00 06 00 00 F0 3F 00 00 00 00\ntrace", "1"},
    {"add_numbers", "push int 2, int 3\nadd\ntrace", "5"},
    {"add_converts_strings", "push \"2\", \"3.5\"\nadd\ntrace", "5.5"},
    {"jump_skips", R"(jump over
push "skipped"
trace
over: push "after"
trace)", "after"},
    {"if_taken_when_true", R"(push true
if yes
push "no"
trace
yes: push "yes"
trace)", "yes"},
    {"store_register_keeps_top", "push int 4\nstore_register r1\npush r1\ntrace\ntrace", "4\n4"},
    {"pool_entries", "constant_pool \"a\", \"b\"\npush pool8 1, pool16 0\ntrace\ntrace", "a\nb"},
    {"pool_index_out_of_range_is_undefined", "constant_pool \"a\", \"b\", \"c\"\npush pool8 5, \"next\"\ntrace\ntrace",
     "next\nundefined"},
    {"pool_missing_is_undefined", "push pool8 0\ntrace", "undefined"},
    {"register_five_outside_register_function", "push int 9\nstore_register r5\npush r5\ntrace", "undefined"},
    {"unknown_push_type_leaves_slot_undefined", ".bytes 96 04 00 0B 00 61 00\ntrace\ntrace", "a\nundefined"},
    {"branch_outside_list_ends_it", "push \"x\"\ntrace\njump 3000\npush \"y\"\ntrace", "x"},
    {"branch_before_list_ends_it", "push \"x\"\ntrace\njump -3000\npush \"y\"\ntrace", "x"},
    {"truncated_record_ends_list", "push \"x\"\ntrace\n.bytes 96 10 00 00 61\n.noend", "x"},
    {"underflow_gives_undefined", "trace", "undefined"},
};

INSTANTIATE_TEST_SUITE_P(Basics, InterpreterCases, ::testing::ValuesIn(kBasics),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::test
