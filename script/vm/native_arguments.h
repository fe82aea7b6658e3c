#pragma once
// Reading the arguments of a native call. A missing argument reads as
// undefined; several natives also treat an optional argument that is
// present but undefined as missing (the "given" forms). The readers with an
// `otherwise` convert a present argument as scripts convert values and give
// `otherwise` for a missing one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/vm/conversions.h"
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

inline double numberArgument(const NativeCallRecord& call, size_t i, double otherwise) {
  return hasArgument(call, i) ? toNumber(call.rt, call.args[i]) : otherwise;
}

// The integer (toInteger) of a present argument; wide enough for an
// `otherwise` such as a string length.
inline int64_t integerArgument(const NativeCallRecord& call, size_t i, int64_t otherwise) {
  return hasArgument(call, i) ? toInteger(call.rt, call.args[i]) : otherwise;
}

// As integerArgument, with an undefined argument taken as missing.
inline int64_t givenIntegerArgument(const NativeCallRecord& call, size_t i, int64_t otherwise) {
  return givenArgument(call, i) ? toInteger(call.rt, call.args[i]) : otherwise;
}

// The text (toText) of a present argument.
inline std::string textArgument(const NativeCallRecord& call, size_t i, std::string_view otherwise) {
  return hasArgument(call, i) ? toText(call.rt, call.args[i]) : std::string(otherwise);
}

// The object (or movie clip's object) an argument holds, or null.
inline ScriptObject* objectArgument(const NativeCallRecord& call, size_t i) {
  return argumentAt(call, i).objectOrClipObject();
}

}  // namespace lumora
