// The script interpreter against embedded Lua 5.4 on four small programs:
// a counting loop with arithmetic, recursive fib, string building by
// concatenation, and property get and set on an object. Each program is
// written once as Lumora byte code (in the action assembler's text, version
// 7, locals in registers as a compiler keeps them) and once as the same
// algorithm in Lua with locals. The ratio benchmarks run both in turn in
// every iteration and report Lumora's time over Lua's as `lumora_vs_lua`.
// Before timing, each program's traced result is checked against Lua's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "script/vm/action_interpreter.h"
#include "script/lib/global_object.h"
#include "script/lib/library_classes.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"
#include "tools/action_assembler.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

struct Workload {
  const char* name;
  // Lua: a chunk that returns the function to time.
  const char* lua;
  // Lumora: an action list that ends by tracing the result.
  const char* actions;
};

const Workload kLoop = {"loop", R"(
  return function()
    local i, s = 0, 0
    while i < 100000 do
      s = s + i * 3 - 1
      i = i + 1
    end
    return s
  end)",
                         R"(
  push int 0
  store_register r0   ; i
  pop
  push int 0
  store_register r1   ; s
  pop
loop:
  push r0, int 100000
  less_typed
  not
  if done
  push r1, r0, int 3
  multiply
  add_typed
  push int 1
  subtract
  store_register r1
  pop
  push r0
  increment
  store_register r0
  pop
  jump loop
done:
  push r1
  trace)"};

const Workload kFib = {"fib", R"(
  function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
  end
  return function() return fib(20) end)",
                        R"(
  define_function2 "fib", registers 2, flags no_this|no_arguments|no_super, "n" r1 {
    push r1, int 2
    less_typed
    not
    if recurse
    push r1
    return
  recurse:
    push r1, int 1
    subtract
    push int 1, "fib"
    call_function
    push r1, int 2
    subtract
    push int 1, "fib"
    call_function
    add_typed
    return
  }
  push int 20, int 1, "fib"
  call_function
  trace)"};

const Workload kConcat = {"concat", R"(
  return function()
    local s, i = "", 0
    while i < 2000 do
      s = s .. "ab"
      i = i + 1
    end
    return #s
  end)",
                           R"(
  push ""
  store_register r0   ; s
  pop
  push int 0
  store_register r1   ; i
  pop
loop:
  push r1, int 2000
  less_typed
  not
  if done
  push r0, "ab"
  add_typed
  store_register r0
  pop
  push r1
  increment
  store_register r1
  pop
  jump loop
done:
  push r0
  string_length
  trace)"};

const Workload kProperty = {"property", R"(
  return function()
    local o, i = {x = 0}, 0
    while i < 100000 do
      o.x = o.x + 1
      i = i + 1
    end
    return o.x
  end)",
                             R"(
  push "x", int 0, int 1
  init_object
  store_register r0   ; o
  pop
  push int 0
  store_register r1   ; i
  pop
loop:
  push r1, int 100000
  less_typed
  not
  if done
  push r0, "x", r0, "x"
  get_member
  increment
  set_member
  push r1
  increment
  store_register r1
  pop
  jump loop
done:
  push r0, "x"
  get_member
  trace)"};

// One Lua state holding the workload's function in the registry.
class LuaRun {
 public:
  explicit LuaRun(const Workload& w) : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    if (luaL_loadstring(L_, w.lua) != LUA_OK || lua_pcall(L_, 0, 1, 0) != LUA_OK) {
      std::fprintf(stderr, "script_interp: Lua workload %s: %s\n", w.name, lua_tostring(L_, -1));
      std::exit(1);
    }
    ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  }
  ~LuaRun() { lua_close(L_); }
  LuaRun(const LuaRun&) = delete;
  LuaRun& operator=(const LuaRun&) = delete;

  double run() {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_);
    lua_call(L_, 0, 1);
    double result = lua_tonumber(L_, -1);
    lua_pop(L_, 1);
    return result;
  }

 private:
  lua_State* L_;
  int ref_ = LUA_NOREF;
};

// The root clip that timeline code runs in (functions defined by name are
// stored on it).
class RootClip final : public lumora::MovieClip {
 public:
  explicit RootClip(lumora::ScriptRuntime& rt) : object_(rt.heap().create(rt.global())) {
    object_->setOwnerClip(this);
  }
  ~RootClip() override {
    detachHandle();
    object_->releaseOwnerClip();
  }
  std::string dotPath() const override { return "_level0"; }
  lumora::ScriptObject* scriptObject() override { return object_; }
  int movieVersion() const override { return 7; }

 private:
  lumora::ScriptObject* object_;
};

class LastTrace final : public lumora::ScriptHost {
 public:
  void trace(std::string_view text) override { last.assign(text); }
  lumora::MovieClip* rootClip() override { return root; }
  std::string last;
  lumora::MovieClip* root = nullptr;
};

// One runtime and interpreter with the workload's list assembled once.
class LumoraRun {
 public:
  explicit LumoraRun(const Workload& w) : interp_(rt_, &host_) {
    lumora::registerLibraryClasses(rt_);
    lumora::makeGlobalObject(rt_);
    root_ = std::make_unique<RootClip>(rt_);
    host_.root = root_.get();
    lumora::kit::AsmError error;
    if (!lumora::kit::assembleActions(w.actions, w.name, 1, kVersion, code_, error)) {
      std::fprintf(stderr, "script_interp: workload %s, line %d: %s\n", w.name, error.line, error.reason.c_str());
      std::exit(1);
    }
  }

  double run() {
    interp_.runList(code_, nullptr, kVersion);
    return std::strtod(host_.last.c_str(), nullptr);
  }

 private:
  static constexpr int kVersion = 7;
  lumora::ScriptRuntime rt_;
  LastTrace host_;
  lumora::ActionInterpreter interp_;
  std::unique_ptr<RootClip> root_;
  std::vector<uint8_t> code_;
};

// Both programs must compute the same result, or the timing means nothing.
void checkSameResult(const Workload& w, LumoraRun& lumora, LuaRun& lua) {
  const double mine = lumora.run(), theirs = lua.run();
  if (mine != theirs) {
    std::fprintf(stderr, "script_interp: workload %s gives %.17g, Lua %.17g\n", w.name, mine, theirs);
    std::exit(1);
  }
}

void BM_Lua(benchmark::State& state, const Workload* w) {
  LuaRun lua(*w);
  for (auto _ : state) benchmark::DoNotOptimize(lua.run());
}

void BM_Lumora(benchmark::State& state, const Workload* w) {
  LumoraRun lumora(*w);
  for (auto _ : state) benchmark::DoNotOptimize(lumora.run());
}

// Both in turn in every iteration, so that they share the machine's state.
void BM_Ratio(benchmark::State& state, const Workload* w) {
  LumoraRun lumora(*w);
  LuaRun lua(*w);
  checkSameResult(*w, lumora, lua);
  using Clock = std::chrono::steady_clock;
  double lumoraSeconds = 0, luaSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(lumora.run());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(lua.run());
    auto t2 = Clock::now();
    lumoraSeconds += std::chrono::duration<double>(t1 - t0).count();
    luaSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["lumora_vs_lua"] = lumoraSeconds / luaSeconds;
}

BENCHMARK_CAPTURE(BM_Lumora, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, property, &kProperty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, property, &kProperty)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Lua, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, property, &kProperty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
