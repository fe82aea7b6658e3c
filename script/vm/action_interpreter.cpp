/*
 * Runs byte code: run takes queued lists from a ListSource, and each list runs as a timeline
 * context whose scope is _global, the owner clip, then the locals. Function calls and class
 * registration push contexts of their own, linked through `enclosing` with top_ innermost.
 * nesting_ counts active runs; only the outermost run's end clears the value stack, the pending
 * exceptions and the scratch registers. execute runs a decoded list, cached by code address and
 * version, or walks the raw bytes. settleTries turns return and throw completions into jumps to
 * catch and finally blocks, and timeCheck polls the host and enforces the time limit.
 */
#include "script/vm/action_interpreter.h"

#include <algorithm>
#include <new>
#include <utility>

#include "script/vm/common_names.h"
#include "script/vm/function_object.h"
#include "script/vm/script_object.h"

namespace lumora {

ListSource::~ListSource() = default;
ScriptHost::~ScriptHost() = default;

namespace {

// A null clip gives an empty handle.
RefPtr<ClipHandle> handleOf(MovieClip* clip) { return clip ? RefPtr<ClipHandle>(clip->handle()) : RefPtr<ClipHandle>(); }

}  // namespace

ActionInterpreter::ActionInterpreter(ScriptRuntime& rt, ScriptHost* host)
    : rt_(rt), host_(host ? host : &standInHost_), handlers_(opcodeHandlers()) {
  rt_.setRunner(this);
  rt_.setHost(host_);
}

// Unregisters only while the runtime still points at this runner and host, so a registration made
// later by another interpreter survives.
ActionInterpreter::~ActionInterpreter() {
  if (&rt_.runner() == this) rt_.setRunner(nullptr);
  if (&rt_.host() == host_) rt_.setHost(nullptr);
}

// True only while the innermost context is a constructor call.
bool ActionInterpreter::constructing() { return top_ && top_->kind == ContextKind::Construct; }

// The timeout is stored in milliseconds: 15 seconds becomes 15000.
void ActionInterpreter::setScriptLimits(uint16_t recursion, uint16_t timeoutSeconds) {
  limits_.recursion = recursion;
  limits_.timeLimitMs = int32_t(timeoutSeconds) * 1000;
}

// Refuses when the context depth or the run nesting reaches the lower of the recursion limit and
// the call-depth ceiling, or when nesting reaches the nesting limit. Example: recursion 256 and
// ceiling 200 refuse at depth 200. A refusal also stops scripts through stopAt.
bool ActionInterpreter::mayCall() {
  const int recursion = std::min(limits_.recursion, limits_.callDepthCeiling);
  if (depth_ >= recursion || nesting_ >= recursion || nesting_ >= limits_.nesting) {
    rt_.stopAt(ScriptLimit::Recursion);
    return false;
  }
  return true;
}

// Pools are cached by the address of their record. A hit is reused only if it was made from the
// same payload and version, and the whole cache is emptied once it holds kMaxCachedPools entries.
RefPtr<ConstantPool> ActionInterpreter::constantPool(const ActionRecord& record, std::span<const uint8_t> code,
                                                     int version) {
  std::span<const uint8_t> payload = code.subspan(record.payloadOffset, record.payloadSize);
  const uint8_t* address = code.data() + record.offset;
  auto it = pools_.find(address);
  if (it != pools_.end() && it->second->madeFrom(payload, version)) return it->second;
  RefPtr<ConstantPool> pool = ConstantPool::parse(payload, version);
  if (pools_.size() >= kMaxCachedPools) pools_.clear();
  pools_[address] = pool;
  return pool;
}

// ---- runs -------------------------------------------------------------

bool ActionInterpreter::beginRun(bool reentrant) {
  // A run is refused after an abort, or inside another run unless it is reentrant. The outermost
  // run starts the clock and the action counter that timeCheck reads. Reaching the nesting limit
  // stops scripts but still lets this run begin, so endRun stays paired with it.
  if (rt_.aborted()) return false;
  if (nesting_ > 0 && !reentrant) return false;
  if (nesting_ == 0) {
    startTime_ = std::chrono::steady_clock::now();
    lastPoll_ = startTime_;
    actionCounter_ = 0;
  }
  if (++nesting_ >= limits_.nesting) rt_.stopAt(ScriptLimit::Recursion);
  return true;
}

// Only the outermost end resets state. An aborted run discards the lists left both in its source
// and in queues_. A non-reentrant run always clears the stack, the exceptions and the completion.
// The abort flag is cleared so the next run may start, and nesting_ drops on every call.
void ActionInterpreter::endRun(bool reentrant, ListSource* source) {
  if (nesting_ == 1) {
    if (rt_.aborted()) {
      if (source) source->discardAll();
      if (queues_ && queues_ != source) queues_->discardAll();
      stack_.clear();
      pendingExceptions_.clear();
      completion_ = Completion::None;
    }
    if (!reentrant) {
      stack_.clear();
      pendingExceptions_.clear();
      completion_ = Completion::None;
    }
    for (ScriptValue& r : scratch_) r.clear();
    host_->afterRun(reentrant);
    rt_.clearAbort();
  }
  --nesting_;
}

// Memory the system refuses to a script ends the scripts as the heap
// ceiling does, and the movie plays on. Only the outermost run catches it:
// that is where the interpreter's state can be set straight again.
template <typename Work>
void ActionInterpreter::guardOutermost(Work&& work, ListSource* source) {
  // Nested work runs unguarded, so bad_alloc travels up to the outermost guard.
  if (nesting_ != 0) return work();
  try {
    work();
  } catch (const std::bad_alloc&) {
    // Resets the contexts, depth and flags as if nothing were running, then forces nesting_ to 1
    // so that endRun does the outermost cleanup and leaves nesting_ at 0.
    rt_.stopAt(ScriptLimit::Memory);
    top_ = nullptr;
    depth_ = 0;
    rt_.nativeDepth = 0;
    bytecodeCall_ = false;
    questionShowing_ = false;
    nesting_ = 1;
    endRun(false, source);
  }
}

void ActionInterpreter::run(ListSource& source, bool reentrant) {
  guardOutermost([&] { runLists(source, reentrant); }, &source);
}

void ActionInterpreter::runLists(ListSource& source, bool reentrant) {
  if (!beginRun(reentrant)) return;
  // A nested run has registers of its own; the outer run's come back after.
  ScriptValue saved[kScratchRegisters];
  // Scratch registers are swapped out for the run and put back after it, so a nested run starts
  // with undefined ones and cannot disturb the outer run's.
  for (size_t i = 0; i < kScratchRegisters; ++i) saved[i] = std::exchange(scratch_[i], ScriptValue());
  QueuedList list;
  while (!rt_.aborted() && source.take(list)) runEntry(list);
  for (size_t i = 0; i < kScratchRegisters; ++i) scratch_[i] = std::move(saved[i]);
  endRun(reentrant, &source);
}

// Wraps one code span as a single-list source so that it goes through the same guarded run path.
void ActionInterpreter::runList(std::span<const uint8_t> code, MovieClip* owner, int version, bool reentrant) {
  QueuedList list;
  list.code = code;
  list.owner = owner;
  list.version = version;
  SingleListSource source(list);
  run(source, reentrant);
}

void ActionInterpreter::runEntry(const QueuedList& list) {
  // A list with no owner runs against the host's root clip, and the global for that clip becomes
  // the runtime's _global before anything runs.
  MovieClip* owner = list.owner ? list.owner : host_->rootClip();
  if (ScriptObject* global = host_->globalFor(owner)) rt_.setGlobal(global);
  if (rt_.aborted()) return;
  // An event method is called first on the owner, with no arguments, under the owner movie's code
  // version, and its result is dropped.
  if (!list.eventMethod.empty() && owner && owner->scriptObject()) {
    // The method may remove its own clip: hold it by handle meanwhile.
    RefPtr<ClipHandle> handle = handleOf(owner);
    rt_.setCode(CodeVersion::of(owner->movieVersion()));
    ScriptValue ignored;
    AtomRef name = Atom::intern(list.eventMethod);
    callMethod(rt_, ScriptValue::clip(owner), name.get(), {}, ignored, owner);
    // If the method removed its clip, the handle is empty and the list's code is skipped.
    owner = handle->clip();
    if (!owner) return;
  }
  if (list.code.empty() || rt_.aborted()) return;
  ActionContext cx;
  // Version choice: the list's own when positive, else the owner's movie version, else 7.
  cx.version = list.version > 0 ? list.version : owner ? owner->movieVersion() : 7;
  runTimelineList(cx, list.code, owner);
}

// Sets `cx` up as a timeline context. Locals are made only when missing, so several lists run by
// runCalledLists share them. Targets, scope, offset and try records are reset for each list, and
// `this` in the locals is bound to the owner.
void ActionInterpreter::runTimelineList(ActionContext& cx, std::span<const uint8_t> code, MovieClip* owner) {
  cx.defaultTarget = handleOf(owner);
  cx.explicitTarget = RefPtr<ClipHandle>();
  cx.explicitTargetSet = false;
  // Only a timeline context below version 5 is treated as belowFive; calls never are.
  cx.belowFive = cx.version < 5 && cx.kind == ContextKind::Timeline;
  applyCodeVersion(cx);
  if (cx.locals.isUndefined())
    if (ScriptObject* locals = rt_.heap().create(rt_.global())) cx.locals = ScriptValue::object(locals);
  ScriptObject* locals = cx.locals.asObject();
  if (locals && owner) locals->put(rt_, names::thisName(), ScriptValue::clip(owner));
  // _global, the owning clip, then the locals (innermost).
  cx.scope = ScopeChain();
  if (rt_.global()) cx.scope.add(ScriptValue::object(rt_.global()));
  if (owner) cx.scope.add(ScriptValue::clip(owner));
  cx.scope.add(cx.locals);
  cx.hasScope = true;
  cx.code = code;
  cx.offset = 0;
  cx.skipCount = 0;
  cx.returned = false;
  cx.tries.clear();
  // stackBase marks the depth before the list, so values it leaves can be found and dropped.
  cx.stackBase = stack_.size();

  pushContext(cx);
  execute(cx);
  popContext(cx);

  // A return at the top level leaves a stray value; an exception nobody
  // caught is dropped without a word.
  if (cx.returned) stack_.pop();
  if (completion_ == Completion::Throw && !pendingExceptions_.empty()) pendingExceptions_.pop_back();
  // Resetting the completion keeps a return or an uncaught throw from carrying into the next list
  // that shares this context.
  completion_ = Completion::None;
  // Emptying the scope drops its references to _global, the owner clip and the locals once the
  // list ends.
  cx.scope = ScopeChain();
  cx.hasScope = false;
}

// Runs lists as one call: a single context is shared, so locals defined by one list are seen by
// the next. The version is the owner's movie version, else the caller's, else 7.
void ActionInterpreter::runCalledLists(MovieClip* owner, const std::vector<std::span<const uint8_t>>& lists) {
  if (!mayCall()) return;
  ActionContext cx;
  cx.enteredByCall = true;
  cx.version = owner ? owner->movieVersion() : top_ ? top_->version : 7;
  for (std::span<const uint8_t> code : lists) {
    if (rt_.aborted()) break;
    runTimelineList(cx, code, owner);
  }
  // Each list set the runtime's code version for itself, so the enclosing context's version is
  // restored afterwards.
  if (top_) applyCodeVersion(*top_);
}

void ActionInterpreter::runRegistration(std::span<const uint8_t> code, int version) {
  // Registration may start inside a running list, so it is reentrant whenever a run is active.
  const bool reentrant = nesting_ > 0;
  if (!beginRun(reentrant)) return;
  ScriptValue saved[kScratchRegisters];
  for (size_t i = 0; i < kScratchRegisters; ++i) saved[i] = std::exchange(scratch_[i], ScriptValue());
  // The registering flag is saved and restored, so a nested registration leaves the outer flag as
  // it found it.
  const bool wasRegistering = std::exchange(rt_.registering, true);

  ActionContext cx;
  cx.kind = ContextKind::Construct;
  cx.version = version;
  applyCodeVersion(cx);
  if (ScriptObject* locals = rt_.heap().create(rt_.global())) cx.locals = ScriptValue::object(locals);
  // _global fills both the outermost place and the place a timeline list gives its clip, so the
  // chain has the same three levels.
  if (rt_.global()) {
    cx.scope.add(ScriptValue::object(rt_.global()));
    cx.scope.add(ScriptValue::object(rt_.global()));
  }
  cx.scope.add(cx.locals);
  cx.hasScope = true;
  cx.code = code;
  cx.stackBase = stack_.size();
  pushContext(cx);
  execute(cx);
  popContext(cx);
  // Whatever the code left on the stack, a returned value included, is dropped.
  stack_.truncate(cx.stackBase);
  // An uncaught throw is dropped here, as for timeline lists.
  if (completion_ == Completion::Throw && !pendingExceptions_.empty()) pendingExceptions_.pop_back();
  completion_ = Completion::None;

  rt_.registering = wasRegistering;
  for (size_t i = 0; i < kScratchRegisters; ++i) scratch_[i] = std::move(saved[i]);
  endRun(reentrant, nullptr);
  // Restores the enclosing context's code version.
  if (top_) applyCodeVersion(*top_);
}

// Runtime entry for calling a script function, guarded so that bad_alloc in an outermost call
// stops scripts instead of escaping. It returns false when the body did not run.
bool ActionInterpreter::runFunction(ScriptRuntime&, const FunctionCall& call, ScriptValue& result) {
  bool ran = false;
  guardOutermost([&] { ran = callFunctionBody(call, result); }, nullptr);
  return ran;
}

bool ActionInterpreter::callFunctionBody(const FunctionCall& call, ScriptValue& result) {
  result.clear();
  // bytecodeCall_ marks a call made by running byte code; it is taken and cleared here, so any
  // later call does not inherit the mark.
  const bool fromBytecode = std::exchange(bytecodeCall_, false);
  FunctionData* data = call.function ? call.function->function() : nullptr;
  // Native functions, missing data and an aborted runtime give false, with the result left
  // undefined.
  if (!data || data->isNative() || rt_.aborted()) return false;
  if (!mayCall()) return false;
  // A call made by a running list is a context of that run; one made by
  // native code is a run nested in it.
  const bool nestedRun = !fromBytecode || nesting_ == 0;
  const bool reentrant = nesting_ > 0;
  // With reentrant true whenever a run is active, beginRun refuses here only after an abort.
  if (nestedRun && !beginRun(reentrant)) return false;

  ActionContext cx;
  cx.kind = call.construct ? ContextKind::Construct : ContextKind::Call;
  cx.enteredByCall = true;
  cx.function = call.function;
  cx.version = data->version;
  cx.belowFive = false;
  applyCodeVersion(cx);

  // `this` when it is a clip, else the call's target, becomes both the default target and the
  // closure clip for the frame.
  MovieClip* clip = call.thisValue.asClip();
  if (!clip) clip = call.target;
  CallSite site;
  site.thisValue = call.thisValue;
  site.args = call.args;
  site.target = call.target;
  site.closureClip = clip;
  site.caller = top_ ? top_->function : nullptr;
  // The frame supplies locals, registers, scope chain and argument list, which move into the
  // context.
  CallFrame frame = prepareCallFrame(rt_, call.function, site);
  cx.locals = std::move(frame.locals);
  cx.registers = std::move(frame.registers);
  cx.registerBased = data->definition.registerBased;
  cx.scope = std::move(frame.scope);
  cx.hasScope = true;
  cx.args = std::move(frame.args);
  cx.pool = data->pool;
  cx.defaultTarget = handleOf(clip);
  cx.code = data->body();
  cx.stackBase = stack_.size();

  ScriptValue saved[kScratchRegisters];
  // Only a nested run swaps scratch registers; a call made from running code shares its run's
  // registers.
  if (nestedRun)
    for (size_t i = 0; i < kScratchRegisters; ++i) saved[i] = std::exchange(scratch_[i], ScriptValue());

  pushContext(cx);
  // Passing the function data lets the decoded body be cached on the function itself.
  execute(cx, data);
  popContext(cx);

  // The result is the value A_RETURN left on top; a body that ends without
  // one gives undefined, and a constructor's result is its new object.
  if (cx.returned && stack_.size() > cx.stackBase) result = stack_.pop();
  // A Return completion ends with this context. A Throw stays set, so the caller's try records or
  // its own end handle it.
  if (completion_ == Completion::Return) completion_ = Completion::None;
  // Anything else the body left above stackBase is dropped.
  stack_.truncate(cx.stackBase);
  if (call.construct) result.clear();

  if (nestedRun) {
    for (size_t i = 0; i < kScratchRegisters; ++i) scratch_[i] = std::move(saved[i]);
    endRun(reentrant, nullptr);
  }
  // Restores the caller's code version, which the body changed for itself.
  if (top_) applyCodeVersion(*top_);
  return true;
}

// ---- contexts ---------------------------------------------------------

void ActionInterpreter::pushContext(ActionContext& cx) {
  // Contexts live in their callers' frames and are linked here, so each must be popped, in reverse
  // order, before it goes out of scope.
  cx.enclosing = top_;
  top_ = &cx;
  ++depth_;
}

void ActionInterpreter::popContext(ActionContext& cx) {
  top_ = cx.enclosing;
  --depth_;
}

// The runtime's code version always follows the context about to run; callers restore theirs when
// nested contexts end.
void ActionInterpreter::applyCodeVersion(const ActionContext& cx) { rt_.setCode(CodeVersion{cx.version, cx.belowFive}); }

// ---- the fetch loop ---------------------------------------------------

void ActionInterpreter::execute(ActionContext& cx, FunctionData* function) {
  // With referenceLoop_ set, the raw bytes are run record by record instead of a decoded list.
  if (referenceLoop_) return executeBytes(cx);
  // Held for the whole run: a nested run may drop the cache meanwhile.
  RefPtr<DecodedList> list;
  // A function body caches its decoded list on the function data and decodes again when the
  // version differs; other lists use the interpreter's address-keyed cache.
  if (function) {
    if (!function->decoded || function->decoded->version() != cx.version)
      function->decoded = DecodedList::decode(cx.code, cx.version, handlers_, false);
    list = function->decoded;
  } else {
    list = decodedList(cx.code, cx.version);
  }
  executeDecoded(cx, *list);
}

// Keyed by the code's address. An entry made from other bytes or another version is replaced, and
// the whole cache is dropped once it reaches kMaxCachedLists.
RefPtr<DecodedList> ActionInterpreter::decodedList(std::span<const uint8_t> code, int version) {
  auto it = lists_.find(code.data());
  if (it != lists_.end() && it->second->madeFrom(code, version)) return it->second;
  RefPtr<DecodedList> list = DecodedList::decode(code, version, handlers_, true);
  if (lists_.size() >= kMaxCachedLists) lists_.clear();
  lists_[code.data()] = list;
  return list;
}

void ActionInterpreter::executeBytes(ActionContext& cx) {
  const uint8_t* data = cx.code.data();
  const size_t size = cx.code.size();
  for (;;) {
    // Before each record, open try records are settled first; when they end the list, the loop
    // stops before reading further.
    if (!cx.tries.empty() && !settleTries(cx)) break;
    // Catch scopes are ranged to their blocks, so they leave the chain once the offset moves
    // outside them.
    if (cx.scope.rangedCount() != 0) cx.scope.dropRangesOutside(static_cast<uint32_t>(cx.offset));
    if (rt_.aborted()) break;
    ActionRecord record;
    // The end of the buffer, and a record that would cross it, end the list.
    if (readActionRecord(data, size, cx.offset, record) != ActionStep::Record) break;
    size_t next = record.end();
    // Records skipped by A_WAIT_FOR_FRAME are consumed whole without running.
    if (cx.skipCount > 0) {
      --cx.skipCount;
    } else if (OpcodeHandler handler = handlers_[record.code]) {
      applyCodeVersion(cx);
      OpcodeStep step(*this, rt_, stack_, cx, record, cx.currentTarget());
      handler(step);
      // The handler's step.next becomes the next offset, which is how branches and consumed
      // follower records move the position.
      next = step.next;
    }
    // timeCheck runs only when the action counter wraps to zero, which keeps clock reads rare.
    if (++actionCounter_ == 0) timeCheck();
    if (cx.returned || rt_.aborted()) break;
    cx.offset = next;
    // A completion with no try record to settle it ends the list here.
    if (completion_ != Completion::None && cx.tries.empty()) {
      if (completion_ == Completion::Return) cx.returned = true;
      break;
    }
  }
}

// Runs before each record while try records exist. It returns false when the list must end: a
// return that reaches no finally block (cx.returned set), or a completion that none of the records
// handles.
bool ActionInterpreter::settleTries(ActionContext& cx) {
  std::vector<TryRecord>& tries = cx.tries;
  const size_t offset = cx.offset;

  // 1. A finally block that has run to its end gives back what it held.
  if (tries.back().handlerEntered && !tries.back().finallyContains(offset)) {
    // The completion saved when the finally was entered is restored, so a pending throw or return
    // carries on after it.
    completion_ = tries.back().saved;
    tries.pop_back();
  }
  // 2. Normal exits from try blocks.
  if (completion_ == Completion::None) {
    while (!tries.empty() && !tries.back().handlerEntered && !tries.back().tryContains(offset)) tries.pop_back();
    // Only records whose try block no longer covers the offset are popped; a record whose handler
    // was entered stays until step 1 pops it.
    return true;
  }
  // 3. A return passes every record without a finally block.
  if (completion_ == Completion::Return) {
    while (!tries.empty() && !tries.back().hasFinally()) tries.pop_back();
    // Every record was passed, so the list ends as returned with the value still on top of the
    // stack.
    if (tries.empty()) {
      cx.returned = true;
      return false;
    }
  }
  // A throw with no records left ends the list with the completion still set, so it reaches the
  // enclosing context.
  if (tries.empty()) return false;
  TryRecord& r = tries.back();

  // 4. A throw enters the catch block.
  if (completion_ == Completion::Throw && r.hasCatch()) {
    // The catch starts at catchStart. The thrown value, or undefined when none is pending, goes
    // into a fresh scope object under catchName, or into a register when catchRegister is 0 or
    // more.
    cx.offset = r.catchStart;
    ScriptValue thrown;
    if (!pendingExceptions_.empty()) {
      thrown = std::move(pendingExceptions_.back());
      pendingExceptions_.pop_back();
    }
    ScriptObject* scope = rt_.heap().create(rt_.global());
    ScriptValue scopeValue = ScriptValue::object(scope);
    if (r.catchRegister < 0) {
      if (scope) scope->put(rt_, r.catchName.get(), thrown);
    } else if (ScriptValue* slot = registerSlot(cx, static_cast<size_t>(r.catchRegister))) {
      *slot = thrown;
    }
    if (scope) cx.scope.add(scopeValue, static_cast<uint32_t>(r.catchStart), static_cast<uint32_t>(r.catchEnd));
    // Without finally, the record is done and the stack is cut to its depth at the try. With
    // finally, the record now guards the catch block, so a throw from the catch still runs the
    // finally.
    if (!r.hasFinally()) {
      stack_.truncate(r.stackDepth);
      tries.pop_back();
    } else {
      r.tryStart = r.catchStart;
      r.tryEnd = r.catchEnd;
      r.catchStart = r.catchEnd = 0;
    }
    completion_ = Completion::None;
    return true;
  }
  // 5. A finally block runs with the completion held aside.
  if (!r.handlerEntered && r.hasFinally()) {
    // A returned value survives the cut: it is popped, the stack is truncated to the try's depth,
    // and the value is pushed back before the jump to finallyStart.
    ScriptValue held;
    const bool returning = completion_ == Completion::Return;
    if (returning) held = stack_.pop();
    stack_.truncate(r.stackDepth);
    if (returning) stack_.push(std::move(held));
    cx.offset = r.finallyStart;
    r.handlerEntered = true;
    r.saved = completion_;
    completion_ = Completion::None;
    return true;
  }
  // 6. Nothing here handles it: it travels to the caller.
  if (completion_ == Completion::Return) cx.returned = true;
  // False ends this list; a Throw stays in completion_ for the enclosing context.
  return false;
}

void ActionInterpreter::timeCheck() {
  // Skipped while a host question is open, so the host's callbacks cannot re-enter it.
  if (rt_.aborted() || questionShowing_) return;
  auto now = std::chrono::steady_clock::now();
  // A long script leaves the host a chance to notice that it must close.
  if (now - lastPoll_ >= std::chrono::milliseconds(100)) {
    lastPoll_ = now;
    questionShowing_ = true;
    const bool stop = host_->scriptShouldStop();
    questionShowing_ = false;
    if (stop) {
      rt_.setAbort();
      return;
    }
  }
  // Past the time limit the host is asked whether to abort; declining restarts the clock, which
  // gives the script another full period.
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - startTime_).count();
  if (elapsed <= limits_.timeLimitMs) return;
  questionShowing_ = true;
  const bool abort = host_->confirmAbortScript();
  questionShowing_ = false;
  if (abort)
    rt_.setAbort();
  else
    startTime_ = std::chrono::steady_clock::now();
}

}  // namespace lumora
