#pragma once
// String.prototype.split. Version-6 and later code splits at a separator of
// any length, and into single units at an empty one; older code compares
// one unit at a time with the separator (so a longer one never matches),
// splits at "," when given none, and keeps the whole string for an empty
// separator.
#include <cstdint>
#include <optional>

#include "script/vm/script_string.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;

struct SplitRequest {
  // Null when no separator was given (missing or undefined).
  const ScriptString* separator = nullptr;
  // At most this many elements (none when no limit was given).
  std::optional<int32_t> limit;
  bool newMode = true;
};

// A new Array of the pieces; undefined when it cannot be made.
ScriptValue splitString(ScriptRuntime& rt, const ScriptString& s, const SplitRequest& request);

}  // namespace lumora
