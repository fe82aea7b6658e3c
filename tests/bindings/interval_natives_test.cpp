#include "bindings/interval_natives.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/player/interval_timers.h"
#include "tests/script/fake_clip.h"
#include "tests/script/script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;
using Values = std::vector<ScriptValue>;

// A runtime on a virtual clock with an interval table, advanced frame by
// frame as the player's loop does: every frame checks every timer.
struct IntervalRig {
  static constexpr int32_t kFrameDelay = 50;
  ScriptEnv env{7};
  int32_t now = 1000;
  IntervalTimers timers;  // after env: destroyed first, while the heap lives

  IntervalRig() {
    env.rt.setClock([this] { return now; });
    env.embedder.setIntervalTimers(&timers);
  }
  ~IntervalRig() { timers.clearAll(); }

  ScriptValue native(int method) {
    return ScriptValue::object(makeNativeFunction(env.rt, intervalNatives, kIntervalNativeClass, method));
  }
  ScriptValue setInterval(Values args) {
    ScriptValue result;
    callFunction(env.rt, native(0), ScriptValue(), args, result);
    return result;
  }
  void clearInterval(const ScriptValue& id) {
    ScriptValue ignored;
    callFunction(env.rt, native(1), ScriptValue(), Values{id}, ignored);
  }
  // The frame loop: `frames` frames of kFrameDelay ms, each checking every
  // timer once and then dropping the cleared ones.
  void runFrames(int frames, int32_t callCost = 0) {
    for (int i = 0; i < frames; ++i) {
      now += kFrameDelay;
      timers.service(IntervalTimers::Mode::Frame, now, kFrameDelay, nullptr, [this, callCost] {
        return now + callCost;
      });
      timers.removeCleared();
    }
  }
};

TEST(IntervalTest, FiringCountsOverFrames) {
  struct Case {
    double period;
    int32_t callCost;  // ms a call takes; the next period counts from its end
    int frames;
    int fired;
  };
  const Case cases[] = {
      {0, 0, 10, 10},    // at most once per check
      {50, 0, 10, 10},   // exactly one frame
      {100, 0, 10, 5},   // every second frame
      {120, 0, 12, 4},   // due at 120, fires at 150, then 300, 450, 600
      {100, 10, 12, 4},  // 110 after each call's end: frames 2, 5, 8, 11
      {-5, 0, 3, 3},
  };
  for (const Case& c : cases) {
    IntervalRig rig;
    int count = 0;
    ScriptValue fn = rig.env.native([&](NativeCallRecord&) { ++count; });
    ScriptValue id = rig.setInterval({fn, ScriptValue::number(c.period)});
    ASSERT_TRUE(id.isNumber());
    rig.runFrames(c.frames, c.callCost);
    EXPECT_EQ(count, c.fired) << c.period << " " << c.callCost;
  }
}

TEST(IntervalTest, FunctionAndMethodFormsPassTheirArguments) {
  IntervalRig rig;
  ScriptEnv& env = rig.env;
  std::vector<std::string> calls;
  ScriptValue fn = env.native([&](NativeCallRecord& c) {
    std::string line = "fn";
    for (const ScriptValue& a : c.args) line += " " + env.text(a);
    calls.push_back(line);
  });
  ScriptValue target = env.obj();
  env.put(target, "name", env.str("T"));
  env.put(target, "tick", env.native([&](NativeCallRecord& c) {
    std::string line = env.text(env.get(c.thisValue, "name")) + ".tick";
    for (const ScriptValue& a : c.args) line += " " + env.text(a);
    calls.push_back(line);
  }));
  EXPECT_EQ(rig.setInterval({fn, env.num(50), env.str("a"), env.num(2)}).asNumber(), 1);
  EXPECT_EQ(rig.setInterval({target, env.str("tick"), env.num(50), env.str("b")}).asNumber(), 2);
  // Calls that make no timer: too few arguments, an undefined period or
  // method name, a target that is not an object.
  EXPECT_TRUE(rig.setInterval({fn}).isUndefined());
  EXPECT_TRUE(rig.setInterval({fn, ScriptValue()}).isUndefined());
  EXPECT_TRUE(rig.setInterval({target, env.str("tick")}).isUndefined());
  EXPECT_TRUE(rig.setInterval({target, env.str("tick"), ScriptValue()}).isUndefined());
  EXPECT_TRUE(rig.setInterval({env.num(3), env.num(50)}).isUndefined());
  EXPECT_EQ(rig.setInterval({fn, env.num(1e9)}).asNumber(), 3);  // ids are never reused
  rig.runFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"fn a 2", "T.tick b", "fn a 2", "T.tick b"}));
  // A method replaced meanwhile is looked up again at each call.
  env.put(target, "name", env.str("U"));
  rig.clearInterval(env.num(1));
  rig.runFrames(1);
  EXPECT_EQ(calls.back(), "U.tick b");
  EXPECT_EQ(calls.size(), 5u);
  EXPECT_EQ(rig.timers.size(), 2u);
}

TEST(IntervalTest, ClearInsideTheCallbackStopsIt) {
  IntervalRig rig;
  int count = 0;
  ScriptValue id;
  ScriptValue fn = rig.env.native([&](NativeCallRecord&) {
    if (++count == 3) rig.clearInterval(id);
  });
  id = rig.setInterval({fn, rig.env.num(0)});
  rig.runFrames(10);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rig.timers.size(), 0u);
  rig.clearInterval(id);  // clearing twice is harmless
  rig.clearInterval(ScriptValue());
}

TEST(IntervalTest, ATimerOnARemovedClipEnds) {
  IntervalRig rig;
  auto clip = std::make_unique<test::FakeClip>(rig.env.rt, "_level0.a");
  int count = 0;
  clip->scriptObject()->put(rig.env.rt, Atom::intern("step").get(),
                            rig.env.native([&](NativeCallRecord&) { ++count; }));
  // The clip's object stands for the clip.
  rig.setInterval({ScriptValue::object(clip->scriptObject()), rig.env.str("step"), rig.env.num(0)});
  rig.runFrames(2);
  clip.reset();
  rig.runFrames(2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rig.timers.size(), 0u);
}

TEST(IntervalTest, HeldArgumentsSurviveACollection) {
  IntervalRig rig;
  ScriptEnv& env = rig.env;
  std::string seen;
  ScriptValue fn = env.native([&](NativeCallRecord& c) { seen = env.text(env.get(c.args[0], "v")); });
  {
    ScriptValue payload = env.obj();
    env.put(payload, "v", env.str("kept"));
    rig.setInterval({fn, env.num(0), payload});
  }
  env.rt.heap().collect(0, nullptr);
  rig.runFrames(1);
  EXPECT_EQ(seen, "kept");
}

}  // namespace
}  // namespace lumora
