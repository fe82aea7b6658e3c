// The limits that stop runaway scripts, nested runs, and what a run leaves
// behind for the collector.
#include <gtest/gtest.h>

#include <deque>

#include "script/vm/action_interpreter.h"
#include "script/vm/common_names.h"
#include "script/vm/function_object.h"
#include "tests/script/interpreter_harness.h"

namespace lumora::test {
namespace {

// Lists handed over one by one, as the player's queues do.
class ListQueue : public ListSource {
 public:
  void add(const std::vector<uint8_t>& code) {
    QueuedList list;
    list.code = code;
    lists.push_back(list);
  }
  bool take(QueuedList& list) override {
    if (lists.empty()) return false;
    list = lists.front();
    lists.pop_front();
    return true;
  }
  void discardAll() override {
    lists.clear();
    discarded = true;
  }
  std::deque<QueuedList> lists;
  bool discarded = false;
};

const char* kRecurse = R"(define_function "f" {
  push "in"
  trace
  push int 0, "f"
  call_function
}
push int 0, "f"
call_function
push "after"
trace)";

TEST(InterpreterLimits, RecursionLimitStopsAllScripts) {
  Interp env;
  ListQueue queue;
  std::vector<uint8_t> first = assemble(kRecurse);
  std::vector<uint8_t> second = assemble("push \"second\"\ntrace");
  queue.add(first);
  queue.add(second);
  env.interp.run(queue);
  // The timeline list is depth 1, so 255 calls nest before the next one stops everything.
  EXPECT_EQ(env.host.lines.size(), 255u);
  EXPECT_EQ(env.host.lines.back(), "in");
  EXPECT_TRUE(queue.discarded);
  EXPECT_EQ(env.interp.stack().size(), 0u);
  // The next run starts clean.
  EXPECT_FALSE(env.rt.aborted());
  EXPECT_EQ(env.run("push \"again\"\ntrace"), "again");
}

// Doubling a string without end must not exhaust memory before the time
// check: past the length ceiling every script stops, as for deep recursion.
TEST(InterpreterLimits, RunawayStringGrowthStopsAllScripts) {
  Interp env;
  env.rt.limits().maxStringUnits = 1 << 16;
  ListQueue queue;
  // The queue holds views of the code, so the code must outlive the run.
  std::vector<uint8_t> doubling = assemble(R"(push "s", "ab"
set_variable
again: push "s", "s"
get_variable
push "s"
get_variable
string_add
set_variable
push "s"
get_variable
string_length
trace
jump again)");
  std::vector<uint8_t> second = assemble("push \"second\"\ntrace");
  queue.add(doubling);
  queue.add(second);
  env.interp.run(queue);
  EXPECT_TRUE(queue.discarded);
  // Lengths 4, 8, ... 65536 are traced; the next doubling stops everything.
  ASSERT_EQ(env.host.lines.size(), 15u);
  EXPECT_EQ(env.host.lines.back(), "65536");
  EXPECT_FALSE(env.rt.aborted());
  EXPECT_EQ(env.run("push \"again\"\ntrace"), "again");
}

TEST(InterpreterLimits, ScriptLimitsTagSetsTheRecursionDepth) {
  Interp env;
  env.interp.setScriptLimits(10, 15);
  env.run(kRecurse);
  EXPECT_EQ(env.host.lines.size(), 9u);
  EXPECT_EQ(env.interp.limits().timeLimitMs, 15000);
}

TEST(InterpreterLimits, DeepestCallIsBoundedWhateverTheMovieAsks) {
  Interp env;
  env.interp.setScriptLimits(65535, 15);
  env.run(kRecurse);
  EXPECT_EQ(env.host.lines.size(), size_t(env.interp.limits().callDepthCeiling - 1));
}

const char* kEndless = "top: jump top";

TEST(InterpreterLimits, TimeOutAskedAndAnsweredYesStopsAllScripts) {
  Interp env;
  env.interp.limits().timeLimitMs = 20;
  ListQueue queue;
  std::vector<uint8_t> endless = assemble(kEndless);
  std::vector<uint8_t> second = assemble("push \"second\"\ntrace");
  queue.add(endless);
  queue.add(second);
  env.interp.run(queue);
  EXPECT_EQ(env.host.questions, 1);
  EXPECT_TRUE(queue.discarded);
  EXPECT_TRUE(env.host.lines.empty());
}

TEST(InterpreterLimits, TimeOutAnsweredNoRestartsTheClock) {
  Interp env;
  env.interp.limits().timeLimitMs = 10;
  env.host.answerYesAt = 3;
  env.run(kEndless);
  EXPECT_EQ(env.host.questions, 3);
}

TEST(InterpreterLimits, NestedRunsFromNativeCode) {
  Interp env;
  // A native that calls its argument back twice, from inside the running list.
  ScriptValue callBack = ScriptValue::object(makeNativeFunction(env.rt, [](NativeCallRecord& call) {
    ScriptValue r1, r2;
    callFunction(call.rt, call.args[0], ScriptValue(), {}, r1);
    callFunction(call.rt, call.args[0], ScriptValue(), {}, r2);
    call.result = ScriptValue::number(r1.asNumber() + r2.asNumber());
  }));
  env.rt.global()->put(env.rt, Atom::intern("callBack").get(), callBack);
  EXPECT_EQ(env.run(R"(push "below"
define_function "cb" {
  push "in cb"
  trace
  push int 20
  return
}
push "cb"
get_variable
push int 1, "callBack"
call_function
trace
trace)"),
            "in cb\nin cb\n40\nbelow");
  EXPECT_EQ(env.interp.nesting(), 0);
}

TEST(InterpreterLimits, NestingLimitStopsNativeRecursion) {
  Interp env;
  env.interp.limits().nesting = 8;
  int calls = 0;
  ScriptValue reenter = ScriptValue::object(makeNativeFunction(env.rt, [&calls](NativeCallRecord& call) {
    ++calls;
    ScriptValue r;
    callFunction(call.rt, call.args[0], ScriptValue(), call.args, r);
  }));
  env.rt.global()->put(env.rt, Atom::intern("reenter").get(), reenter);
  env.run(R"(define_function "f", "g" {
  push "g"
  get_variable
  push int 1, "reenter"
  call_function
}
push "f"
get_variable
push int 1, "reenter"
call_function
push "after"
trace)");
  EXPECT_LT(calls, 10);
  EXPECT_TRUE(env.host.lines.empty());
  EXPECT_FALSE(env.rt.aborted());
}

TEST(InterpreterLimits, CyclesMadeByARunAreCollectedAfterIt) {
  Interp env;
  const size_t before = env.rt.heap().objectCount();
  env.run(R"(push int 0, "Object"
new_object
store_register r1
push int 0, "Object"
new_object
store_register r2
push r1, "other", r2
set_member
push r2, "other", r1
set_member
push r1, "f"
define_function "" {
}
set_member
push undefined
store_register r1
store_register r2)");
  EXPECT_GT(env.rt.heap().objectCount(), before);
  env.rt.heap().collect(0, nullptr);
  EXPECT_EQ(env.rt.heap().objectCount(), before);
}

TEST(InterpreterLimits, ConstantPoolIsReusedForTheSameCode) {
  Interp env;
  std::vector<uint8_t> code = assemble("constant_pool \"a\"\npush pool8 0\ntrace");
  env.interp.runList(code, nullptr);
  env.interp.runList(code, nullptr);
  ActionRecord record;
  ASSERT_EQ(readActionRecord(code.data(), code.size(), 0, record), ActionStep::Record);
  RefPtr<ConstantPool> a = env.interp.constantPool(record, code, 7);
  RefPtr<ConstantPool> b = env.interp.constantPool(record, code, 7);
  EXPECT_EQ(a.get(), b.get());
  // The same address with other bytes is another pool.
  code[5] = 'b';
  RefPtr<ConstantPool> c = env.interp.constantPool(record, code, 7);
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(c->text(0), "b");
}

}  // namespace
}  // namespace lumora::test
