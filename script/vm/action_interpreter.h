#pragma once
// The byte-code interpreter: runs action lists against the script runtime.
//
// A run drains a source of lists (the player's queues) in priority order,
// one list at a time; every list runs in an ActionContext. Function calls
// push a context of their own and run their body at once, before the
// calling list resumes; calls made by native code (a conversion calling
// toString, a built-in calling back) are re-entrant runs nested in the
// running one. The value stack, the completion state with its pending
// exceptions, the four scratch registers and the limits belong to the
// interpreter and are shared by everything that runs inside one run.
//
// Limits: a call attempted while the context depth or the run nesting has
// reached its limit, a prototype chain that never ends, or a script that
// runs past the time limit and is stopped by the host, set the runtime's
// abort flag. Everything then unwinds: the outermost run discards every
// queued list, closes the queues and empties the stack.
#include <chrono>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "script/vm/action_context.h"
#include "script/vm/decoded_list.h"
#include "script/vm/opcodes/opcode_handlers.h"
#include "script/vm/script_host.h"
#include "script/vm/script_runtime.h"
#include "script/vm/value_stack.h"

namespace lumora {

struct InterpreterLimits {
  int recursion = 256;        // context depth at which a call stops all scripts
  int nesting = 256;          // nested runs
  int32_t timeLimitMs = 15000;
  // The deepest call the machine's stack is trusted with, whatever a movie
  // asks for: every call nests on the native stack.
  int callDepthCeiling = 2000;
};

// One list to run, as a queue hands it over.
struct QueuedList {
  std::span<const uint8_t> code;  // empty: nothing to run (an event only)
  MovieClip* owner = nullptr;     // null: the root clip of level 0
  int version = 0;                // 0: the owner's movie version
  // The clip-event method ("onEnterFrame") called on the owner before the
  // list runs; empty for none.
  std::string_view eventMethod;
};

// Where a run takes its lists from.
class ListSource {
 public:
  virtual ~ListSource();
  // The next list in priority order; false when none is left.
  virtual bool take(QueuedList& list) = 0;
  // All scripts stopped: drop every queued list and accept no more.
  virtual void discardAll() {}
};

// A source that hands over one list once.
class SingleListSource final : public ListSource {
 public:
  explicit SingleListSource(const QueuedList& list) : list_(list) {}
  bool take(QueuedList& list) override {
    if (taken_) return false;
    taken_ = true;
    list = list_;
    return true;
  }

 private:
  QueuedList list_;
  bool taken_ = false;
};

class ActionInterpreter final : public BytecodeRunner {
 public:
  explicit ActionInterpreter(ScriptRuntime& rt, ScriptHost* host = nullptr);
  ~ActionInterpreter() override;
  ActionInterpreter(const ActionInterpreter&) = delete;
  ActionInterpreter& operator=(const ActionInterpreter&) = delete;

  ScriptRuntime& runtime() { return rt_; }
  ScriptHost& host() { return *host_; }
  void setHost(ScriptHost* host) {
    host_ = host ? host : &standInHost_;
    rt_.setHost(host_);
  }
  InterpreterLimits& limits() { return limits_; }
  // The T_SCRIPT_LIMITS tag: recursion depth and time-out in seconds.
  void setScriptLimits(uint16_t recursion, uint16_t timeoutSeconds);

  // A run over every list of `source`. A run started while another is
  // active returns at once unless it is re-entrant (the active run drains
  // the queues).
  void run(ListSource& source, bool reentrant = false);
  // Runs one list as timeline code of `owner` (null: the root clip).
  void runList(std::span<const uint8_t> code, MovieClip* owner, int version = 0, bool reentrant = false);
  // Runs the registration list of the built-in classes: a constructor-kind
  // context without a target whose scope is _global, _global, locals, so
  // that its variables and named functions land in _global.
  void runRegistration(std::span<const uint8_t> code, int version);
  // The player's queues, emptied and closed when all scripts stop.
  void setQueues(ListSource* queues) { queues_ = queues; }

  // BytecodeRunner: a byte-code function body, in a context of its own.
  bool runFunction(ScriptRuntime& rt, const FunctionCall& call, ScriptValue& result) override;
  void beforeNativeCall() override { bytecodeCall_ = false; }
  void nativeProgress() override {
    if (++actionCounter_ == 0) timeCheck();
  }
  void heavyProgress() override { timeCheck(); }
  // Whether the context executing now is a constructor's.
  bool constructing() override;

  // ---- state shared with the opcode handlers ----
  ValueStack& stack() { return stack_; }
  bool push(ScriptValue value) { return !rt_.aborted() && stack_.push(std::move(value)); }
  Completion completion() const { return completion_; }
  void setCompletion(Completion c) { completion_ = c; }
  std::vector<ScriptValue>& pendingExceptions() { return pendingExceptions_; }
  // Register `index` of the running code: the call's own registers in a
  // register-based function, else the scratch registers. Null when out of range.
  ScriptValue* registerSlot(ActionContext& cx, size_t index) {
    if (cx.registerBased) return index < cx.registers.size() ? &cx.registers[index] : nullptr;
    return index < kScratchRegisters ? &scratch_[index] : nullptr;
  }
  // The context executing now (null outside a run).
  ActionContext* current() { return top_; }
  int depth() const { return depth_; }
  int nesting() const { return nesting_; }
  // A call is about to nest: false (and the abort flag set) when the
  // context depth or the run nesting has reached its limit.
  bool mayCall();
  // Marks the next runFunction as a call made by byte code (not a nested run).
  void noteBytecodeCall() { bytecodeCall_ = true; }
  void clearBytecodeCall() { bytecodeCall_ = false; }
  // Runs lists as a new context entered by a call (A_CALL_FRAME).
  void runCalledLists(MovieClip* owner, const std::vector<std::span<const uint8_t>>& lists);

  // The pool of an A_CONSTANT_POOL record, made once per code address.
  RefPtr<ConstantPool> constantPool(const ActionRecord& record, std::span<const uint8_t> code, int version);

  static constexpr size_t kScratchRegisters = 4;

  // Runs every list through the byte loop, which reads each record from
  // the bytes as it goes: the reference the decoded lists are tested
  // against. Off by default.
  void setReferenceLoop(bool on) { referenceLoop_ = on; }

 private:
  template <typename Work>
  void guardOutermost(Work&& work, ListSource* source);
  void runLists(ListSource& source, bool reentrant);
  bool callFunctionBody(const FunctionCall& call, ScriptValue& result);
  bool beginRun(bool reentrant);
  void endRun(bool reentrant, ListSource* source);
  void runEntry(const QueuedList& list);
  // Runs one list of timeline code in `cx` and cleans up after it.
  void runTimelineList(ActionContext& cx, std::span<const uint8_t> code, MovieClip* owner);
  // Runs cx.code from cx.offset: the decoded instructions of the list
  // (those of `function` when it is the function's body), else the bytes.
  void execute(ActionContext& cx, FunctionData* function = nullptr);
  // The fetch loop over the bytes of cx.code from cx.offset.
  void executeBytes(ActionContext& cx);
  // The same steps over the instructions of `list`, decoded from cx.code.
  void executeDecoded(ActionContext& cx, const DecodedList& list);
  // The decoded form of a list that is not a function body, made once per
  // code address and version.
  RefPtr<DecodedList> decodedList(std::span<const uint8_t> code, int version);
  // The try/catch/finally settle steps; false ends the list.
  bool settleTries(ActionContext& cx);
  void timeCheck();
  void pushContext(ActionContext& cx);
  void popContext(ActionContext& cx);
  void applyCodeVersion(const ActionContext& cx);

  ScriptRuntime& rt_;
  ScriptHostStandIn standInHost_;
  ScriptHost* host_;
  const OpcodeHandlerTable& handlers_;
  InterpreterLimits limits_;

  ValueStack stack_;
  std::vector<ScriptValue> pendingExceptions_;
  Completion completion_ = Completion::None;
  ScriptValue scratch_[kScratchRegisters];

  // Pools by the address of their record. A hit is checked against the
  // bytes, so an address reused by other code never gets a stale pool.
  std::unordered_map<const uint8_t*, RefPtr<ConstantPool>> pools_;
  static constexpr size_t kMaxCachedPools = 4096;
  // Decoded lists by code address; a hit is checked against the bytes too.
  std::unordered_map<const uint8_t*, RefPtr<DecodedList>> lists_;
  static constexpr size_t kMaxCachedLists = 4096;
  bool referenceLoop_ = false;
  ListSource* queues_ = nullptr;
  ActionContext* top_ = nullptr;
  int depth_ = 0;
  int nesting_ = 0;
  bool bytecodeCall_ = false;
  bool questionShowing_ = false;
  uint16_t actionCounter_ = 0;
  std::chrono::steady_clock::time_point startTime_;
  std::chrono::steady_clock::time_point lastPoll_;
};

}  // namespace lumora
