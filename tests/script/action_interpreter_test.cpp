/*
 * Assembles small action lists, runs them through the interpreter harness, and compares everything
 * traced, joined by newlines, with an expected string. Each ScriptCase carries assembler text, the
 * expected trace and a version, 7 unless given. The cases are grouped into four suites that share
 * one parameterized test, and each instance takes its gtest name from the case's name field, so
 * names must be unique within a suite.
 */
#include "script/vm/action_interpreter.h"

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

// Lets gtest show a failing parameter by its name rather than by its bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class InterpreterCases : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(InterpreterCases, TracesWhatTheListComputes) {
  Interp env;
  EXPECT_EQ(env.run(GetParam().code, GetParam().version), GetParam().trace);
}

// trace pops the top value, so values come out in reverse of their push order: eight pushes then
// eight traces print int -7 first and the string last. The .bytes cases feed raw records in: a
// double is read high half first, an unknown push type still leaves an undefined slot, and a
// record cut short or a branch landing outside the list ends the list. A pool index past the end,
// or no pool at all, reads as undefined.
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

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Basics, InterpreterCases, ::testing::ValuesIn(kBasics), kCaseName);

// Arguments are pushed before the count and the function name, and the value pushed last before
// the count is the first argument: push "Q", "P", int 2, "g" binds p to "P". call_method takes
// count, object, then member name, and an empty name calls the object itself. A define_function2
// with registers 2 keeps r1 but ignores r2, and a constructor's return value is dropped in favour
// of the new object.
const ScriptCase kFunctions[] = {
    {"call_with_argument_and_return", R"(define_function "f", "a" {
  push "in f"
  trace
  push "a"
  get_variable
  return
}
push "arg", int 1, "f"
call_function
trace)", "in f\narg"},
    {"body_without_return_gives_undefined", R"(define_function "f" {
  push int 1
}
push int 0, "f"
call_function
trace)", "undefined"},
    {"closure_sees_the_defining_call", R"(define_function "make", "x" {
  define_function "" {
    push "x"
    get_variable
    return
  }
  return
}
push "captured", int 1, "make"
call_function
store_register r1
push int 0, r1, ""
call_method
trace)", "captured"},
    {"named_function_inside_call_is_local", R"(define_function "outer" {
  define_function "inner" {
    push "inner ran"
    trace
  }
  push int 0, "inner"
  call_function
}
push int 0, "outer"
call_function
push "inner"
get_variable
trace)", "inner ran\nundefined"},
    {"named_function_inside_call_goes_to_the_clip_before_version_6", R"(define_function "outer" {
  define_function "inner" {
  }
}
push int 0, "outer"
call_function
push "inner"
get_variable
trace)", "[type Function]", 5},
    {"define_local_in_call_stays_local", R"(define_function "f" {
  push "loc", "L"
  define_local
  push "glob", "G"
  set_variable
  push "loc"
  get_variable
  trace
}
push int 0, "f"
call_function
push "loc"
get_variable
trace
push "glob"
get_variable
trace)", "L\nundefined\nG"},
    {"define_function2_preloads", R"(define_function2 "g", registers 5, flags this|arguments|global, "p" r4 {
  push r4
  trace
  push r2, "length"
  get_member
  trace
  push r1
  trace
  push r3, "Object"
  get_member
  trace
}
push "Q", "P", int 2, "g"
call_function)", "P\n2\nundefined\n[type Function]"},
    {"registers_beyond_the_count_are_ignored", R"(define_function2 "g", registers 2 {
  push "v"
  store_register r1
  store_register r2
  push r2
  trace
  push r1
  trace
}
push int 0, "g"
call_function)", "undefined\nv"},
    {"registers_of_a_call_are_its_own", R"(push "outer"
store_register r1
define_function2 "g", registers 3 {
  push "inner"
  store_register r1
}
push int 0, "g"
call_function
push r1
trace)", "outer"},
    {"constructor_sets_members", R"(define_function "Pt", "v" {
  push "this"
  get_variable
  push "val", "v"
  get_variable
  set_member
  push "ignored"
  return
}
push int 5, int 1, "Pt"
new_object
push "val"
get_member
trace)", "5"},
    {"method_call_binds_this", R"(push int 0, "Object"
new_object
store_register r1
push r1, "m"
define_function "" {
  push "this"
  get_variable
  push "tag"
  get_member
  return
}
set_member
push r1, "tag", "T"
set_member
push int 0, r1, "m"
call_method
trace)", "T"},
    {"new_method_constructs_from_member", R"(push int 0, "Object"
new_object
store_register r1
push r1, "K"
define_function "" {
  push "this"
  get_variable
  push "made", "yes"
  set_member
}
set_member
push int 0, r1, "K"
new_method
push "made"
get_member
trace)", "yes"},
    {"calling_a_missing_function_gives_undefined", R"(push "a", int 1, "nothing"
call_function
trace)", "undefined"},
    {"store_register_pop_fusion", R"(push int 1
store_register r0
pop
trace
push r0
trace)", "undefined\n1"},
};

INSTANTIATE_TEST_SUITE_P(Functions, InterpreterCases, ::testing::ValuesIn(kFunctions), kCaseName);

// A try names its catch variable in quotes or as a register. A finally runs before a pending
// return completes, a throw from finally replaces that return, a throw from catch runs the finally
// and then reaches the outer handler, and a throw with no handler ends the list with nothing more
// traced. with puts the object's members in scope, skips its body for undefined, and finds no
// member p on a string.
const ScriptCase kExceptions[] = {
    {"catch_by_name", R"(try "e" {
  push "boom"
  throw
  push "not reached"
  trace
} catch {
  push "e"
  get_variable
  trace
}
push "after"
trace)", "boom\nafter"},
    {"catch_in_register", "try r1 {\n  push \"v\"\n  throw\n} catch {\n  push r1\n  trace\n}", "v"},
    {"finally_after_normal_exit", R"(try {
  push "t"
  trace
} finally {
  push "f"
  trace
}
push "after"
trace)", "t\nf\nafter"},
    {"finally_after_catch", R"(try "e" {
  push "x"
  throw
} catch {
  push "c"
  trace
} finally {
  push "f"
  trace
}
push "after"
trace)", "c\nf\nafter"},
    {"return_in_try_runs_finally_then_returns", R"(define_function "f" {
  try {
    push "ret"
    return
  } finally {
    push "fin"
    trace
  }
  push "not reached"
  trace
}
push int 0, "f"
call_function
trace)", "fin\nret"},
    {"throw_in_finally_replaces_pending_return", R"(define_function "f" {
  try {
    push "ret"
    return
  } finally {
    push "oops"
    throw
  }
}
try "e" {
  push int 0, "f"
  call_function
  push "not reached"
  trace
} catch {
  push "e"
  get_variable
  trace
})", "oops"},
    {"throw_crosses_function_calls", R"(define_function "inner" {
  push "deep"
  throw
}
define_function "outer" {
  push int 0, "inner"
  call_function
  push "not reached"
  trace
}
try "e" {
  push int 0, "outer"
  call_function
} catch {
  push "e"
  get_variable
  trace
})", "deep"},
    {"throw_from_catch_runs_finally_then_travels", R"(try "e" {
  try "e" {
    push "a"
    throw
  } catch {
    push "b"
    throw
  } finally {
    push "fin"
    trace
  }
} catch {
  push "e"
  get_variable
  trace
})", "fin\nb"},
    {"uncaught_throw_ends_the_list", "push \"x\"\nthrow\npush \"no\"\ntrace", ""},
    {"catch_scope_ends_with_the_block", R"(try "e" {
  push "v"
  throw
} catch {
}
push "e"
get_variable
trace)", "undefined"},
    {"with_object", R"(push int 0, "Object"
new_object
store_register r1
push r1, "p", int 1
set_member
push r1
with {
  push "p"
  get_variable
  trace
}
push "p"
get_variable
trace)", "1\nundefined"},
    {"with_non_object_skips_body", "push undefined\nwith {\n  push \"inside\"\n  trace\n}\npush \"after\"\ntrace", "after"},
    {"with_wraps_a_string", R"(push "abc"
with {
  push "p"
  get_variable
  trace
})", "undefined"},
};

INSTANTIATE_TEST_SUITE_P(Exceptions, InterpreterCases, ::testing::ValuesIn(kExceptions), kCaseName);

// wait_for_frame takes a frame and a count of following actions to skip while that frame is not
// loaded: frame 5 skips the one push, frame 0 runs on. After set_target to a path that finds
// nothing, the function defined is not found once set_target "" returns to the clip.
const ScriptCase kTargets[] = {
    {"wait_for_frame_skips_when_not_loaded", "wait_for_frame 5, 1\npush \"skipped\"\npush \"x\"\ntrace", "x"},
    {"wait_for_frame_loaded_runs_on", "wait_for_frame 0, 1\npush \"a\"\ntrace", "a"},
    {"set_target_to_nothing_disables_target_actions", R"(set_target "/nowhere"
define_function "f" {
}
set_target ""
push "f"
get_variable
trace)", "undefined"},
    {"target_path_of_clip", "push \"this\"\nget_variable\ntarget_path\ntrace\npush int 3\ntarget_path\ntrace",
     "_level0\nundefined"},
    {"version_four_trace_of_boolean", "push true\ntrace", "1", 4},
};

INSTANTIATE_TEST_SUITE_P(Targets, InterpreterCases, ::testing::ValuesIn(kTargets), kCaseName);

}  // namespace
}  // namespace lumora::test
