// The script interpreter against embedded Lua 5.4 on eight small programs:
// a counting loop with arithmetic, recursive fib, string building by
// concatenation, property get and set on an object, and four shaped like
// real movies: method calls through a two-level prototype chain, 200 clips
// moved by their onEnterFrame methods, string work with split, join,
// indexOf and substr, and an array of 10,000 numbers pushed, sorted
// numerically and summed. Each program is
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
#include "script/vm/atom.h"
#include "resources/bootstrap_movie.h"
#include "script/lib/bootstrap.h"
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

// Each workload must produce the same number in both languages; checkSameResult stops the program
// otherwise.
struct Workload {
  const char* name;
  // Lua: a chunk that returns the function to time.
  const char* lua;
  // Lumora: an action list that ends by tracing the result.
  const char* actions;
};

// Sums i * 3 - 1 for i from 0 to 99,999: 3 * 4,999,950,000 - 100,000 = 14,999,750,000, beyond
// 32-bit range. In the action code, less_typed then not gives true once i reaches 100,000, and if
// then jumps to done. The stack r1, r0, 3 becomes r1 + r0 * 3 after multiply and add_typed.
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

// fib(20) is 6765. A call pushes its arguments, then their count, then the function's name: push
// r1, int 1 and subtract make n - 1, then push int 1, "fib" calls with one argument. n lives in r1
// of the function's two registers.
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

// 2,000 appends of two characters leave a string of length 4,000, the traced result.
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

// init_object takes a name, a value and the pair count 1, giving an object with x = 0. In the
// loop, push r0, "x", r0, "x" lets get_member read o.x from the top pair, increment it, and
// set_member store it through the pair beneath. The result is 100,000.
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

// Derived.prototype.__proto__ is set to Base.prototype, making the two-level chain that step
// climbs to find get. Both bodies read the object from r1, and step reads x from r2. call_method
// takes arguments, count, object and name; pushing r2 first keeps s beneath for add_typed. Result:
// 20,000 + 199,990,000 = 200,010,000.
const Workload kMethods = {"methods", R"(
  local Base = {}
  Base.__index = Base
  function Base:get() return self.v end
  local Derived = setmetatable({}, {__index = Base})
  Derived.__index = Derived
  function Derived:step(x) return self:get() + x end
  return function()
    local o = setmetatable({v = 1}, Derived)
    local i, s = 0, 0
    while i < 20000 do
      s = s + o:step(i)
      i = i + 1
    end
    return s
  end)",
                            R"(
  push "Base"
  define_function2 "", registers 1, flags no_this|no_arguments|no_super {
  }
  set_variable
  push "Base"
  get_variable
  push "prototype"
  get_member
  push "get"
  define_function2 "", registers 2, flags this|no_arguments|no_super {
    push r1, "v"
    get_member
    return
  }
  set_member
  push "Derived"
  define_function2 "", registers 1, flags no_this|no_arguments|no_super {
  }
  set_variable
  push "Derived"
  get_variable
  push "prototype"
  get_member
  push "__proto__", "Base"
  get_variable
  push "prototype"
  get_member
  set_member
  push "Derived"
  get_variable
  push "prototype"
  get_member
  push "step"
  define_function2 "", registers 3, flags this|no_arguments|no_super, "x" r2 {
    push int 0, r1, "get"
    call_method
    push r2
    add_typed
    return
  }
  set_member
  push int 0, "Derived"
  new_object
  store_register r0   ; o
  pop
  push r0, "v", int 1
  set_member
  push int 0
  store_register r1   ; i
  pop
  push int 0
  store_register r2   ; s
  pop
loop:
  push r1, int 20000
  less_typed
  not
  if done
  push r2, r1, int 1, r0, "step"
  call_method
  add_typed
  store_register r2
  pop
  push r1
  increment
  store_register r1
  pop
  jump loop
done:
  push r2
  trace)"};

// The joined string is "alpha;beta;gamma;delta;epsilon". "delta" sits at zero-based 17, which is
// Lua's find result 18 minus 1. substr(2, 4) and sub(j, 3, 6) both give "pha;", length 4. Each
// iteration adds 21, so the result is 42,000. Arguments are pushed last first: int 4, int 2, then
// count 2 is substr(2, 4).
const Workload kStrings = {"strings", R"(
  return function()
    local n, i = 0, 0
    while i < 2000 do
      local parts = {}
      for p in string.gmatch("alpha,beta,gamma,delta,epsilon", "[^,]+") do parts[#parts + 1] = p end
      local j = table.concat(parts, ";")
      n = n + (string.find(j, "delta", 1, true) - 1) + #string.sub(j, 3, 6)
      i = i + 1
    end
    return n
  end)",
                            R"(
  push int 0
  store_register r0   ; n
  pop
  push int 0
  store_register r1   ; i
  pop
loop:
  push r1, int 2000
  less_typed
  not
  if done
  push ",", int 1, "alpha,beta,gamma,delta,epsilon", "split"
  call_method
  store_register r2   ; parts
  pop
  push ";", int 1, r2, "join"
  call_method
  store_register r3   ; j
  pop
  push r0, "delta", int 1, r3, "indexOf"
  call_method
  add_typed
  push int 4, int 2, int 2, r3, "substr"
  call_method
  push "length"
  get_member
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
  trace)"};

// x stays below 65,537, so x * 75 + 74 stays under five million and every step is exact in
// doubles. store_register leaves x on the stack, where it becomes push's single argument, and pop
// drops push's result. The sum reads a[i] with zero-based i here and a[i + 1] in Lua, weighting
// each by i % 3.
const Workload kArray = {"array", R"(
  return function()
    local a, i, x = {}, 0, 12345
    while i < 10000 do
      x = (x * 75 + 74) % 65537
      a[#a + 1] = x
      i = i + 1
    end
    table.sort(a)
    local s = 0
    i = 0
    while i < 10000 do
      s = s + a[i + 1] * (i % 3)
      i = i + 1
    end
    return s
  end)",
                          R"(
  push int 0, "Array"
  new_object
  store_register r0   ; a
  pop
  push int 0
  store_register r1   ; i
  pop
  push int 12345
  store_register r2   ; x
  pop
fill:
  push r1, int 10000
  less_typed
  not
  if sort
  push r2, int 75
  multiply
  push int 74
  add_typed
  push int 65537
  modulo
  store_register r2
  push int 1, r0, "push"
  call_method
  pop
  push r1
  increment
  store_register r1
  pop
  jump fill
sort:
  push int 16, int 1, r0, "sort"
  call_method
  pop
  push int 0
  store_register r3   ; s
  pop
  push int 0
  store_register r1
  pop
sum:
  push r1, int 10000
  less_typed
  not
  if done
  push r3, r0, r1
  get_member
  push r1, int 3
  modulo
  multiply
  add_typed
  store_register r3
  pop
  push r1
  increment
  store_register r1
  pop
  jump sum
done:
  push r3
  trace)"};

// The clips workload: 200 clips, each with an onEnterFrame method that
// moves it by reading and writing _x, _y and _rotation, run for 50 frames
// the way the player runs clip events (a queue of event lists), against a
// Lua table of 200 records with the same method.
const char* const kClipsLua = R"(
  local clips = {}
  local function onEnterFrame(c)
    c.x = c.x + 1
    c.y = c.y + c.x * 0.5
    c.rotation = c.rotation + 3
  end
  for i = 1, 200 do clips[i] = {x = i, y = 0, rotation = 0, onEnterFrame = onEnterFrame} end
  return function()
    for frame = 1, 50 do
      for i = 1, 200 do
        local c = clips[i]
        c.onEnterFrame(c)
      end
    end
    local s = 0
    for i = 1, 200 do
      local c = clips[i]
      s = s + c.x + c.y + c.rotation
      c.x, c.y, c.rotation = i, 0, 0
    end
    return s
  end)";

// Run once before the frames: gives every clip the shared method.
const char* const kClipsSetup = R"(
  push "onEnterFrame"
  define_function2 "", registers 2, flags this|no_arguments|no_super {
    push r1, "_x", r1, "_x"
    get_member
    increment
    set_member
    push r1, "_y", r1, "_y"
    get_member
    push r1, "_x"
    get_member
    push float 0.5
    multiply
    add_typed
    set_member
    push r1, "_rotation", r1, "_rotation"
    get_member
    push int 3
    add_typed
    set_member
  }
  set_variable)";

// One Lua state holding the workload's function in the registry.
class LuaRun {
 public:
  // The chunk runs once, and luaL_ref pops the function it returned into the registry. On a load
  // or run error, the message on top of the stack is printed and the program exits.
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

  // Fetching the function each time and popping its result leaves the stack as it was, so repeated
  // runs do not grow it.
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
  // The clip's script object comes from the runtime's heap and is tied back to the clip; the
  // destructor undoes these links in reverse order.
  explicit RootClip(lumora::ScriptRuntime& rt) : object_(rt.heap().create(rt.global())) {
    object_->setOwnerClip(this);
  }
  ~RootClip() override {
    detachHandle();
    object_->releaseOwnerClip();
  }
  std::string dotPath() const override { return "_level0"; }
  lumora::ScriptObject* scriptObject() override { return object_; }
  // Version 7 matches the version the workloads are assembled and run with.
  int movieVersion() const override { return 7; }

 private:
  lumora::ScriptObject* object_;
};

// Only the latest trace text is kept, so a workload's result is whatever its last trace printed.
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
  // interp_ is declared after rt_ and host_, so both exist when it is built. Library classes, the
  // environment and the host's root clip are all set up before the workload is assembled; an
  // assembly error prints its line and exits.
  explicit LumoraRun(const Workload& w) : interp_(rt_, &host_) {
    lumora::registerLibraryClasses(rt_);
    lumora::buildEnvironment(rt_, interp_, lumora::bootstrapMovieStream());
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
    // strtod turns the traced text back into a number: "6765" gives 6765.0, and text that is not a
    // number gives 0.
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

// A clip as the engine sees one, whose _x, _y and _rotation are plain
// numbers: the benchmark measures the interpreter's way to them, not the
// display list behind them.
class BenchClip final : public lumora::MovieClip {
 public:
  // fieldOf compares Atom pointers against these, so a name lookup costs at most three pointer
  // comparisons.
  struct Names {
    lumora::AtomRef x = lumora::Atom::intern("_x");
    lumora::AtomRef y = lumora::Atom::intern("_y");
    lumora::AtomRef rotation = lumora::Atom::intern("_rotation");
  };
  BenchClip(lumora::ScriptRuntime& rt, const Names& names, int index)
      : names_(names), index_(index), object_(rt.heap().create(rt.global())) {
    object_->setOwnerClip(this);
    reset();
  }
  ~BenchClip() override {
    detachHandle();
    object_->releaseOwnerClip();
  }
  std::string dotPath() const override { return "_level0.clip" + std::to_string(index_); }
  lumora::ScriptObject* scriptObject() override { return object_; }
  int movieVersion() const override { return 7; }
  // Returns false for any other name, leaving out untouched.
  bool getSpecialName(lumora::Atom* name, const lumora::CodeVersion&, lumora::ScriptValue& out) override {
    double* field = fieldOf(name);
    if (field) out = lumora::ScriptValue::number(*field);
    return field != nullptr;
  }
  bool setSpecialName(lumora::Atom* name, const lumora::ScriptValue& value, const lumora::CodeVersion&) override {
    double* field = fieldOf(name);
    // A value that is not a number stores 0.
    if (field) *field = value.isNumber() ? value.asNumber() : 0;
    return field != nullptr;
  }
  double sum() const { return x_ + y_ + rotation_; }
  // Clip i starts at _x = i, like the Lua record with x = i.
  void reset() { x_ = index_, y_ = 0, rotation_ = 0; }

 private:
  double* fieldOf(lumora::Atom* name) {
    if (name == names_.x.get()) return &x_;
    if (name == names_.y.get()) return &y_;
    if (name == names_.rotation.get()) return &rotation_;
    return nullptr;
  }
  // Refers to the owning ClipsRun's names_, which is declared before clips_ and so outlives every
  // clip.
  const Names& names_;
  int index_;
  lumora::ScriptObject* object_;
  double x_ = 0, y_ = 0, rotation_ = 0;
};

// One frame's clip events, in the order the player queues them.
class EnterFrameQueue final : public lumora::ListSource {
 public:
  explicit EnterFrameQueue(const std::vector<std::unique_ptr<BenchClip>>& clips) : clips_(clips) {}
  void restart() { next_ = 0; }
  // Hands out one list per clip in vector order, owned by that clip and naming onEnterFrame, then
  // returns false once all 200 are out. restart must come before each frame's run, or the queue is
  // already exhausted.
  bool take(lumora::QueuedList& list) override {
    if (next_ >= clips_.size()) return false;
    list = lumora::QueuedList{};
    list.owner = clips_[next_++].get();
    list.eventMethod = "onEnterFrame";
    return true;
  }

 private:
  const std::vector<std::unique_ptr<BenchClip>>& clips_;
  size_t next_ = 0;
};

class ClipsRun {
 public:
  static constexpr int kClips = 200;
  static constexpr int kFrames = 50;

  // Declaration order matters: interp_ follows rt_ and host_, and queue_ follows clips_, so each
  // receives members already constructed. The queue keeps a reference to clips_, still empty here
  // and filled below.
  ClipsRun() : interp_(rt_, &host_), queue_(clips_) {
    lumora::registerLibraryClasses(rt_);
    lumora::buildEnvironment(rt_, interp_, lumora::bootstrapMovieStream());
    root_ = std::make_unique<RootClip>(rt_);
    host_.root = root_.get();
    std::vector<uint8_t> setup;
    lumora::kit::AsmError error;
    if (!lumora::kit::assembleActions(kClipsSetup, "clips", 1, 7, setup, error)) {
      std::fprintf(stderr, "script_interp: clips setup, line %d: %s\n", error.line, error.reason.c_str());
      std::exit(1);
    }
    // Indices 1 to 200 match the Lua loop, and the setup list runs once per clip with that clip
    // passed to runList.
    for (int i = 1; i <= kClips; ++i) {
      clips_.push_back(std::make_unique<BenchClip>(rt_, names_, i));
      interp_.runList(setup, clips_.back().get(), 7);
    }
  }

  // 50 frames of 200 calls make 10,000 method runs. Clip i ends with x = i + 50, rotation 150 and
  // y = 25i + 637.5, so the sum is 26 * 20,100 + 200 * 837.5 = 690,100. Resetting afterwards means
  // every run starts from the same state and returns the same sum.
  double run() {
    for (int frame = 0; frame < kFrames; ++frame) {
      queue_.restart();
      interp_.run(queue_);
    }
    double sum = 0;
    for (auto& clip : clips_) {
      sum += clip->sum();
      clip->reset();
    }
    return sum;
  }

 private:
  lumora::ScriptRuntime rt_;
  LastTrace host_;
  lumora::ActionInterpreter interp_;
  BenchClip::Names names_;
  std::unique_ptr<RootClip> root_;
  std::vector<std::unique_ptr<BenchClip>> clips_;
  EnterFrameQueue queue_;
};

// Both programs must compute the same result, or the timing means nothing.
template <class Run>
void checkSameResult(const char* name, Run& lumora, LuaRun& lua) {
  // Results are compared exactly, with no tolerance; every result here is a whole number that a
  // double holds exactly.
  const double mine = lumora.run(), theirs = lua.run();
  if (mine != theirs) {
    std::fprintf(stderr, "script_interp: workload %s gives %.17g, Lua %.17g\n", name, mine, theirs);
    std::exit(1);
  }
}

// Both in turn in every iteration, so that they share the machine's state.
template <class Run>
void timeRatio(benchmark::State& state, const char* name, Run& lumora, LuaRun& lua) {
  // The check's runs come before the loop and are not timed.
  checkSameResult(name, lumora, lua);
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
  // Below 1 means Lumora was faster: 0.5 seconds against 2 gives 0.25.
  state.counters["lumora_vs_lua"] = lumoraSeconds / luaSeconds;
}

// The Lua state and chunk are set up before the loop, so only calls to the returned function are
// timed.
void BM_Lua(benchmark::State& state, const Workload* w) {
  LuaRun lua(*w);
  for (auto _ : state) benchmark::DoNotOptimize(lua.run());
}

// Runtime setup and assembly stay outside the timed loop; each iteration runs the assembled list
// once.
void BM_Lumora(benchmark::State& state, const Workload* w) {
  LumoraRun lumora(*w);
  for (auto _ : state) benchmark::DoNotOptimize(lumora.run());
}

void BM_Ratio(benchmark::State& state, const Workload* w) {
  LumoraRun lumora(*w);
  LuaRun lua(*w);
  timeRatio(state, w->name, lumora, lua);
}

// Only LuaRun reads this workload; the Lumora side of clips is ClipsRun, so actions is never
// assembled.
const Workload kClipsLuaOnly = {"clips", kClipsLua, nullptr};

void BM_LumoraClips(benchmark::State& state) {
  ClipsRun lumora;
  for (auto _ : state) benchmark::DoNotOptimize(lumora.run());
}

void BM_RatioClips(benchmark::State& state) {
  ClipsRun lumora;
  LuaRun lua(kClipsLuaOnly);
  timeRatio(state, "clips", lumora, lua);
}

BENCHMARK_CAPTURE(BM_Lumora, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, property, &kProperty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, methods, &kMethods)->Unit(benchmark::kMillisecond);
// The explicit name lists the clips run under BM_Lumora/ beside the captured workloads, as
// BM_Ratio/clips does below.
BENCHMARK(BM_LumoraClips)->Name("BM_Lumora/clips")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, strings, &kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lumora, array, &kArray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, property, &kProperty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, methods, &kMethods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioClips)->Name("BM_Ratio/clips")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, strings, &kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, array, &kArray)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Lua, loop, &kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, fib, &kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, concat, &kConcat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, property, &kProperty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, methods, &kMethods)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, clips, &kClipsLuaOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, strings, &kStrings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, array, &kArray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
