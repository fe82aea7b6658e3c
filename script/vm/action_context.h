#pragma once
// One nesting level of running byte code: a list of timeline or event code,
// a function call or a constructor call. The context holds what the code
// sees while it runs (targets, scope chain, constant pool, registers, open
// try records) and the position of the list it is executing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "script/vm/constant_pool.h"
#include "script/vm/movie_clip.h"
#include "script/vm/ref_ptr.h"
#include "script/vm/scope_chain.h"
#include "script/vm/script_value.h"
#include "script/vm/small_value_array.h"
#include "script/vm/try_record.h"

namespace lumora {

enum class ContextKind : uint8_t { Timeline = 0, Call = 1, Construct = 2 };

struct ActionContext {
  ActionContext* enclosing = nullptr;
  ContextKind kind = ContextKind::Timeline;
  // Entered by a call (a function or A_CALL_FRAME) and accepting no further
  // lists: locals defined here belong to the context, not to the clip.
  bool enteredByCall = false;

  // Targets. Clips are held by handle: script may remove them meanwhile.
  RefPtr<ClipHandle> defaultTarget;
  RefPtr<ClipHandle> explicitTarget;  // null while in force means "none"
  bool explicitTargetSet = false;

  ScriptValue locals;  // the local-variable object
  RefPtr<ConstantPool> pool;
  ScopeChain scope;
  bool hasScope = false;
  int version = 7;
  bool belowFive = false;  // version < 5 and not a function call

  std::vector<TryRecord> tries;  // innermost last
  std::vector<ScriptValue> args;
  SmallValueArray registers;  // the call's own registers
  bool registerBased = false;
  ScriptObject* function = nullptr;    // the function being run (held by the caller)

  // The list being executed.
  std::span<const uint8_t> code;
  size_t offset = 0;
  int skipCount = 0;       // records still to skip (A_WAIT_FOR_FRAME)
  bool returned = false;   // the list ended by A_RETURN
  size_t stackBase = 0;    // value-stack depth when the context started

  MovieClip* defaultClip() const { return defaultTarget ? defaultTarget->clip() : nullptr; }
  // The current target: the explicit one when in force (possibly none).
  MovieClip* currentTarget() const {
    if (explicitTargetSet) return explicitTarget ? explicitTarget->clip() : nullptr;
    return defaultClip();
  }
};

}  // namespace lumora
