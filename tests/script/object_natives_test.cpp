/*
 * Drives the Object class natives directly. Each call wraps objectNatives in a new native function
 * with kObjectNativeClass and a method number, then runs it through callFunction with a chosen
 * this and chosen arguments. By what they do here, the numbers act as watch 0, unwatch 1,
 * addProperty 2, valueOf 3, toString 4, hasOwnProperty 5, isPrototypeOf 6, isPropertyEnumerable 7,
 * call 10, apply 11 and a listener broadcast 12. Arrays are plain objects with indexed properties
 * and a length, which is the shape apply and the broadcast read.
 */
#include "script/lib/object_natives.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

ScriptValue objectNative(ScriptEnv& env, int method) {
  return ScriptValue::object(makeNativeFunction(env.rt, objectNatives, kObjectNativeClass, method));
}

// The result stays undefined if the native sets none, and the return value of callFunction itself
// is not checked.
ScriptValue call(ScriptEnv& env, int method, const ScriptValue& self, std::vector<ScriptValue> args) {
  ScriptValue result;
  callFunction(env.rt, objectNative(env, method), self, args, result);
  return result;
}

// A property-based array of the given values.
ScriptValue array(ScriptEnv& env, std::vector<ScriptValue> values) {
  // Writes the properties "0" through "n-1" and then length, so an empty list gives an object with
  // only length 0.
  ScriptValue a = env.obj();
  for (size_t i = 0; i < values.size(); ++i) env.put(a, std::to_string(i), values[i]);
  env.put(a, "length", ScriptValue::number(static_cast<double>(values.size())));
  return a;
}

TEST(ObjectNativesTest, PropertyQueries) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "x", ScriptValue::number(1));
  EXPECT_TRUE(call(env, 5, o, {env.str("x")}).asBoolean());
  EXPECT_FALSE(call(env, 5, o, {env.str("y")}).asBoolean());
  EXPECT_TRUE(call(env, 7, o, {env.str("x")}).asBoolean());
  // __proto__ exists on the object but is not enumerable, so method 7 answers false for it.
  EXPECT_FALSE(call(env, 7, o, {env.str("__proto__")}).asBoolean());
  ScriptValue child = env.inheriting(o);
  EXPECT_TRUE(call(env, 6, o, {child}).asBoolean());
  EXPECT_FALSE(call(env, 6, child, {o}).asBoolean());
  EXPECT_EQ(call(env, 3, o, {}).asObject(), o.asObject());
  EXPECT_EQ(env.text(call(env, 4, o, {})), "[object Object]");
  // Called on a function object, toString gives "[type Function]" rather than "[object Object]".
  EXPECT_EQ(env.text(call(env, 4, objectNative(env, 4), {})), "[type Function]");
}

TEST(ObjectNativesTest, WatchAndAddPropertyThroughNatives) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  // Watch refuses an empty name and a callback that is not a function, returning false in both
  // cases.
  EXPECT_FALSE(call(env, 0, o, {env.str(""), env.returning(ScriptValue())}).asBoolean());
  EXPECT_FALSE(call(env, 0, o, {env.str("x"), ScriptValue::number(1)}).asBoolean());
  EXPECT_TRUE(call(env, 0, o, {env.str("x"), env.returning(ScriptValue::number(99))}).asBoolean());
  env.put(o, "x", ScriptValue::number(1));
  // The watcher's return value, 99, is stored in place of the 1 that was put.
  EXPECT_EQ(env.get(o, "x").asNumber(), 99);
  EXPECT_TRUE(call(env, 1, o, {env.str("x")}).asBoolean());
  // addProperty accepts null as the setter, giving a getter-only property that reads 5.
  EXPECT_TRUE(call(env, 2, o, {env.str("p"), env.returning(ScriptValue::number(5)), ScriptValue::null()}).asBoolean());
  EXPECT_EQ(env.get(o, "p").asNumber(), 5);
}

TEST(ObjectNativesTest, CallAndApplyChooseThis) {
  ScriptEnv env(7);
  ScriptValue echoThis = env.native([](NativeCallRecord& c) {
    c.result = ScriptValue::string(ScriptString::make(
        std::string(typeName(c.thisValue)) + ":" + std::to_string(c.args.size()), 7));
  });
  ScriptValue viaCall = objectNative(env, 10);
  ScriptValue viaApply = objectNative(env, 11);
  ScriptValue result;
  // Call takes its first argument as this and passes on the rest: a null this still arrives as an
  // object, and one argument is left.
  callFunction(env.rt, viaCall, echoThis, std::vector<ScriptValue>{ScriptValue::null(), ScriptValue::number(1)},
               result);
  EXPECT_EQ(env.text(result), "object:1");
  ScriptValue seenThis;
  ScriptValue captureThis = env.native([&](NativeCallRecord& c) { seenThis = c.thisValue; });
  callFunction(env.rt, viaCall, captureThis, {}, result);
  EXPECT_EQ(seenThis.asObject(), env.rt.global());  // missing thisArg: _global
  callFunction(env.rt, viaCall, captureThis, std::vector<ScriptValue>{env.str("s")}, result);
  // A string this reaches the function wrapped in a string object.
  EXPECT_EQ(seenThis.asObject()->kind(), kStringObject);  // wrapped
  ScriptValue list = array(env, {ScriptValue::number(1), ScriptValue::number(2), ScriptValue::number(3)});
  // Apply spreads the three-element list into three arguments.
  callFunction(env.rt, viaApply, echoThis, std::vector<ScriptValue>{env.obj(), list}, result);
  EXPECT_EQ(env.text(result), "object:3");
}

TEST(ObjectNativesTest, BroadcastWalksTheLiveArrayBeforeVersion7) {
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    ScriptValue source = env.obj();
    std::vector<std::string> calls;
    ScriptValue listeners = array(env, {});
    ScriptValue late = env.obj();
    env.put(late, "onPing", env.native([&](NativeCallRecord&) { calls.push_back("late"); }));
    ScriptValue first = env.obj();
    // The first listener adds another one while the broadcast runs.
    env.put(first, "onPing", env.native([&](NativeCallRecord& c) {
      calls.push_back("first:" + toText(c.rt, c.args[0]));
      env.put(listeners, "1", late);
      env.put(listeners, "length", ScriptValue::number(2));
    }));
    env.put(listeners, "0", first);
    env.put(listeners, "length", ScriptValue::number(1));
    env.put(source, "_listeners", listeners);
    ScriptValue result = call(env, 12, source, {env.str("onPing"), env.str("arg")});
    EXPECT_TRUE(result.asBoolean());
    // Version 6 reads the grown length and so calls the listener that was added during the
    // broadcast; version 7 calls only the listener that was present when it began.
    if (version < 7) {
      EXPECT_EQ(calls, (std::vector<std::string>{"first:arg", "late"}));
    } else {
      EXPECT_EQ(calls, (std::vector<std::string>{"first:arg"}));
    }
    // Without a _listeners property the broadcast returns undefined rather than false.
    EXPECT_TRUE(call(env, 12, env.obj(), {env.str("onPing")}).isUndefined());  // no listener array
  }
}

}  // namespace
}  // namespace lumora
