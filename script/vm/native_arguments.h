#pragma once
// Reading the arguments of a native call. A missing argument reads as
// undefined; several natives also treat an optional argument that is
// present but undefined as missing.
#include <cstddef>

#include "script/vm/function_object.h"
#include "script/vm/script_value.h"

namespace lumora {

inline const ScriptValue& argumentAt(const NativeCallRecord& call, size_t i) {
  static const ScriptValue undefined;
  return i < call.args.size() ? call.args[i] : undefined;
}

inline bool hasArgument(const NativeCallRecord& call, size_t i) { return i < call.args.size(); }

// Present and not undefined.
inline bool givenArgument(const NativeCallRecord& call, size_t i) {
  return i < call.args.size() && !call.args[i].isUndefined();
}

}  // namespace lumora
