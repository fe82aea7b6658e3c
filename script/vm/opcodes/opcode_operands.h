#pragma once
// Operand helpers of the value opcodes. The fast paths work on the stack in
// place: when the two top values are numbers they are read where they lie,
// the top slot is dropped and the result overwrites the lower slot, with no
// conversion and no reference counting on the way.
#include "script/vm/value_stack.h"

namespace lumora {

class ScriptRuntime;

// True (with a and b read) when the two top values are numbers; b is the top.
inline bool twoNumbers(ValueStack& s, double& a, double& b) {
  if (s.size() < 2) return false;
  const ScriptValue& top = s.slot(0);
  const ScriptValue& below = s.slot(1);
  if (!top.isNumber() || !below.isNumber()) return false;
  b = top.asNumber();
  a = below.asNumber();
  return true;
}

// Replaces the two top values (known to be numbers) by one number.
inline void replaceTwo(ValueStack& s, double result) {
  s.truncate(s.size() - 1);
  s.slot(0) = ScriptValue::number(result);
}

// Drops the two top values (known to be numbers).
inline void dropTwo(ValueStack& s) { s.truncate(s.size() - 2); }

// string(a) followed by string(b), made in the running code's version.
ScriptValue concatenateStrings(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b);

}  // namespace lumora
