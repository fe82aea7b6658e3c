// The core built-ins run from byte code: each case calls one native the way
// compiled script does and compares what it traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/core_builtins_env.h"
#include "tests/script/interpreter_harness.h"

namespace lumora::test {
namespace {

// A call written as script would write it: `callee` is a global function
// ("parseInt"), a method of a global ("Math.min") or a method of a string
// literal ("\"abc\".charAt"); `args` are push operands in order.
struct CallCase {
  // name is the gtest case name; trace is the expected output of the trace opcode.
  const char* name;
  int version;
  const char* callee;
  const char* args;
  const char* trace;
};

// Makes gtest print a failing case by its name rather than by its bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// Splits push operands at the commas outside quoted strings.
std::vector<std::string> operands(std::string_view list) {
  // Quotes stay in the operand so it can be pasted into a push line as it stands.
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (c == '\\' && quoted && i + 1 < list.size()) {
      current += c;
      current += list[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  // An empty list gives no operands, which is how calls without arguments are written.
  if (!current.empty()) out.push_back(current);
  return out;
}

// Pushes the operands in reverse order, then their count, then the callee. A name without a dot
// uses call_function, a quoted receiver is pushed as a value for call_method, and any other
// receiver is read with get_variable. For example Math.min with "int 2, int 1" gives push int 1,
// int 2, int 2, "Math", then get_variable, push "min", call_method and trace.
std::string callCode(const CallCase& c) {
  std::vector<std::string> args = operands(c.args);
  std::string code = "push ";
  for (auto it = args.rbegin(); it != args.rend(); ++it) code += *it + ", ";
  code += "int " + std::to_string(args.size());
  std::string callee = c.callee;
  // The last dot is taken, so a receiver containing dots still splits just before the method name.
  size_t dot = callee.rfind('.');
  if (dot == std::string::npos) return code + ", \"" + callee + "\"\ncall_function\ntrace";
  std::string receiver = callee.substr(0, dot), method = callee.substr(dot + 1);
  if (receiver[0] == '"') return code + ", " + receiver + ", \"" + method + "\"\ncall_method\ntrace";
  return code + ", \"" + receiver + "\"\nget_variable\npush \"" + method + "\"\ncall_method\ntrace";
}

class CoreBuiltIns : public ::testing::TestWithParam<CallCase> {};

TEST_P(CoreBuiltIns, TraceWhatTheyReturn) {
  Interp env;
  addCoreBuiltIns(env.rt);
  // Each case gets a new interpreter with the built-ins registered; a failure also shows the
  // generated code.
  EXPECT_EQ(env.run(callCode(GetParam()), GetParam().version), GetParam().trace) << callCode(GetParam());
}

std::string caseName(const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; }

// In version 7 parseInt accepts 0x only at the very start: after a sign it gives NaN, and after
// spaces it reads 0. A leading 0 means octal unless a digit rules it out, so "019" is 19. An
// undefined radix is not treated as missing and gives NaN, as does radix 37. Without arguments the
// result is undefined. parseFloat reads no hex, so "0x10" is 0. escape also encodes + - _ and .,
// and unescape stops at %00.
const CallCase kGlobalFunctions[] = {
    {"parseInt_hex_prefix", 7, "parseInt", "\"0x1A\"", "26"},
    {"parseInt_hex_after_sign", 7, "parseInt", "\"-0x1A\"", "NaN"},
    {"parseInt_hex_after_two_spaces", 7, "parseInt", "\"  0x1A\"", "0"},
    {"parseInt_octal", 7, "parseInt", "\"017\"", "15"},
    {"parseInt_octal_signed_with_space", 7, "parseInt", "\" -017\"", "-15"},
    {"parseInt_not_octal", 7, "parseInt", "\"019\"", "19"},
    {"parseInt_stops_at_letters", 7, "parseInt", "\"12abc\"", "12"},
    {"parseInt_no_digits", 7, "parseInt", "\"abc\"", "NaN"},
    {"parseInt_radix_16", 7, "parseInt", "\"ff\", int 16", "255"},
    {"parseInt_radix_10_skips_prefix", 7, "parseInt", "\"0x10\", int 10", "10"},
    {"parseInt_radix_36", 7, "parseInt", "\"Zz\", int 36", "1295"},
    {"parseInt_radix_out_of_range", 7, "parseInt", "\"1\", int 37", "NaN"},
    {"parseInt_undefined_radix_counts", 7, "parseInt", "\"10\", undefined", "NaN"},
    {"parseInt_big_in_double", 7, "parseInt", "\"12345678901234567890\"", "1.23456789012346e+19"},
    {"parseInt_without_arguments", 7, "parseInt", "", "undefined"},
    {"parseFloat_trailing_text", 7, "parseFloat", "\"3.5abc\"", "3.5"},
    {"parseFloat_blanks_sign_exponent", 7, "parseFloat", "\" \\t-1.5e3x\"", "-1500"},
    {"parseFloat_fraction_only", 7, "parseFloat", "\".5\"", "0.5"},
    {"parseFloat_exponent_without_digits", 7, "parseFloat", "\"1e\"", "1"},
    {"parseFloat_no_number", 7, "parseFloat", "\"e5\"", "NaN"},
    {"parseFloat_no_hex", 7, "parseFloat", "\"0x10\"", "0"},
    {"escape_keeps_letters_and_digits", 7, "escape", "\"aZ09 +-_.\"", "aZ09%20%2B%2D%5F%2E"},
    {"escape_utf8_bytes_v6", 6, "escape", "\"caf\\xC3\\xA9\"", "caf%C3%A9"},
    {"escape_code_page_byte_v5", 5, "escape", "\"caf\\xE9\"", "caf%E9"},
    {"unescape_plus_and_bad_escapes", 7, "unescape", "\"a+b%41%zz%4\"", "a bAz"},
    {"unescape_to_utf8_v6", 6, "unescape", "\"caf%C3%A9\"", "caf\xC3\xA9"},
    {"unescape_code_page_v5", 5, "unescape", "\"caf%E9\"", "caf\xE9"},
    {"unescape_stops_at_zero_byte", 7, "unescape", "\"ab%00cd\"", "ab"},
    {"trace_function_prints_like_the_opcode", 7, "trace", "\"x\"", "x\nundefined"},
    {"isNaN", 7, "isNaN", "\"abc\"", "true"},
    {"isNaN_without_argument", 7, "isNaN", "", "true"},
    {"isFinite_string", 7, "isFinite", "\"12\"", "true"},
    {"isFinite_nan", 7, "isFinite", "float nan", "false"},
};

INSTANTIATE_TEST_SUITE_P(GlobalFunctions, CoreBuiltIns, ::testing::ValuesIn(kGlobalFunctions), caseName);

// Math.min and Math.max read two arguments: with none they give Infinity and -Infinity, with one
// they give NaN, and a third is ignored. round is floor(x + 0.5), so -0.5 gives 0 and -2.5 gives
// -2. Before version 7 an undefined argument counts as 0, so cos gives 1.
const CallCase kMath[] = {
    {"min_without_arguments", 7, "Math.min", "", "Infinity"},
    {"max_without_arguments", 7, "Math.max", "", "-Infinity"},
    {"min_of_one_is_nan", 7, "Math.min", "int 1", "NaN"},
    {"min_with_nan", 7, "Math.min", "float nan, int 1", "NaN"},
    {"min_of_two", 7, "Math.min", "int 2, int 1", "1"},
    {"max_reads_two_arguments", 7, "Math.max", "int 1, int 2, int 3", "2"},
    {"round_minus_half", 7, "Math.round", "double -0.5", "0"},
    {"round_half_up", 7, "Math.round", "double 2.5", "3"},
    {"round_minus_two_and_a_half", 7, "Math.round", "double -2.5", "-2"},
    {"round_just_below_half", 7, "Math.round", "double 0.49999999999999994", "0"},
    {"abs_of_string", 7, "Math.abs", "\"-3\"", "3"},
    {"abs_of_missing", 7, "Math.abs", "", "NaN"},
    {"pow", 7, "Math.pow", "int 2, int 10", "1024"},
    {"atan2_y_then_x", 7, "Math.atan2", "int 1, int 0", "1.5707963267949"},
    {"sqrt_negative", 7, "Math.sqrt", "int -1", "NaN"},
    {"floor_ceil", 7, "Math.ceil", "double -1.5", "-1"},
    {"log_zero", 7, "Math.log", "int 0", "-Infinity"},
    {"undefined_is_zero_before_v7", 6, "Math.cos", "undefined", "1"},
};

INSTANTIATE_TEST_SUITE_P(Math, CoreBuiltIns, ::testing::ValuesIn(kMath), caseName);

// Version 5 works on code-page bytes: charCodeAt past the end gives 0 there but NaN in version 6,
// and fromCharCode(16706) writes its two bytes "AB". Version 6 counts UTF-16 units, so € from
// UTF-8 is 8364, and 65601.5 truncates to 65601, which is 65 modulo 65536, "A". A zero code ends
// the text. substring swaps reversed bounds and clamps negatives to 0, slice counts negatives from
// the end, and substr clamps a start before the text to 0.
const CallCase kStringMethods[] = {
    {"charCodeAt_past_end_unicode", 6, "\"abc\".charCodeAt", "int 5", "NaN"},
    {"charCodeAt_past_end_code_page", 5, "\"abc\".charCodeAt", "int 5", "0"},
    {"charCodeAt_negative", 5, "\"abc\".charCodeAt", "int -1", "NaN"},
    {"charCodeAt_default_first", 7, "\"abc\".charCodeAt", "", "97"},
    {"charCodeAt_unit_of_utf8", 6, "\"\\xE2\\x82\\xACx\".charCodeAt", "int 0", "8364"},
    {"charAt_negative", 7, "\"abc\".charAt", "int -1", ""},
    {"charAt_past_end", 7, "\"abc\".charAt", "int 3", ""},
    {"charAt_truncates", 7, "\"abc\".charAt", "double 1.9", "b"},
    {"substring_swaps", 7, "\"abcdef\".substring", "int 4, int 1", "bcd"},
    {"substring_start_past_end", 7, "\"abc\".substring", "int 5, int 1", ""},
    {"substring_negative_start", 7, "\"abcdef\".substring", "int -2, int 2", "ab"},
    {"substring_without_arguments", 7, "\"abc\".substring", "", "undefined"},
    {"slice_from_end", 7, "\"abcdef\".slice", "int -2", "ef"},
    {"slice_negative_end", 7, "\"abcdef\".slice", "int 2, int -1", "cde"},
    {"slice_reversed_is_empty", 7, "\"abcdef\".slice", "int 4, int 1", ""},
    {"slice_undefined_end_is_missing", 7, "\"abcdef\".slice", "int 3, undefined", "def"},
    {"substr_from_end", 7, "\"abcdef\".substr", "int -3, int 2", "de"},
    {"substr_start_before_string", 7, "\"abcdef\".substr", "int -10, int 2", "ab"},
    {"substr_to_end", 7, "\"abcdef\".substr", "int 2", "cdef"},
    {"substr_huge_length", 7, "\"abcdef\".substr", "int 1, int 2147483647", "bcdef"},
    {"indexOf", 7, "\"abcabc\".indexOf", "\"c\"", "2"},
    {"indexOf_from", 7, "\"abcabc\".indexOf", "\"a\", int 1", "3"},
    {"indexOf_negative_from", 7, "\"abc\".indexOf", "\"a\", int -5", "0"},
    {"indexOf_empty_at_from", 7, "\"abc\".indexOf", "\"\", int 2", "2"},
    {"indexOf_empty_past_end", 7, "\"abc\".indexOf", "\"\", int 4", "-1"},
    {"indexOf_undefined_from", 7, "\"abcabc\".indexOf", "\"b\", undefined", "1"},
    {"indexOf_without_arguments", 7, "\"abc\".indexOf", "", "undefined"},
    {"lastIndexOf", 7, "\"abcabc\".lastIndexOf", "\"b\"", "4"},
    {"lastIndexOf_from", 7, "\"abcabc\".lastIndexOf", "\"b\", int 3", "1"},
    {"lastIndexOf_negative_from", 7, "\"abcabc\".lastIndexOf", "\"a\", int -1", "-1"},
    {"lastIndexOf_empty", 7, "\"abc\".lastIndexOf", "\"\"", "3"},
    {"concat", 7, "\"a\".concat", "int 1, true, null", "a1truenull"},
    {"toUpperCase_unicode", 6, "\"caf\\xC3\\xA9 \\xD0\\xBF\\xC3\\xBF\".toUpperCase", "", "CAF\xC3\x89 \xD0\x9F\xC5\xB8"},
    {"toLowerCase_unicode", 6, "\"\\xC3\\x80B\\xCE\\xA3\".toLowerCase", "", "\xC3\xA0" "b\xCF\x83"},
    {"toUpperCase_code_page_units", 5, "\"caf\\xE9\".toUpperCase", "", "CAF\xC9"},
    {"fromCharCode", 7, "String.fromCharCode", "int 72, int 105", "Hi"},
    {"fromCharCode_unicode", 6, "String.fromCharCode", "int 8364, double 65601.5", "\xE2\x82\xAC" "A"},
    {"fromCharCode_code_page_bytes", 5, "String.fromCharCode", "int 16706, int 233", "AB\xE9"},
    {"fromCharCode_zero_ends", 7, "String.fromCharCode", "int 65, int 0, int 66", "A"},
    {"String_of_undefined_v6", 6, "String", "undefined", ""},
    {"String_of_undefined_v7", 7, "String", "undefined", "undefined"},
    {"String_without_argument", 7, "String", "", ""},
    {"Number_without_argument", 7, "Number", "", "0"},
    {"Number_of_hex_v6", 6, "Number", "\"0x10\"", "16"},
    {"Boolean_without_argument", 7, "Boolean", "", "undefined"},
    {"Boolean_of_text_v7", 7, "Boolean", "\"false\"", "true"},
    {"Boolean_of_text_v6", 6, "Boolean", "\"false\"", "false"},
};

INSTANTIATE_TEST_SUITE_P(StringMethods, CoreBuiltIns, ::testing::ValuesIn(kStringMethods), caseName);

// Scripts that make wrappers with `new`.
struct ScriptCase {
  // Unlike CallCase, code is the whole assembly text, run as given.
  const char* name;
  int version;
  const char* code;
  const char* trace;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class Wrappers : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Wrappers, TraceWhatTheyReturn) {
  Interp env;
  addCoreBuiltIns(env.rt);
  EXPECT_EQ(env.run(GetParam().code, GetParam().version), GetParam().trace);
}

// "n" holds new Number(value) and the radix goes to toString.
std::string numberToString(const char* value, const char* radix) {
  // Stores new Number(value) in the variable n and traces n.toString(radix); value int 255 with
  // radix int 16 traces "ff".
  return std::string("push \"n\", ") + value + ", int 1, \"Number\"\nnew_object\nset_variable\npush " + radix +
         ", int 1, \"n\"\nget_variable\npush \"toString\"\ncall_method\ntrace";
}

// These strings live at namespace scope because the cases below keep only their c_str() pointers.
const std::string kRadix16 = numberToString("int 255", "int 16");
const std::string kRadix10 = numberToString("int 255", "int 10");
const std::string kRadix37 = numberToString("double 255.5", "int 37");
const std::string kTruncated = numberToString("double 255.9", "double 16.7");
const std::string kNegative = numberToString("int -10", "int 2");
const std::string kZero = numberToString("int 0", "int 2");
const std::string kWrapped = numberToString("double -2147483649", "int 16");

// Radix 10 and the out-of-range 37 fall back to the plain number format, keeping 255.5 whole.
// Other radixes truncate both value and radix, so 255.9 in radix 16.7 is "ff". The value wraps to
// 32 bits first, so -2147483649 becomes 2147483647, "7fffffff", while -10 in radix 2 keeps its
// sign as "-1010". A Number wrapper adds by its value yet has type object. In version 6 the
// primitive "café" has length 4.
const ScriptCase kWrapperCases[] = {
    {"number_radix_16", 7, kRadix16.c_str(), "ff"},
    {"number_radix_10_is_the_number_format", 7, kRadix10.c_str(), "255"},
    {"number_radix_37_is_the_number_format", 7, kRadix37.c_str(), "255.5"},
    {"number_radix_truncated", 7, kTruncated.c_str(), "ff"},
    {"number_radix_negative", 7, kNegative.c_str(), "-1010"},
    {"number_radix_zero", 7, kZero.c_str(), "0"},
    {"number_radix_wraps_to_32_bits", 7, kWrapped.c_str(), "7fffffff"},
    {"number_wrapper_adds_by_value", 7,
     "push int 1, int 5, int 1, \"Number\"\nnew_object\nadd_typed\ntrace\npush int 0, \"Number\"\nnew_object\ntype_of\ntrace",
     "6\nobject"},
    {"boolean_wrapper", 7,
     "push \"b\", \"\", int 1, \"Boolean\"\nnew_object\nset_variable\npush int 0, \"b\"\nget_variable\npush "
     "\"valueOf\"\ncall_method\ntrace\npush int 0, \"b\"\nget_variable\npush \"toString\"\ncall_method\ntrace",
     "false\nfalse"},
    {"string_wrapper_length_and_text", 7,
     "push \"s\", \"abc\", int 1, \"String\"\nnew_object\nset_variable\npush \"s\"\nget_variable\npush "
     "\"length\"\nget_member\ntrace\npush int 0, \"s\"\nget_variable\npush \"toString\"\ncall_method\ntrace\npush "
     "\"s\"\nget_variable\ntype_of\ntrace",
     "3\nabc\nobject"},
    {"string_primitive_length", 6, "push \"caf\\xC3\\xA9\", \"length\"\nget_member\ntrace", "4"},
};

INSTANTIATE_TEST_SUITE_P(Wrappers, Wrappers, ::testing::ValuesIn(kWrapperCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::test
