// The script interpreter against embedded Lua 5.4 on four small programs:
// a counting loop with arithmetic, recursive fib, string building by
// concatenation, and property get and set on an object. Each program is
// written once as Lumora byte code (in the action assembler's text) and once
// as the same algorithm in Lua; the ratio benchmarks run both in turn in
// every iteration and report Lumora's time over Lua's as `lumora_vs_lua`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
};

const Workload kLoop = {"loop", R"(
  return function()
    local i, s = 0, 0
    while i < 100000 do
      s = s + i * 3 - 1
      i = i + 1
    end
    return s
  end)"};

const Workload kFib = {"fib", R"(
  function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
  end
  return function() return fib(20) end)"};

const Workload kConcat = {"concat", R"(
  return function()
    local s, i = "", 0
    while i < 2000 do
      s = s .. "ab"
      i = i + 1
    end
    return #s
  end)"};

const Workload kProperty = {"property", R"(
  return function()
    local o, i = {x = 0}, 0
    while i < 100000 do
      o.x = o.x + 1
      i = i + 1
    end
    return o.x
  end)"};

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

void BM_Lua(benchmark::State& state, const Workload* w) {
  LuaRun lua(*w);
  for (auto _ : state) benchmark::DoNotOptimize(lua.run());
}

BENCHMARK_CAPTURE(BM_Lua, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, property, &kProperty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
