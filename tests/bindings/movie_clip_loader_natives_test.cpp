/*
 * Calls MovieClipLoader natives by method number on plain objects: 0 is the constructor, 100
 * loads, 101 is getProgress and 102 unloads. RecordingLoads stands in for the embedder's clip load
 * service, so a test can see which request reached it and choose the result by target name. The
 * constructor must run on an object first; calls on an object it has not set up return undefined
 * without reaching the service.
 */
#include "bindings/loading/movie_clip_loader_natives.h"

#include <gtest/gtest.h>

#include "bindings/loading/clip_load_service.h"
#include "tests/script/script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

// Makes a new native function on each call and passes no clip argument.
ScriptValue call(ScriptEnv& env, int method, const ScriptValue& self, std::vector<ScriptValue> args) {
  ScriptValue f = ScriptValue::object(makeNativeFunction(env.rt, movieClipLoaderNatives, kMovieClipLoaderNativeClass, method));
  ScriptValue result;
  callFunction(env.rt, f, self, args, result);
  return result;
}

// Remembers what was queued; every target but "nowhere" names something.
struct RecordingLoads : ClipLoadService {
  std::string last;
  // Records URL and target. Refusing "nowhere" lets a test check that the native passes the
  // service's refusal back as false.
  bool loadClip(ScriptRuntime&, MovieClip*, const std::string& url, const std::string& target, ScriptObject*) override {
    last = "load " + url + " " + target;
    return target != "nowhere";
  }
  bool unloadClip(MovieClip*, const std::string& target) override {
    last = "unload " + target;
    return target != "nowhere";
  }
  // findClip never finds a clip, so getProgress here always sees a target that names none. bytesOf
  // sets both counts to -1.
  MovieClip* findClip(MovieClip*, const std::string&) override { return nullptr; }
  void bytesOf(MovieClip*, double& loaded, double& total) override { loaded = total = -1; }
};

TEST(MovieClipLoaderNativesTest, TheConstructorMakesALoaderThatListensToItself) {
  ScriptEnv env(7);
  ScriptValue loader = env.obj();
  call(env, 0, loader, {});
  ScriptValue listeners = env.get(loader, "_listeners");
  ASSERT_TRUE(listeners.isObject());
  EXPECT_EQ(env.get(listeners, "length").asNumber(), 1);
  EXPECT_EQ(env.get(listeners, "0").asObject(), loader.asObject());
  // The static reference keeps the interned name alive for the whole run.
  static AtomRef name = Atom::intern("_listeners");
  // The constructor's _listeners property is hidden from enumeration, and removing it fails.
  EXPECT_FALSE(loader.asObject()->isPropertyEnumerable(env.rt, name.get()));
  EXPECT_FALSE(loader.asObject()->remove(env.rt, name.get()));
}

TEST(MovieClipLoaderNativesTest, MethodsCheckTheirArguments) {
  ScriptEnv env(7);
  RecordingLoads loads;
  env.embedder.setClipLoads(&loads);
  ScriptValue loader = env.obj();
  call(env, 0, loader, {});
  // Not a loader: nothing happens.
  EXPECT_TRUE(call(env, 100, env.obj(), {env.str("a.qmv"), env.str("box")}).isUndefined());
  EXPECT_TRUE(loads.last.empty());
  // A single argument returns undefined, while wrong argument types return false.
  EXPECT_TRUE(call(env, 100, loader, {env.str("a.qmv")}).isUndefined());
  EXPECT_FALSE(call(env, 100, loader, {ScriptValue::number(1), env.str("box")}).asBoolean());
  EXPECT_FALSE(call(env, 100, loader, {env.str("a.qmv"), ScriptValue::boolean(true)}).asBoolean());
  // A numeric target 3 reaches the service as "_level3".
  EXPECT_TRUE(call(env, 100, loader, {env.str("a.qmv"), ScriptValue::number(3)}).asBoolean());
  EXPECT_EQ(loads.last, "load a.qmv _level3");
  EXPECT_FALSE(call(env, 100, loader, {env.str("a.qmv"), env.str("nowhere")}).asBoolean());
  EXPECT_TRUE(call(env, 102, loader, {}).isUndefined());
  EXPECT_TRUE(call(env, 102, loader, {env.str("box")}).asBoolean());
  EXPECT_EQ(loads.last, "unload box");
  EXPECT_FALSE(call(env, 102, loader, {env.obj()}).asBoolean());
  // getProgress: undefined without a usable target; an empty object when
  // the target names no clip.
  EXPECT_TRUE(call(env, 101, loader, {}).isUndefined());
  EXPECT_TRUE(call(env, 101, loader, {env.obj()}).isUndefined());
  ScriptValue progress = call(env, 101, loader, {env.str("box")});
  ASSERT_TRUE(progress.isObject());
  EXPECT_TRUE(env.get(progress, "bytesLoaded").isUndefined());
  // Reset so that the embedder holds no pointer to `loads` after it goes out of scope.
  env.embedder.setClipLoads(nullptr);
}

}  // namespace
}  // namespace lumora
