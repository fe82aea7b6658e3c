/*
 * Exercises the array natives and the array object in a test ScriptEnv. Each helper turns one
 * ArrayMethod into a native function, calls it with a chosen `this` and arguments, and reads the
 * result as text or as the length the array object keeps. Most expectations are join output, so
 * they depend on kArrayJoin's comma default and on how each version renders undefined. Tests whose
 * joins meet nested arrays call installArray first, because nested elements convert through
 * Array.prototype.toString. The limit tests attach a runner or host to the runtime, and the abort
 * they cause is cleared before the array is joined again.
 */
#include "script/lib/array_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/vm/array_object.h"
#include "script/lib/array_sorter.h"
#include "script/vm/script_host.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;
using Values = std::vector<ScriptValue>;

// Makes a new native function object on each call; the last argument is true only for
// kArrayConstructor, the one method the tests also invoke through construct.
ScriptValue arrayNative(ScriptEnv& env, ArrayMethod method) {
  return ScriptValue::object(
      makeNativeFunction(env.rt, arrayNatives, kArrayNativeClass, method, method == kArrayConstructor));
}

// _global.Array with the prototype methods, as the bootstrap registers them,
// so that nested arrays convert to strings through Array.prototype.toString.
void installArray(ScriptEnv& env) {
  ScriptValue ctor = arrayNative(env, kArrayConstructor);
  env.put(ScriptValue::object(env.rt.global()), "Array", ctor);
  ScriptValue proto = env.get(ctor, "prototype");
  // The constructor already carries a prototype object; every entry of kArrayMethodNames is stored
  // on it under its script name.
  for (const ArrayMethodName& m : kArrayMethodNames) env.put(proto, m.name, arrayNative(env, m.method));
}

// The result starts as a default value, which the tests read as undefined. callFunction's own
// return is dropped, so a refused or aborted call shows only through that result and the runtime's
// abort flag.
ScriptValue call(ScriptEnv& env, ArrayMethod method, const ScriptValue& self, Values args = {}) {
  ScriptValue result;
  callFunction(env.rt, arrayNative(env, method), self, args, result);
  return result;
}

ScriptValue array(ScriptEnv& env, Values values) { return makeArray(env.rt, values); }

std::string joined(ScriptEnv& env, const ScriptValue& a) { return env.text(call(env, kArrayJoin, a)); }

// Reads the length the array object keeps, which refreshArrayLength updates from the length
// record.
int32_t lengthOf(ScriptEnv& env, const ScriptValue& a) { return arrayLength(env.rt, a.asObject()); }

TEST(ArrayObjectTest, LengthFollowsIndexesAndTruncates) {
  ScriptEnv env(7);
  ScriptValue a = array(env, {env.num(1), env.num(2), env.num(3)});
  // Index 9 makes the length 9 + 1 = 10, leaving holes at 3 to 8.
  env.put(a, "9", env.num(10));
  EXPECT_EQ(lengthOf(env, a), 10);
  // Lowering the length to 2 drops every element at index 2 or above, here 2 and 9.
  env.put(a, "length", env.num(2));
  EXPECT_EQ(lengthOf(env, a), 2);
  EXPECT_TRUE(env.get(a, "2").isUndefined());
  EXPECT_TRUE(env.get(a, "9").isUndefined());
  EXPECT_EQ(env.get(a, "1").asNumber(), 2);
  EXPECT_FALSE(a.asObject()->isPropertyEnumerable(env.rt, Atom::intern("length").get()));
  EXPECT_FALSE(a.asObject()->remove(env.rt, Atom::intern("length").get()));
  // Only canonical index names extend the length in version 7; before it
  // any name that starts with digits does.
  env.put(a, "5x", env.num(1));
  env.put(a, "-4", env.num(1));
  EXPECT_EQ(lengthOf(env, a), 2);
  env.setVersion(6);
  // In version 6 the leading digits of 05x read as index 5, so the length becomes 6.
  env.put(a, "05x", env.num(1));
  EXPECT_EQ(lengthOf(env, a), 6);
  // Names compare case-insensitively before version 7, so LENGTH sets the length; at -3 no index
  // is below the length, so index 0 goes too.
  env.put(a, "LENGTH", env.num(-3));
  EXPECT_EQ(lengthOf(env, a), -3);
  EXPECT_TRUE(env.get(a, "0").isUndefined());
}

TEST(ArrayObjectTest, CutFromAHugeLengthVisitsOnlyTheElements) {
  ScriptEnv env(7);
  ScriptValue a = array(env, {env.num(1)});
  env.put(a, "2000000000", env.num(2));
  EXPECT_EQ(lengthOf(env, a), 2000000001);
  // The cut removes the one element above the new length without stepping through the two billion
  // indexes between.
  env.put(a, "length", env.num(1));
  EXPECT_TRUE(env.get(a, "2000000000").isUndefined());
  EXPECT_EQ(env.get(a, "0").asNumber(), 1);
}

TEST(ArrayObjectTest, RefreshReadsAReplacedLength) {
  ScriptEnv env(7);
  ScriptValue a = array(env, {env.num(1), env.num(2)});
  EXPECT_EQ(lengthOf(env, a), 2);
  PropertyRecord* r = a.asObject()->findOwn(Atom::intern("length").get(), 7);
  r->value = env.num(7);  // written past the put, as attribute tools do
  // The raw record write leaves the kept length at 2; the refresh reads the record back.
  refreshArrayLength(env.rt, a.asObject());
  EXPECT_EQ(lengthOf(env, a), 7);
}

TEST(ArrayNativesTest, ConstructorForms) {
  ScriptEnv env(7);
  installArray(env);
  ScriptValue ctor = env.get(ScriptValue::object(env.rt.global()), "Array");
  ScriptValue a;
  // With 3.7 as the only argument to construct, the length is 3, the whole part of the number.
  construct(env.rt, ctor, Values{env.num(3.7)}, a);
  EXPECT_EQ(a.asObject()->kind(), kArrayObject);
  EXPECT_EQ(lengthOf(env, a), 3);
  EXPECT_EQ(joined(env, a), "undefined,undefined,undefined");  // holes read as undefined
  // Called as a function with two arguments, the constructor makes an array of them; a single
  // string argument is an element too, not a length.
  ScriptValue b = call(env, kArrayConstructor, ScriptValue(), {env.str("3"), env.num(4)});
  EXPECT_EQ(joined(env, b), "3,4");
  EXPECT_EQ(lengthOf(env, call(env, kArrayConstructor, ScriptValue(), {env.str("3")})), 1);
  EXPECT_EQ(call(env, kArrayConstructor, ScriptValue()).asObject()->kind(), kArrayObject);
}

TEST(ArrayNativesTest, ElementMethods) {
  ScriptEnv env(7);
  installArray(env);
  ScriptValue a = array(env, {env.str("a"), env.str("b")});
  EXPECT_EQ(call(env, kArrayPush, a, {env.str("c"), env.str("d")}).asNumber(), 4);
  EXPECT_EQ(env.text(call(env, kArrayPop, a)), "d");
  EXPECT_EQ(env.text(call(env, kArrayShift, a)), "a");
  EXPECT_EQ(joined(env, a), "b,c");
  EXPECT_EQ(call(env, kArrayUnshift, a, {env.num(1), env.num(2)}).asNumber(), 4);
  EXPECT_EQ(joined(env, a), "1,2,b,c");
  // On the four elements 1,2,b,c, -3 and -1 count from the end as 1 and 3, so indexes 1 and 2 are
  // copied.
  EXPECT_EQ(joined(env, call(env, kArraySlice, a, {env.num(-3), env.num(-1)})), "2,b");
  // An end before the start copies nothing.
  EXPECT_EQ(joined(env, call(env, kArraySlice, a, {env.num(3), env.num(1)})), "");
  // An array argument is spread one level into the result; other values are appended as they are.
  EXPECT_EQ(joined(env, call(env, kArrayConcat, a, {array(env, {env.num(8), env.num(9)}), env.num(0)})),
            "1,2,b,c,8,9,0");
  EXPECT_EQ(call(env, kArrayReverse, a).asObject(), a.asObject());
  EXPECT_EQ(joined(env, a), "c,b,2,1");
  ScriptValue empty = array(env, {});
  EXPECT_TRUE(call(env, kArrayPop, empty).isUndefined());
  EXPECT_TRUE(call(env, kArrayShift, empty).isUndefined());
  EXPECT_TRUE(call(env, kArrayPush, env.num(3), {env.num(1)}).isUndefined());  // `this` not an object
}

TEST(ArrayNativesTest, SpliceCases) {
  struct Case {
    const char* name;
    std::vector<double> args;  // NaN stands for undefined
    const char* removed;       // nullptr: no result
    const char* after;
  };
  const double U = std::numeric_limits<double>::quiet_NaN();
  // Trace of count past the end with items: start 1 leaves two elements, so count 5 takes b and c,
  // and 7 and 8 go in after a.
  const Case cases[] = {
      {"one from the middle", {1, 1}, "b", "a,c"},
      {"negative count", {1, -1}, nullptr, "a,b,c"},
      {"undefined count", {1, U}, nullptr, "a,b,c"},
      {"undefined start", {U}, nullptr, "a,b,c"},
      {"no arguments", {}, nullptr, "a,b,c"},
      {"negative start to the end", {-1}, "c", "a,b"},
      {"count past the end with items", {1, 5, 7, 8}, "b,c", "a,7,8"},
      {"insert only", {0, 0, 7}, "", "7,a,b,c"},
      {"start past the end", {5, 1}, "", "a,b,c"},
      {"start far before the start", {-9, 1}, "a", "b,c"},
  };
  for (const Case& c : cases) {
    ScriptEnv env(7);
    ScriptValue a = array(env, {env.str("a"), env.str("b"), env.str("c")});
    Values args;
    for (double d : c.args) args.push_back(std::isnan(d) ? ScriptValue() : env.num(d));
    ScriptValue removed = call(env, kArraySplice, a, args);
    // A null expected string means splice returned undefined instead of an array, as for a missing
    // start or a count that is negative or undefined.
    if (c.removed) {
      ASSERT_TRUE(isArray(removed)) << c.name;
      EXPECT_EQ(joined(env, removed), c.removed) << c.name;
    } else {
      EXPECT_TRUE(removed.isUndefined()) << c.name;
    }
    EXPECT_EQ(joined(env, a), c.after) << c.name;
  }
}

TEST(ArrayNativesTest, JoinOfNestedUndefinedAndSelfHoldingArrays) {
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    installArray(env);
    ScriptValue inner = array(env, {env.num(3), ScriptValue()});
    ScriptValue a = array(env, {env.num(1), array(env, {env.num(2), inner}), ScriptValue()});
    // Version 7 writes undefined elements as undefined and version 6 as empty text; nested arrays
    // convert with commas whatever separator the outer join uses.
    const char* expected = version >= 7 ? "1-2,3,undefined-undefined" : "1-2,3,-";
    EXPECT_EQ(env.text(call(env, kArrayJoin, a, {env.str("-")})), expected);
    EXPECT_EQ(env.text(call(env, kArrayToString, a)), version >= 7 ? "1,2,3,undefined,undefined" : "1,2,3,,");
    EXPECT_EQ(env.text(call(env, kArrayJoin, array(env, {}))), "");
    // An array inside itself joins as empty where it recurs.
    call(env, kArrayPush, a, {a});
    // The pushed self reference is the last element, so the output ends with a separator followed
    // by nothing.
    EXPECT_EQ(env.text(call(env, kArrayJoin, a, {env.str("|")})),
              version >= 7 ? "1|2,3,undefined|undefined|" : "1|2,3,||");
  }
}

// A runner whose time limit strikes after a given number of progress
// reports from natives, and a host that records the limits reached.
class LimitedRunner final : public BytecodeRunner {
 public:
  // runFunction does nothing and reports failure; only the progress count matters here.
  LimitedRunner(ScriptRuntime& rt, int reports) : rt_(rt), left_(reports) {}
  bool runFunction(ScriptRuntime&, const FunctionCall&, ScriptValue&) override { return false; }
  void nativeProgress() override {
    // Counts down once per report; built with 1000, the thousandth report sets the abort, and each
    // later one sets it again.
    if (--left_ <= 0) rt_.setAbort();
  }

 private:
  ScriptRuntime& rt_;
  int left_;
};

class LimitRecorder final : public ScriptHost {
 public:
  // Keeps every limit in the order reported, so a test can check both which limit was hit and how
  // many times.
  void limitReached(ScriptLimit limit) override { limits.push_back(limit); }
  std::vector<ScriptLimit> limits;
};

// Every native that walks a whole array reports progress, and one stopped
// by the time limit leaves the array as it was.
TEST(ArrayNativesTest, LongWalksStopAtTheTimeLimitAndLeaveTheArrayAsItWas) {
  struct Case {
    const char* name;
    ArrayMethod method;
    Values args;
  };
  const Case cases[] = {
      {"reverse", kArrayReverse, {}},
      {"splice", kArraySplice, {ScriptEnv::num(1), ScriptEnv::num(1)}},
      {"slice", kArraySlice, {}},
      {"concat", kArrayConcat, {ScriptEnv::num(1)}},
      {"join", kArrayJoin, {}},
      {"toString", kArrayToString, {}},
      {"shift", kArrayShift, {}},
      {"unshift", kArrayUnshift, {ScriptEnv::num(1)}},
  };
  for (const Case& c : cases) {
    ScriptEnv env(7);
    Values values;
    for (int i = 0; i < 5000; ++i) values.push_back(env.num(i));
    ScriptValue a = array(env, values);
    // Taken before the runner is attached, so this join spends none of the 1000 reports.
    const std::string before = joined(env, a);
    LimitedRunner runner(env.rt, 1000);
    env.rt.setRunner(&runner);
    // The expectation below needs each method to report at least 1000 times over 5000 elements.
    call(env, c.method, a, c.args);
    EXPECT_TRUE(env.rt.aborted()) << c.name;
    // Detached and cleared first, so the comparing join runs to the end.
    env.rt.setRunner(nullptr);
    env.rt.clearAbort();
    EXPECT_EQ(joined(env, a), before) << c.name;
  }
}

// An array whose length is far beyond what it holds costs what it holds:
// each of these would otherwise make two billion values.
TEST(ArrayNativesTest, SparseArraysCostTheirElementsNotTheirLength) {
  ScriptEnv env(7);
  installArray(env);
  auto sparse = [&] {
    ScriptValue a = array(env, {env.str("first")});
    env.put(a, "1999999999", env.str("last"));
    return a;
  };
  // Slicing from 1999999998 to the length 2000000000 copies a hole and last, giving length 2 with
  // last at index 1.
  ScriptValue part = call(env, kArraySlice, sparse(), {env.num(1999999998)});
  EXPECT_EQ(lengthOf(env, part), 2);
  EXPECT_EQ(env.text(env.get(part, "1")), "last");

  // The copy keeps the sparse indexes: 2000000000 elements from the array, then more at index
  // 2000000000.
  ScriptValue both = call(env, kArrayConcat, sparse(), {env.str("more")});
  EXPECT_EQ(lengthOf(env, both), 2000000001);
  EXPECT_EQ(env.text(env.get(both, "1999999999")), "last");
  EXPECT_EQ(env.text(env.get(both, "2000000000")), "more");
  EXPECT_LT(both.asObject()->recordCount(), 8u);  // three elements, not two billion

  ScriptValue cut = sparse();
  // Removing index 1, a hole, and inserting one item keeps the length at 2000000000, so last stays
  // at 1999999999.
  ScriptValue removed = call(env, kArraySplice, cut, {env.num(1), env.num(1), env.str("new")});
  EXPECT_EQ(lengthOf(env, removed), 1);
  EXPECT_EQ(lengthOf(env, cut), 2000000000);
  EXPECT_EQ(env.text(env.get(cut, "1")), "new");
  EXPECT_EQ(env.text(env.get(cut, "1999999999")), "last");

  ScriptValue turned = call(env, kArrayReverse, sparse());
  EXPECT_EQ(env.text(env.get(turned, "0")), "last");
  EXPECT_EQ(env.text(env.get(turned, "1999999999")), "first");
  EXPECT_LT(turned.asObject()->recordCount(), 8u);

  ScriptValue moved = sparse();
  // Shift moves last down one, to 1999999998; unshift then moves it back and returns the length
  // 1999999999 + 1.
  EXPECT_EQ(env.text(call(env, kArrayShift, moved)), "first");
  EXPECT_EQ(env.text(env.get(moved, "1999999998")), "last");
  EXPECT_EQ(call(env, kArrayUnshift, moved, {env.str("a")}).asNumber(), 2000000000);
  EXPECT_EQ(env.text(env.get(moved, "1999999999")), "last");

  // A prototype that holds an index is seen through the holes, so the walk
  // reads every index instead: the result is the same either way.
  ScriptValue small = array(env, {env.str("a")});
  env.put(small, "3", env.str("d"));
  ScriptValue proto = env.get(env.get(ScriptValue::object(env.rt.global()), "Array"), "prototype");
  env.put(proto, "1", env.str("inherited"));
  // Index 1 is a hole in small, so the slice reads the inherited value there; index 2 is a hole in
  // both.
  EXPECT_EQ(joined(env, call(env, kArraySlice, small)), "a,inherited,undefined,d");
  proto.asObject()->remove(env.rt, Atom::intern("1").get());
  EXPECT_EQ(joined(env, call(env, kArraySlice, small)), "a,undefined,undefined,d");
}

// A join longer than the string cap stops the scripts and says why,
// without building the text first.
TEST(ArrayNativesTest, JoinPastTheStringCapStopsTheScripts) {
  ScriptEnv env(7);
  LimitRecorder host;
  env.rt.setHost(&host);
  ScriptValue a = array(env, {env.str("x")});
  // With -- between 100000000 elements, the separators alone come to 2 × 99999999 units.
  env.put(a, "length", env.num(100000000));
  EXPECT_TRUE(call(env, kArrayJoin, a, {env.str("--")}).isUndefined());
  EXPECT_TRUE(env.rt.aborted());
  EXPECT_EQ(host.limits, std::vector<ScriptLimit>{ScriptLimit::StringLength});
  env.rt.clearAbort();
  env.rt.limits().maxStringUnits = 1000;
  // 600 strings of 2 units plus 599 commas make 1799 units, past the cap of 1000.
  ScriptValue dense = array(env, Values(600, env.str("ab")));
  EXPECT_TRUE(call(env, kArrayJoin, dense).isUndefined());
  EXPECT_TRUE(env.rt.aborted());
  env.rt.setHost(nullptr);
}

// What a script holds has a ceiling: past it nothing more is made, the
// scripts stop, and the host hears of it once for each stop.
TEST(ArrayNativesTest, TheHeapCeilingStopsTheScripts) {
  ScriptEnv env(7);
  LimitRecorder host;
  env.rt.setHost(&host);
  // The ceiling leaves 64 KiB above what the runtime holds now.
  env.rt.setHeapCeiling(env.rt.heap().bytesInUse() + 64 * 1024);
  ScriptValue a = array(env, {});
  // The loop stops at the first abort, so the one Memory entry below comes from that single stop.
  for (int i = 0; i < 100000 && !env.rt.aborted(); ++i) call(env, kArrayPush, a, {env.obj()});
  EXPECT_TRUE(env.rt.aborted());
  EXPECT_LE(env.rt.heap().bytesInUse(), env.rt.heap().ceiling());
  EXPECT_EQ(host.limits, std::vector<ScriptLimit>{ScriptLimit::Memory});
  env.rt.clearAbort();
  // A working copy as long as a script-set length is refused up front.
  env.rt.setHeapCeiling(env.rt.heap().bytesInUse() + 1024 * 1024);
  ScriptValue huge = array(env, {});
  // Only the length is set here: huge holds no elements, so only a copy sized from the length
  // could outgrow the 1 MiB left.
  env.put(huge, "length", env.num(2000000000));
  EXPECT_TRUE(call(env, kArraySortOn, env.obj(), {huge}).isUndefined());
  EXPECT_TRUE(env.rt.aborted());
  env.rt.setHost(nullptr);
}

struct SortCase {
  const char* name;
  std::vector<const char*> input;  // "#n" is the number n, others strings
  int32_t flags;
  const char* result;  // join of the result: "=0" for the number 0, "=self" for the array
  const char* after;
};

// #NaN parses through std::stod as the number NaN.
ScriptValue parseElement(ScriptEnv& env, const char* text) {
  return text[0] == '#' ? env.num(std::stod(text + 1)) : env.str(text);
}

TEST(ArraySortTest, FlagsFollowTheQuicksortExactly) {
  // Without kSortNumeric, numbers sort as strings, so 10 comes before 9. UNIQUESORT with equal
  // keys returns the number 0 and leaves the array as it was. Indexed results list old positions:
  // b,c,a sorted descending is c,b,a, at positions 1,0,2.
  const SortCase cases[] = {
      {"numbers as strings", {"#3", "#1", "#2"}, 0, "=self", "1,2,3"},
      {"string order of numbers", {"#10", "#9", "#1"}, 0, "=self", "1,10,9"},
      {"numeric", {"#10", "#9", "#1"}, kSortNumeric, "=self", "1,9,10"},
      {"numeric with NaN", {"#2", "#NaN", "#1"}, kSortNumeric, "=self", "NaN,1,2"},
      {"numeric unique", {"#2", "#1"}, kSortNumeric | kSortUniqueSort, "=self", "1,2"},
      {"unique with equals", {"#1", "#1"}, kSortUniqueSort, "=0", "1,1"},
      {"indexed", {"b", "a"}, kSortReturnIndexedArray, "1,0", "b,a"},
      {"indexed descending", {"b", "c", "a"}, kSortReturnIndexedArray | kSortDescending, "1,0,2", "b,c,a"},
      {"descending", {"b", "a", "c"}, kSortDescending, "=self", "c,b,a"},
      // Equal keys end in the order the partitions leave them.
      {"case-insensitive", {"b", "a", "B", "A"}, kSortCaseInsensitive, "=self", "a,A,B,b"},
      {"case-sensitive units", {"b", "a", "B", "A"}, 0, "=self", "A,B,a,b"},
      {"empty strings first", {"x", "", "#0"}, 0, "=self", ",0,x"},
      {"unique case-insensitive", {"a", "A"}, kSortCaseInsensitive | kSortUniqueSort, "=0", "a,A"},
  };
  for (const SortCase& c : cases) {
    ScriptEnv env(7);
    Values values;
    for (const char* t : c.input) values.push_back(parseElement(env, t));
    ScriptValue a = array(env, values);
    ScriptValue result = call(env, kArraySort, a, {env.num(c.flags)});
    std::string want = c.result;
    if (want == "=0") EXPECT_TRUE(result.isNumber() && result.asNumber() == 0) << c.name;
    else if (want == "=self") EXPECT_EQ(result.asObject(), a.asObject()) << c.name;
    else EXPECT_EQ(joined(env, result), want) << c.name;
    EXPECT_EQ(joined(env, a), c.after) << c.name;
  }
}

TEST(ArraySortTest, ComparatorResults) {
  struct Case {
    const char* name;
    double (*compare)(double, double);
    const char* after;
    int calls;  // 0: not checked
  };
  const Case cases[] = {
      {"difference", [](double a, double b) { return a - b; }, "1,2,3,4", 0},
      {"reversed", [](double a, double b) { return b - a; }, "4,3,2,1", 0},
      // NaN never places a value after another; the partitions still swap
      // the pivot to the end of each range.
      {"NaN", [](double, double) { return std::nan(""); }, "4,1,3,2", 12},
      // A comparison that puts every value after every other, itself
      // included, ends and leaves the order.
      {"always above", [](double, double) { return 1.0; }, "2,4,1,3", 12},
  };
  for (const Case& c : cases) {
    ScriptEnv env(7);
    int calls = 0;
    auto compare = c.compare;
    // Wraps a plain C++ comparison as a script function that counts its calls and converts both
    // arguments with toNumber.
    ScriptValue fn = env.native([&, compare](NativeCallRecord& r) {
      ++calls;
      r.result = env.num(compare(toNumber(r.rt, r.args[0]), toNumber(r.rt, r.args[1])));
    });
    ScriptValue a = array(env, {env.num(2), env.num(4), env.num(1), env.num(3)});
    ScriptValue result = call(env, kArraySort, a, {fn});
    EXPECT_EQ(result.asObject(), a.asObject()) << c.name;
    EXPECT_EQ(joined(env, a), c.after) << c.name;
    if (c.calls) EXPECT_EQ(calls, c.calls) << c.name;
    else EXPECT_GT(calls, 0) << c.name;
  }
  ScriptEnv env(7);
  ScriptValue a = array(env, {env.num(2), env.num(1)});
  // A null or string comparison argument makes sort return undefined and leaves the array as it
  // was.
  EXPECT_TRUE(call(env, kArraySort, a, {ScriptValue::null()}).isUndefined());
  EXPECT_TRUE(call(env, kArraySort, a, {env.str("x")}).isUndefined());
  EXPECT_EQ(joined(env, a), "2,1");
  // UNIQUESORT compares without the function.
  ScriptValue sameAlways = env.returning(env.num(0));
  // Had the function been used, every pair would compare equal and the result would be the number
  // 0, as in the unique cases. Getting the array back shows 2 and 1 were compared by value.
  EXPECT_EQ(call(env, kArraySort, a, {sameAlways, env.num(kSortUniqueSort)}).asObject(), a.asObject());
}

TEST(ArraySortTest, SortOnSeveralFields) {
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    auto item = [&](const char* id, const char* n, const char* s) {
      ScriptValue o = env.obj();
      env.put(o, "id", env.str(id));
      if (n) env.put(o, "n", parseElement(env, n));
      env.put(o, "s", env.str(s));
      return o;
    };
    // Sorting on n then s: D and B share n = 1 and order by s, A has 2, and C has no n.
    Values items = {item("A", "#2", "b"), item("B", "#1", "z"), item("C", nullptr, "a"), item("D", "#1", "a")};
    ScriptValue a = array(env, items);
    ScriptValue fields = array(env, {env.str("n"), env.str("s")});
    EXPECT_EQ(call(env, kArraySortOn, a, {fields}).asObject(), a.asObject());
    auto ids = [&] {
      std::string out;
      for (int32_t i = 0; i < lengthOf(env, a); ++i) out += env.text(env.get(env.get(a, std::to_string(i)), "id"));
      return out;
    };
    // A missing field compares as undefined: "undefined" after the digits in
    // version 7, the empty string before them earlier.
    EXPECT_EQ(ids(), version >= 7 ? "DBAC" : "CDBA") << version;
    call(env, kArraySortOn, a, {env.str("s"), env.num(kSortDescending)});
    // Equal names keep the order the partitions leave, which depends on
    // the order before.
    EXPECT_EQ(ids(), version >= 7 ? "BADC" : "BACD") << version;
    ScriptValue indexes = call(env, kArraySortOn, a, {env.str("id"), env.num(kSortReturnIndexedArray)});
    // Indexes give each item's place in the current order when sorted by id: from BADC, A is at 1,
    // B at 0, C at 3 and D at 2.
    EXPECT_EQ(joined(env, indexes), version >= 7 ? "1,0,3,2" : "1,0,2,3") << version;
    // B and D share n = 1, so UNIQUESORT returns a number, not the array.
    EXPECT_TRUE(call(env, kArraySortOn, a, {env.str("n"), env.num(kSortUniqueSort)}).isNumber());
    EXPECT_TRUE(call(env, kArraySortOn, a).isUndefined());
  }
}

}  // namespace
}  // namespace lumora
