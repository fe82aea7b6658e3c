#pragma once
// The state the value and object layers share with the interpreter: the
// version rules of the running code, the abort flag, the _global in force,
// the object heap, the native classes, and the services that belong to
// other parts of the engine (running byte code, resolving clip paths),
// reached through small interfaces so that each part can be built and
// tested on its own. What the application embedding the engine offers its
// own natives hangs on one typed slot, the embedder, which the engine only
// carries.
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "script/vm/code_version.h"
#include "script/vm/garbage_collector.h"
#include "script/vm/native_class_table.h"
#include "script/vm/random_generator.h"
#include "script/vm/script_limit.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class ScopeChain;
class ScriptHost;
struct PropertyRecord;
// Defined by the application that embeds the engine (the player's in
// bindings/script_embedder.h); the engine never looks into it.
class ScriptEmbedder;

// Strings from this many units up take long enough to copy that making one
// checks the time limit (BytecodeRunner::heavyProgress).
constexpr size_t kLongString = size_t(1) << 16;

struct ScriptLimits {
  int prototypeSteps = 256;   // longer chains stop all scripts
  int accessorNesting = 64;   // version-7 getter, setter and watcher recursion
  int enumerationObjects = 257;
  // A script that keeps doubling a string would exhaust memory long before
  // the time check comes round; a longer result stops all scripts instead.
  size_t maxStringUnits = size_t(64) << 20;
  // Natives that call natives without byte code in between (an object
  // whose toString is a String method reading the object as text) are
  // never seen by the interpreter's nesting count; deeper chains stop all
  // scripts before the native stack runs out.
  int nativeNesting = 256;
};

// One call of a function that the interpreter has to run: byte code, with
// `this`, the arguments (argument 0 first) and the target clip.
struct FunctionCall {
  ScriptObject* function = nullptr;
  ScriptValue thisValue;
  std::span<const ScriptValue> args;
  MovieClip* target = nullptr;
  bool construct = false;
};

// How byte-code functions run. The interpreter implements it with a nested
// run; returns false when nothing was run (the result stays undefined).
class BytecodeRunner {
 public:
  virtual ~BytecodeRunner();
  virtual bool runFunction(ScriptRuntime& rt, const FunctionCall& call, ScriptValue& result) = 0;
  // A native function is about to run: script it calls runs nested.
  virtual void beforeNativeCall() {}
  // A native working through a long loop reports now and then, so the
  // script time limit also stops natives that never run byte code.
  virtual void nativeProgress() {}
  // A step that alone took long (a copy of a long string): the time limit
  // is checked now rather than after thousands of such steps.
  virtual void heavyProgress() {}
  // Whether the code running now runs as a constructor (new F()).
  virtual bool constructing() { return false; }
};

// Stand-in until the interpreter exists: byte-code functions do not run and
// give undefined, as a call of something that is not a function would.
class BytecodeRunnerStandIn final : public BytecodeRunner {
 public:
  bool runFunction(ScriptRuntime&, const FunctionCall&, ScriptValue&) override { return false; }
};

// Target paths in slash and dot syntax, resolved relative to a scope object.
class PathResolver {
 public:
  virtual ~PathResolver();
  // The clip named by a path such as "/menu/button" (names with "/" and
  // neither "." nor ":"), or null.
  virtual MovieClip* resolveClipPath(ScriptRuntime& rt, ScriptObject* scope, std::string_view path) = 0;
  // The object a path prefix ("a.b" of "a.b.c", "/a" of "/a:c") names
  // relative to a scope object, or null.
  virtual ScriptObject* resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) = 0;
  // A clip found again by its dot path (for scope entries that name clips).
  virtual MovieClip* findClip(ScriptRuntime& rt, std::string_view dotPath) = 0;
};

// Stand-in until clip paths exist: no clip path resolves, a dotted prefix
// is walked as properties from the scope object ("a.b" of "a.b.c"), and
// scope entries use the clip they were made for.
class PathResolverStandIn final : public PathResolver {
 public:
  MovieClip* resolveClipPath(ScriptRuntime&, ScriptObject*, std::string_view) override { return nullptr; }
  ScriptObject* resolvePrefix(ScriptRuntime& rt, ScriptObject* scope, std::string_view prefix) override;
  MovieClip* findClip(ScriptRuntime&, std::string_view) override { return nullptr; }
};

class ScriptRuntime {
 public:
  ScriptRuntime();
  ~ScriptRuntime();
  ScriptRuntime(const ScriptRuntime&) = delete;
  ScriptRuntime& operator=(const ScriptRuntime&) = delete;

  const CodeVersion& code() const { return code_; }
  int version() const { return code_.version; }
  void setCode(CodeVersion code) { code_ = code; }

  bool aborted() const { return abort_; }
  void setAbort() { abort_ = true; }
  void clearAbort() { abort_ = false; }
  // All scripts stop because `limit` was reached, and the host hears of it.
  void stopAt(ScriptLimit limit);
  // The host hears that `limit` was reached; the scripts go on.
  void noteLimit(ScriptLimit limit);

  ObjectHeap& heap() { return heap_; }
  // The script heap ceiling (ObjectHeap::setCeiling); reaching it stops all
  // scripts.
  void setHeapCeiling(size_t bytes);
  const ScriptLimits& limits() const { return limits_; }
  ScriptLimits& limits() { return limits_; }

  // The _global of the running code's security domain. The runtime holds it.
  ScriptObject* global() const { return global_; }
  void setGlobal(ScriptObject* global);

  BytecodeRunner& runner() { return *runner_; }
  void setRunner(BytecodeRunner* runner) { runner_ = runner ? runner : &standInRunner_; }
  PathResolver& paths() { return *paths_; }
  void setPaths(PathResolver* paths) { paths_ = paths ? paths : &standInPaths_; }

  // The native classes ASnative, ASconstructor and ASSetNative make
  // functions of. A new runtime holds the engine's own (engineClasses());
  // the library and the embedder register theirs.
  NativeClassTable& nativeClasses() { return nativeClasses_; }
  const NativeClassTable& nativeClasses() const { return nativeClasses_; }

  // The application around the engine, for its own natives; null until it
  // sets one.
  ScriptEmbedder* embedder() const { return embedder_; }
  void setEmbedder(ScriptEmbedder* embedder) { embedder_ = embedder; }

  // The player around the scripts; natives reach it here. The interpreter
  // sets it; without one a host that answers nothing stands in.
  ScriptHost& host() { return *host_; }
  void setHost(ScriptHost* host);

  // Set while the built-in classes are being registered (functions defined
  // then go to the target, and the scope list keeps the timeline entry).
  bool registering = false;

  // Native calls in progress (see ScriptLimits::nativeNesting).
  int nativeDepth = 0;

  // Records of clip variables written during the run; their bound text
  // fields are refreshed at the end of the run (bit 0x0800 marks members).
  std::vector<RefPtr<PropertyRecord>>& changedVariables() { return changed_; }
  // Empties the set of changed clip variables and clears their marks, so
  // that the next change enters them again.
  void forgetChangedVariables();

  // The string of an ASCII text in the running version.
  ScriptValue text(std::string_view ascii) const;

  // The player's millisecond clock, masked to 31 bits. The player sets the
  // host's clock (the virtual one in a headless run, so that runs repeat);
  // until then a monotonic clock of the process stands in. Setting it
  // restarts the time that A_GET_TIME counts from.
  using MillisecondClock = std::function<int32_t()>;
  void setClock(MillisecondClock clock);
  int32_t clock() const;
  // Milliseconds since the clock was set (the player's creation).
  int32_t timeSinceStart() const;
  // The wall clock of Date, in milliseconds since 1970-01-01 UTC: the
  // system's, or, once a start is fixed (headless runs), that start plus
  // the time since the clock was set, so that runs repeat.
  void fixWallClockStart(double msSince1970) { wallClockStart_ = msSince1970; }
  double wallClock() const;
  // The generator of A_RANDOM and Math.random, seeded from the clock.
  RandomGenerator& random() { return random_; }

 private:
  CodeVersion code_;
  bool abort_ = false;
  ScriptLimits limits_;
  ObjectHeap heap_;
  ScriptObject* global_ = nullptr;
  BytecodeRunnerStandIn standInRunner_;
  PathResolverStandIn standInPaths_;
  BytecodeRunner* runner_ = &standInRunner_;
  PathResolver* paths_ = &standInPaths_;
  NativeClassTable nativeClasses_;
  ScriptEmbedder* embedder_ = nullptr;
  ScriptHost* host_;
  std::vector<RefPtr<PropertyRecord>> changed_;
  MillisecondClock clock_;
  int32_t startTime_ = 0;
  double wallClockStart_ = std::numeric_limits<double>::quiet_NaN();  // NaN: the system's wall clock
  RandomGenerator random_{[this] { return clock(); }};
};

}  // namespace lumora
