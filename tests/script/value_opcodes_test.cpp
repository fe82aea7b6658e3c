// The value opcodes, each case a small action list and what it traces.
#include <gtest/gtest.h>

#include "script/vm/function_object.h"
#include "script/vm/script_object.h"
#include "tests/script/interpreter_harness.h"

namespace lumora::test {
namespace {

// One action list in the harness's text form, the code version to run it at, and the lines trace
// should print, joined by newlines.
struct ValueCase {
  const char* name;
  int version;
  const char* code;
  const char* trace;
};

// Prints a case by its name so that gtest output stays readable.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueOpcodes : public ::testing::TestWithParam<ValueCase> {};

// Each case gets a fresh Interp, so no variable, register or stack value carries over from another
// case.
TEST_P(ValueOpcodes, TraceWhatTheyCompute) {
  Interp env;
  EXPECT_EQ(env.run(GetParam().code, GetParam().version), GetParam().trace);
}

// Names each instance after its case, so case names must be unique within a table.
std::string caseName(const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; }

// Every list ends with a trace of the emptied stack, so a value left behind
// by a fused comparison would show.
const ValueCase kArithmetic[] = {
    {"subtract", 7, "push int 7, int 2\nsubtract\ntrace", "5"},
    {"multiply_strings", 7, "push \"6\", \"2.5\"\nmultiply\ntrace", "15"},
    {"divide", 7, "push int 7, int 2\ndivide\ntrace", "3.5"},
    {"modulo_keeps_sign_of_dividend", 7, "push int -7, int 2\nmodulo\ntrace\npush double 5.5, int -2\nmodulo\ntrace",
     "-1\n1.5"},
    {"modulo_by_zero", 7, "push int 5, int 0\nmodulo\ntrace", "NaN"},
    {"divide_by_zero_v5", 5, "push int 1, int 0\ndivide\ntrace\npush int -1, int 0\ndivide\ntrace\npush int 0, int 0\ndivide\ntrace",
     "Infinity\n-Infinity\nNaN"},
    {"divide_by_zero_v7_strings", 7, "push \"1\", \"0\"\ndivide\ntrace", "Infinity"},
    {"divide_by_zero_v4_error", 4,
     "push int 1, int 0\ndivide\ntrace\npush int -1, int 0\ndivide\ntrace\npush int 0, int 0\ndivide\ntrace",
     "#ERROR#\n#ERROR#\n#ERROR#"},
    {"divide_v4_non_zero_is_a_number", 4, "push int 1, int 4\ndivide\ntrace", "0.25"},
    {"divide_by_negative_zero_signed_by_dividend", 7, "push int 1, double -0.0\ndivide\ntrace", "Infinity"},
    {"increment_decrement", 7, "push int 5\nincrement\ntrace\npush \"5\"\ndecrement\ntrace", "6\n4"},
    {"increment_undefined_v6", 6, "push undefined\nincrement\ntrace", "1"},
    {"increment_undefined_v7", 7, "push undefined\nincrement\ntrace", "NaN"},
    {"add_failed_number_v4_is_zero", 4, "push \"abc\", int 2\nadd\ntrace", "2"},
    {"add_typed_numbers", 7, "push int 1, int 2\nadd_typed\ntrace", "3"},
    {"add_typed_string_concatenates", 7, "push int 1, \"a\"\nadd_typed\ntrace\npush \"b\", true\nadd_typed\ntrace",
     "1a\nbtrue"},
    {"add_typed_boolean_and_null_v6", 6, "push true, null\nadd_typed\ntrace", "1"},
};

// Modulo takes the sign of the dividend: -7 % 2 is -1 and 5.5 % -2 is 1.5. Division by zero gives
// Infinity, -Infinity or NaN from version 5 on, but #ERROR# at version 4. Version 4 also reads a
// failed number as 0, so "abc" + 2 is 2. Incrementing undefined gives 1 at version 6 but NaN at
// version 7.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ValueOpcodes, ::testing::ValuesIn(kArithmetic), caseName);

// The fused cases check that a comparison followed by not or if leaves the same stack and branch
// as the opcodes run one by one. One not inverts, two cancel, and the trailing trace of undefined
// shows nothing was left behind. less_typed with NaN gives undefined, which if treats as false and
// not turns into true.
const ValueCase kComparisons[] = {
    {"equals_numeric", 7, "push \"1.0\", int 1\nequals\ntrace\npush float nan, float nan\nequals\ntrace", "true\nfalse"},
    {"less_numeric", 7, "push \"10\", \"9\"\nless\ntrace\npush int 1, int 2\nless\ntrace", "false\ntrue"},
    {"less_v4_prints_one_and_zero", 4, "push int 1, int 2\nless\ntrace", "1"},
    {"and_or_not", 7, "push int 1, \"\"\nand\ntrace\npush int 0, \"x\"\nor\ntrace\npush int 0\nnot\ntrace",
     "false\ntrue\ntrue"},
    {"and_v6_string_by_number", 6, "push \"abc\", true\nand\ntrace", "false"},
    {"one_not_inverts", 7, "push int 1, int 2\nequals\nnot\ntrace\ntrace", "true\nundefined"},
    {"two_nots_cancel", 7, "push int 1, int 2\nequals\nnot\nnot\ntrace\ntrace", "false\nundefined"},
    {"equals_not_not_if_taken", 7, R"(push int 3, int 3
equals
not
not
if yes
push "not equal"
trace
jump done
yes: push "equal"
trace
done: trace)",
     "equal\nundefined"},
    {"equals_not_not_if_not_taken", 7, R"(push int 3, int 4
equals
not
not
if yes
push "not equal"
trace
jump done
yes: push "equal"
trace
done: trace)",
     "not equal\nundefined"},
    {"less_not_if_inverted", 7, R"(push int 1, int 2
less
not
if yes
push "less"
trace
yes: trace)",
     "less\nundefined"},
    {"string_compares", 7,
     "push \"abc\", \"abd\"\nstring_less\ntrace\npush \"abc\", \"abd\"\nstring_greater\ntrace\npush int 10, \"10\"\nstring_equals\ntrace",
     "true\nfalse\ntrue"},
    {"string_less_by_units_not_numbers", 7, "push \"10\", \"9\"\nstring_less\ntrace", "true"},
    {"string_less_v5_high_bytes_above_ascii", 5, "push \"\\xE9\", \"z\"\nstring_greater\ntrace", "true"},
    {"less_typed", 7, "push \"a\", \"b\"\nless_typed\ntrace\npush int 2, int 1\nless_typed\ntrace", "true\nfalse"},
    {"less_typed_nan_is_undefined", 7, "push float nan, int 1\nless_typed\ntrace", "undefined"},
    {"less_typed_nan_then_if_not_taken", 7, R"(push float nan, int 1
less_typed
if yes
push "not taken"
trace
jump done
yes: push "taken"
trace
done: trace)",
     "not taken\nundefined"},
    {"less_typed_nan_not_fused_with_not", 7, "push \"x\", int 1\nless_typed\nnot\ntrace", "true"},
    {"greater", 7, "push int 2, int 1\ngreater\ntrace\npush \"a\", \"b\"\ngreater\ntrace\npush int 1, float nan\ngreater\ntrace",
     "true\nfalse\nundefined"},
    {"equals_typed", 7,
     "push \"1\", true\nequals_typed\ntrace\npush null, undefined\nequals_typed\ntrace\npush \"a\", \"A\"\nequals_typed\ntrace",
     "true\ntrue\nfalse"},
    {"strict_equals", 7,
     "push null, undefined\nstrict_equals\ntrace\npush int 1, \"1\"\nstrict_equals\ntrace\npush int 1, double 1.0\nstrict_equals\ntrace",
     "false\nfalse\ntrue"},
    {"strict_equals_fused_with_if", 7, "push \"a\", \"a\"\nstrict_equals\nif yes\npush \"no\"\ntrace\nyes: trace",
     "undefined"},
};

// string_less compares by units, so "10" is less than "9", and at version 5 the byte 0xE9 sorts
// above z. strict_equals tells null from undefined and int 1 from "1", but matches int 1 with
// double 1.0.
INSTANTIATE_TEST_SUITE_P(Comparisons, ValueOpcodes, ::testing::ValuesIn(kComparisons), caseName);

// Version 5 counts and indexes bytes and version 6 counts characters: caf plus the two bytes of é
// has length 5 at version 5 and 4 at version 6. Indexes start at 1, so "hello" from 2 for 3 gives
// "ell", and index 0 with a negative count gives the whole text. At version 5, extracting 2 from
// index 2 of é t starts in the middle of é.
const ValueCase kStrings[] = {
    {"string_add", 7, "push int 1, \"x\"\nstring_add\ntrace\npush undefined, \"y\"\nstring_add\ntrace", "1x\nundefinedy"},
    {"string_add_undefined_v6_is_empty", 6, "push undefined, \"y\"\nstring_add\ntrace", "y"},
    {"string_add_code_page_bytes_v5", 5, "push \"caf\", \"\\xE9\"\nstring_add\ntrace", "caf\xE9"},
    {"string_add_unicode", 7, "push \"caf\", \"é!\"\nstring_add\nduplicate\ntrace\nstring_length\ntrace", "café!\n5"},
    {"length_bytes_v5", 5, "push \"caf\\xC3\\xA9\"\nstring_length\ntrace", "5"},
    {"length_characters_v6", 6, "push \"caf\\xC3\\xA9\"\nstring_length\ntrace", "4"},
    {"length_of_number", 7, "push double 12.5\nstring_length\ntrace", "4"},
    {"mb_length_single_byte_page_v5", 5, "push \"abc\"\nmb_string_length\ntrace", "3"},
    {"mb_length_v6", 6, "push \"\\xE2\\x82\\xACx\"\nmb_string_length\ntrace", "2"},
    {"extract", 7, "push \"hello\", int 2, int 3\nstring_extract\ntrace", "ell"},
    {"extract_index_zero_and_negative_count", 7, "push \"hello\", int 0, int -1\nstring_extract\ntrace", "hello"},
    {"extract_past_end", 7, "push \"hello\", int 4, int 10\nstring_extract\ntrace", "lo"},
    {"extract_characters_v6", 6, "push \"\\xC3\\xA9t\\xC3\\xA9\", int 2, int 2\nstring_extract\ntrace", "t\xC3\xA9"},
    {"extract_bytes_v5", 5, "push \"\\xC3\\xA9t\", int 2, int 2\nstring_extract\ntrace", "\xA9t"},
    {"mb_extract_v6", 6, "push \"a\\xE2\\x82\\xACb\", int 2, int 1\nmb_string_extract\ntrace", "\xE2\x82\xAC"},
    {"char_to_code_v5_first_byte", 5, "push \"\\xC3\\xA9\"\nchar_to_code\ntrace", "195"},
    {"char_to_code_v6_code_point", 6, "push \"\\xC3\\xA9\"\nchar_to_code\ntrace\npush \"\"\nchar_to_code\ntrace", "233\n0"},
    {"mb_char_to_code_v6", 6, "push \"\\xE2\\x82\\xAC\"\nmb_char_to_code\ntrace", "8364"},
    {"code_to_char_v5_low_byte", 5, "push int 321\ncode_to_char\ntrace", "A"},
    {"code_to_char_v6_utf8", 6, "push int 233\ncode_to_char\ntrace\npush int 8364\ncode_to_char\ntrace",
     "\xC3\xA9\n\xE2\x82\xAC"},
    {"mb_code_to_char_v5_two_bytes", 5, "push int 16706\nmb_code_to_char\ntrace\npush int 65\nmb_code_to_char\ntrace",
     "AB\nA"},
    {"code_to_char_zero_is_empty", 7, "push int 0\ncode_to_char\nstring_length\ntrace", "0"},
};

// At version 5, char_to_code gives the first byte (0xC3 is 195) and code_to_char keeps the low
// byte (321 is 256 + 65, so A). mb_code_to_char writes 16706, which is 0x4142, as the two bytes A
// then B, and writes a code below 256 as one byte.
INSTANTIATE_TEST_SUITE_P(Strings, ValueOpcodes, ::testing::ValuesIn(kStrings), caseName);

// Stack opcodes read a missing operand as undefined, so swap on a single 1 leaves undefined on top
// with the 1 under it. to_integer truncates toward zero and wraps to 32 bits, so -3.7 gives -3 and
// 4294967297 gives 1.
const ValueCase kStackAndConversions[] = {
    {"pop", 7, "push int 1, int 2\npop\ntrace\ntrace", "1\nundefined"},
    {"duplicate", 7, "push int 5\nduplicate\nadd\ntrace", "10"},
    {"duplicate_of_nothing", 7, "duplicate\ntrace\ntrace\ntrace", "undefined\nundefined\nundefined"},
    {"swap", 7, "push int 1, int 2\nswap\ntrace\ntrace", "1\n2"},
    {"swap_one_value", 7, "push int 1\nswap\ntrace\ntrace\ntrace", "undefined\n1\nundefined"},
    {"to_integer", 7, "push double -3.7\nto_integer\ntrace\npush double 4294967297\nto_integer\ntrace\npush \"x\"\nto_integer\ntrace",
     "-3\n1\n0"},
    {"to_number_hex_v7", 7, "push \"0x1F\"\nto_number\ntrace", "31"},
    {"to_number_hex_v5", 5, "push \"0x1F\"\nto_number\ntrace", "NaN"},
    {"to_number_v4_failure_is_zero", 4, "push \"x\"\nto_number\ntrace", "0"},
    {"to_string", 7, "push int 5\nto_string\ntype_of\ntrace\npush double 1e21\nto_string\ntrace", "string\n1e+21"},
    {"to_string_v4_boolean", 4, "push true\nto_string\ntrace", "1"},
    {"type_of", 7,
     "push int 1, true, \"s\", null, undefined\ntype_of\ntrace\ntype_of\ntrace\ntype_of\ntrace\ntype_of\ntrace\ntype_of\ntrace",
     "undefined\nnull\nstring\nboolean\nnumber"},
    {"bits", 7, "push int 5, int 3\nbit_and\ntrace\npush int 5, int 3\nbit_or\ntrace\npush int 5, int 3\nbit_xor\ntrace",
     "1\n7\n6"},
    {"bits_convert_strings", 7, "push \"12\", double 10.9\nbit_and\ntrace", "8"},
    {"bits_wrap_large_numbers", 7, "push double 4294967296.5, int -1\nbit_xor\ntrace", "-1"},
    {"shift_left_into_sign", 7, "push int 1, int 31\nshift_left\ntrace\npush int 1, int 33\nshift_left\ntrace",
     "-2147483648\n2"},
    {"shift_right", 7, "push int -8, int 1\nshift_right\ntrace\npush int -8, int 1\nshift_right_unsigned\ntrace",
     "-4\n2147483644"},
    {"shift_right_unsigned_by_zero", 7, "push int -1, int 0\nshift_right_unsigned\ntrace", "4294967295"},
};

// 1 << 33 gives 2, the same as a count of 1. Bit operands are truncated and wrapped first: "12" &
// 10.9 is 12 & 10 = 8, and 4294967296.5 becomes 0, so 0 ^ -1 is -1. type_of pops the top each
// time, so the types come out from undefined back to number.
INSTANTIATE_TEST_SUITE_P(StackAndConversions, ValueOpcodes, ::testing::ValuesIn(kStackAndConversions), caseName);

// With a negative count, init_array pushes undefined in place of an array and leaves the value
// under the count for the second trace. enumerate_value pushes a null end marker under the names,
// and a primitive gives only that marker. implements pops the constructor, the count and that many
// interfaces, so only "keep" is left.
const ValueCase kObjects[] = {
    {"init_object_enumerates_in_popping_order", 7,
     "push \"a\", int 1, \"b\", int 2, int 2\ninit_object\nenumerate_value\ntrace\ntrace\ntrace\ntrace", "a\nb\nnull\nundefined"},
    {"init_object_negative_count", 7, "push int -1\ninit_object\ntype_of\ntrace", "undefined"},
    {"init_array_elements_from_the_top", 7,
     "push int 3, int 2, int 1, int 3\ninit_array\nduplicate\ntype_of\ntrace\nenumerate_value\ntrace\ntrace\ntrace\ntrace",
     "object\n2\n1\n0\nnull"},
    {"init_array_negative_count", 7, "push int 1, int -2\ninit_array\ntype_of\ntrace\ntrace", "undefined\n1"},
    {"enumerate_value_of_a_primitive", 7, "push int 3\nenumerate_value\ntrace\ntrace", "null\nundefined"},
    {"enumerate_missing_variable", 7, "push \"nothing\"\nenumerate\ntrace\ntrace", "null\nundefined"},
    {"instance_of_non_objects", 7, "push int 1, int 2\ninstance_of\ntrace", "false"},
    {"cast_non_instance_is_null", 7, "push int 2, int 1\ncast\ntrace", "null"},
    {"delete_member_of_non_object_v7", 7, "push int 1, \"x\"\ndelete_member\ntrace", "false"},
    {"delete_variable_missing", 7, "push \"x\"\ndelete_variable\ntrace", "false"},
    {"implements_pops_its_interfaces", 7, "push \"keep\", int 9, int 8, int 2, int 7\nimplements\ntrace", "keep"},
    {"extends_pops_both", 7, "push \"keep\", int 1, int 2\nextends\ntrace", "keep"},
};

// instance_of and cast with numbers on both sides give false and null instead of stopping the
// list.
INSTANTIATE_TEST_SUITE_P(Objects, ValueOpcodes, ::testing::ValuesIn(kObjects), caseName);

// Cases that build objects, variables and functions around the opcodes.
const ValueCase kWithObjects[] = {
    {"init_array_element_values", 7, R"(push int 30, int 20, int 10, int 3
init_array
store_register r0
pop
push r0, int 0
get_member
trace
push r0, int 2
get_member
trace
push r0, "length"
get_member
trace)",
     "10\n30\n3"},
    {"init_array_past_the_stack_leaves_holes", 7, R"(push int 7, int 3
init_array
store_register r0
pop
push r0, "length"
get_member
trace
push r0
enumerate_value
trace
trace
trace)",
     "3\n0\nnull\nundefined"},
    {"init_object_values", 7, R"(push "k", "v", int 1
init_object
push "k"
get_member
trace)",
     "v"},
    {"enumerate_variable_by_name", 7, R"(push "o", "a", int 1, "b", int 2, int 2
init_object
set_variable
push "o"
enumerate
trace
trace
trace)",
     "a\nb\nnull"},
    {"instance_of_and_cast", 7, R"(define_function "C" {
}
define_function "D" {
}
push "o", int 0, "C"
new_object
set_variable
push "o"
get_variable
push "C"
get_variable
instance_of
trace
push "o"
get_variable
push "D"
get_variable
instance_of
not
trace
push "C"
get_variable
push "o"
get_variable
cast
type_of
trace
push "D"
get_variable
push "o"
get_variable
cast
trace)",
     "true\ntrue\nobject\nnull"},
    {"implements_makes_instanceof_see_the_interface", 7, R"(define_function "I" {
}
define_function "J" {
}
define_function "C" {
}
push "I"
get_variable
push int 1, "C"
get_variable
implements
push "o", int 0, "C"
new_object
set_variable
push "o"
get_variable
push "I"
get_variable
instance_of
trace
push "o"
get_variable
push "J"
get_variable
instance_of
trace)",
     "true\nfalse"},
    {"extends_links_the_prototypes", 7, R"(define_function "A" {
}
define_function "B" {
}
push "A"
get_variable
push "prototype"
get_member
push "x", "fromA"
set_member
push "B"
get_variable
push "A"
get_variable
extends
push "b", int 0, "B"
new_object
set_variable
push "b"
get_variable
push "x"
get_member
trace
push "b"
get_variable
push "A"
get_variable
instance_of
trace
push "B"
get_variable
push "prototype"
get_member
push "__constructor__"
get_member
push "A"
get_variable
strict_equals
trace
push "B"
get_variable
push "prototype"
get_member
enumerate_value   ; nothing of its own: x comes from A.prototype
trace
push "B"
get_variable
push "prototype"
delete_member
trace)",
     "fromA\ntrue\ntrue\nx\nfalse"},
    {"delete_member", 7, R"(push "k", int 1, int 1
init_object
store_register r0
pop
push r0, "k"
delete_member
trace
push r0, "k"
get_member
trace
push r0, "k"
delete_member
trace)",
     "true\nundefined\nfalse"},
    {"delete_member_of_non_object_v6_deletes_the_variable", 6, R"(push "x", int 5
set_variable
push int 1, "x"
delete_member
trace
push "x"
get_variable
type_of
trace)",
     "true\nundefined"},
    {"delete_member_of_non_object_v7_keeps_the_variable", 7, R"(push "x", int 5
set_variable
push int 1, "x"
delete_member
trace
push "x"
get_variable
trace)",
     "false\n5"},
    {"delete_variable", 7, R"(push "x", int 5
set_variable
push "x"
delete_variable
trace
push "x"
get_variable
trace)",
     "true\nundefined"},
    {"equals_typed_v5_compares_primitives", 5, R"(define_function "five" {
  push int 5
  return
}
push "a", "valueOf", "five"
get_variable
push int 1
init_object
set_variable
push "b", "valueOf", "five"
get_variable
push int 1
init_object
set_variable
push "a"
get_variable
push "b"
get_variable
equals_typed
trace)",
     "true"},
    {"equals_typed_v6_compares_objects", 6, R"(define_function "five" {
  push int 5
  return
}
push "a", "valueOf", "five"
get_variable
push int 1
init_object
set_variable
push "b", "valueOf", "five"
get_variable
push int 1
init_object
set_variable
push "a"
get_variable
push "b"
get_variable
equals_typed
trace)",
     "false"},
    {"add_typed_object_value", 7, R"(define_function "five" {
  push int 5
  return
}
push "valueOf", "five"
get_variable
push int 1
init_object
push int 1
add_typed
trace)",
     "6"},
    {"divide_by_zero_v4_inside_a_function_is_a_number", 4, R"(define_function "f" {
  push int 1, int 0
  divide
  return
}
push int 0, "f"
call_function
trace
push int 1, int 0
divide
trace)",
     "Infinity\n#ERROR#"},
};

// init_array takes the first value it pops as element 0, so 10 and 30 come back from indexes 0 and
// 2. With fewer values than the count, the length is still the count and only index 0 enumerates.
// delete_member on a non-object deletes the variable at version 6 but not at version 7.
// equals_typed compares valueOf results at version 5 and object identity at version 6. At version
// 4, dividing by zero gives Infinity inside a function but #ERROR# outside one.
INSTANTIATE_TEST_SUITE_P(WithObjects, ValueOpcodes, ::testing::ValuesIn(kWithObjects), caseName);

// A Date-kind object answers valueOf with 7 and toString with "D".
ScriptValue dateLike(Interp& env) {
  ScriptRuntime& rt = env.rt;
  ScriptValue d = ScriptValue::object(rt.heap().create(rt.global()));
  // The Date kind is what changes add_typed's default hint in the next test.
  d.asObject()->setKind(kDateObject);
  // method captures rt by reference, and each native function keeps its own copy of result, so
  // every call returns the same value.
  auto method = [&](ScriptValue result) {
    return ScriptValue::object(makeNativeFunction(rt, [result](NativeCallRecord& call) { call.result = result; }));
  };
  d.asObject()->put(rt, Atom::intern("valueOf").get(), method(ScriptValue::number(7)));
  d.asObject()->put(rt, Atom::intern("toString").get(), method(rt.text("D")));
  return d;
}

// Version 5 calls valueOf, giving 7 + 1 = 8. From version 6 on, the Date kind makes add_typed call
// toString, giving D joined with 1.
TEST(ValueOpcodesTyped, AddTypedTakesTheDefaultHintFromVersion6) {
  struct {
    int version;
    const char* trace;
  } cases[] = {{5, "8"}, {6, "D1"}, {7, "D1"}};
  for (const auto& c : cases) {
    // Each version gets its own runtime, so d is built on that runtime's heap.
    Interp env;
    env.rt.global()->put(env.rt, Atom::intern("d").get(), dateLike(env));
    EXPECT_EQ(env.run("push \"d\"\nget_variable\npush int 1\nadd_typed\ntrace", c.version), c.trace) << c.version;
  }
}

class ClipWithChildren : public FakeClip {
 public:
  using FakeClip::FakeClip;
  // Reports the same two child names on every call.
  void childInstanceNames(std::vector<std::string>& names) override { names = {"kid1", "kid2"}; }
};

TEST(ValueOpcodesEnumerate, AClipGivesItsChildNamesBeforeItsVariables) {
  Interp env;
  ClipWithChildren clip(env.rt, "_level0");
  // The clip becomes the root, so this in the list refers to it, and v shows up among its
  // enumerated names.
  env.host.root = &clip;
  // trace pops the top, so this output order means the null marker went in first, then kid1, then
  // kid2, and the variable v last.
  EXPECT_EQ(env.run(R"(push "v", int 1
set_variable
push "this"
get_variable
enumerate_value
trace
trace
trace
trace)"),
            "v\nkid2\nkid1\nnull");
}

// Every value opcode on an empty stack and on a stack of mixed kinds:
// missing operands read as undefined and the list goes on.
TEST(ValueOpcodesOperands, AnyOperandsLeaveTheListRunning) {
  const char* mnemonics[] = {
      "add", "subtract", "multiply", "divide", "modulo", "equals", "less", "and", "or", "not",
      "string_equals", "string_less", "string_greater", "string_length", "string_extract", "string_add",
      "mb_string_length", "mb_string_extract", "char_to_code", "code_to_char", "mb_char_to_code",
      "mb_code_to_char", "pop", "to_integer", "to_number", "to_string", "duplicate", "swap", "increment",
      "decrement", "add_typed", "less_typed", "equals_typed", "strict_equals", "greater", "bit_and", "bit_or",
      "bit_xor", "shift_left", "shift_right", "shift_right_unsigned", "type_of", "random", "get_time",
      "init_array", "init_object", "enumerate", "enumerate_value", "instance_of", "cast", "implements",
      "extends", "delete_member", "delete_variable"};
  // The first stack is empty. The second has an object under null, undefined, a string, a double,
  // a boolean and an int, so each opcode meets a mix of operand kinds.
  const char* stacks[] = {"", "push int 0\ninit_object\npush null, undefined, \"s\", double 1.5, true, int 2\n"};
  for (int version : {4, 5, 6, 7}) {
    for (const char* stack : stacks) {
      for (const char* mnemonic : mnemonics) {
        // A new Interp for each combination keeps one opcode's leftovers from reaching the next.
        Interp env;
        // Only "ok" may come out, so an opcode that printed something or stopped the list fails
        // the check for that mnemonic and version.
        EXPECT_EQ(env.run(std::string(stack) + mnemonic + "\npush \"ok\"\ntrace", version), "ok")
            << mnemonic << " in version " << version;
      }
    }
  }
}

// random n gives the draw modulo n, so 81666754 gives 4 and 1538388318 gives 318, while 0 and a
// non-number give 0.
TEST(ValueOpcodesClock, RandomDrawsFromTheGeneratorSeededByTheClock) {
  Interp env;
  // A fixed clock fixes the seed, and so every draw is the same on each run.
  env.rt.setClock([] { return int32_t(12345); });
  // The generator's first draws from seed 12345 are 81666754 and 1538388318.
  EXPECT_EQ(env.run("push int 10\nrandom\ntrace\npush int 1000\nrandom\ntrace\npush int 0\nrandom\ntrace\npush \"x\"\nrandom\ntrace"),
            "4\n318\n0\n0");
}

TEST(ValueOpcodesClock, GetTimeCountsFromWhenTheClockWasSet) {
  Interp env;
  // Starting near the top of int32 means that 1500 ticks later the value passes 2^31 - 1.
  int32_t now = 0x7FFFFF00;
  // The clock reads now by reference, so the change below is what get_time sees later.
  env.rt.setClock([&] { return now; });
  // Adding in uint32_t wraps without signed overflow, and get_time's elapsed count still comes out
  // as 1500 across the wrap.
  now = int32_t(uint32_t(now) + 1500u);  // across the 31-bit wrap
  EXPECT_EQ(env.run("get_time\ntrace"), "1500");
}

}  // namespace
}  // namespace lumora::test
