#pragma once
// How instances get their script objects and how queued actions run. The
// script engine supplies both; until it does, ScriptBindingStandIn gives
// every instance that needs one a minimal object (so queued lists are not
// dropped for want of an owner) and drains queued lists without running
// them.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/stage/action_queues.h"
#include "core/stage/instance_object.h"

namespace lumora {

struct Instance;

// One argument of a player broadcast: a number, an instance's script
// object, null or undefined.
struct BroadcastArgument {
  enum Kind { Undefined, Null, Number, Clip };
  Kind kind = Undefined;
  double number = 0;
  Instance* instance = nullptr;

  static BroadcastArgument of(double n) { return {Number, n, nullptr}; }
  // An instance, or `none` when there is none.
  static BroadcastArgument of(Instance* i, Kind none) { return i ? BroadcastArgument{Clip, 0, i} : BroadcastArgument{none}; }
};

class ScriptBinding : public ActionRunner {
 public:
  // The script object of a new sprite, button, text field, loaded movie or
  // level root, named as the instance is; null when none can be made.
  virtual InstanceObject* createInstanceObject(Instance& instance) = 0;
  // The instance is going away; its object may still be referenced by
  // scripts, which the engine's collection handles.
  virtual void releaseInstanceObject(Instance& instance) = 0;
  // The clip a target path names, relative to `base` (a level root or a
  // clip); null when it names none.
  virtual Instance* findTarget(Instance& base, const std::string& path) { return nullptr; }
  // An "asfunction:" URL: the function `name`, looked up from `base`, is
  // called with the one string argument.
  virtual void callNamedFunction(Instance& base, const std::string& name, const std::string& argument) {}
  // A T_SCRIPT_LIMITS tag was read: the recursion depth and the time-out.
  virtual void setScriptLimits(int recursion, int32_t timeoutMs) {}
  // Calls `method` on the listeners of the global object `object` in every
  // script environment; true when any environment had the object. An
  // `input` broadcast is one the sandbox may withhold.
  virtual bool broadcast(const char* object, const char* method, std::span<const BroadcastArgument> args,
                         bool input) {
    return false;
  }
};

class ScriptBindingStandIn : public ScriptBinding {
 public:
  InstanceObject* createInstanceObject(Instance& instance) override;
  void releaseInstanceObject(Instance& instance) override;
  void run(const ActionEntry& entry) override { ran_++; }

  // Entries drained so far; tests use it to see that lists were not dropped.
  int ran() const { return ran_; }

 private:
  int ran_ = 0;
};

}  // namespace lumora
