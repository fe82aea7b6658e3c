#include "bindings/interval_natives.h"

#include <vector>

#include "bindings/script_embedder.h"
#include "core/player/interval_timers.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// The call one timer makes. A clip target is held by handle and reads as
// gone once the clip is removed, which ends the timer. Objects (a plain
// target, the argument values) are held, so that a collection cannot free
// them while the timer may still pass them to script.
class ScriptIntervalCall final : public IntervalCall {
 public:
  ScriptIntervalCall(ScriptRuntime& rt, ScriptValue target, AtomRef method, std::vector<ScriptValue> args)
      : rt_(rt), code_(rt.code()), target_(std::move(target)), method_(std::move(method)), args_(std::move(args)) {
    hold(target_);
    for (const ScriptValue& v : args_) hold(v);
  }
  ~ScriptIntervalCall() override {
    for (ScriptObject* o : held_) o->unhold();
  }

  bool ownerAlive() const override { return !target_.isClip() || target_.asClip(); }

  void call() override {
    const CodeVersion saved = rt_.code();
    rt_.setCode(code_);
    ScriptValue ignored;
    callMethod(rt_, target_, method_.get(), args_, ignored, target_.asClip());
    rt_.setCode(saved);
  }

 private:
  void hold(const ScriptValue& v) {
    if (!v.isObject()) return;
    v.asObject()->hold();
    held_.push_back(v.asObject());
  }

  ScriptRuntime& rt_;
  CodeVersion code_;
  ScriptValue target_;
  AtomRef method_;  // null: the target is the function
  std::vector<ScriptValue> args_;
  std::vector<ScriptObject*> held_;
};

// A clip's object stands for its clip, so that the timer ends with it.
ScriptValue targetValue(const ScriptValue& v) {
  if (v.isObject())
    if (MovieClip* clip = v.asObject()->ownerClip()) return ScriptValue::clip(clip);
  return v;
}

void setInterval(NativeCallRecord& call) {
  ScriptRuntime& rt = call.rt;
  const auto& args = call.args;
  if (args.size() < 2 || args[1].isUndefined()) return;
  if (!args[0].objectOrClipObject()) return;
  IntervalTimers* timers = embedderOf(rt).intervalTimers();
  AtomRef method;
  int32_t period;
  size_t extra;
  if (args[0].isObject() && args[0].asObject()->isFunction()) {
    period = toInteger(rt, args[1]);
    extra = 2;
  } else {
    if (args.size() < 3 || args[2].isUndefined()) return;
    method = Atom::intern(toText(rt, args[1]));
    period = toInteger(rt, args[2]);
    extra = 3;
  }
  if (!timers) return;
  std::vector<ScriptValue> rest(args.begin() + ptrdiff_t(extra), args.end());
  auto timerCall = std::make_unique<ScriptIntervalCall>(rt, targetValue(args[0]), std::move(method), std::move(rest));
  const int32_t id = timers->add(double(period), rt.clock(), std::move(timerCall));
  if (id != 0) call.result = ScriptValue::number(double(id));
}

void clearInterval(NativeCallRecord& call) {
  if (!givenArgument(call, 0)) return;
  IntervalTimers* timers = embedderOf(call.rt).intervalTimers();
  if (timers) timers->clear(toInteger(call.rt, call.args[0]));
}

}  // namespace

void intervalNatives(NativeCallRecord& call) {
  switch (call.method) {
    case 0: return setInterval(call);
    case 1: return clearInterval(call);
    default: return;
  }
}

}  // namespace lumora
