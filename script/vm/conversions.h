#pragma once
// Conversions between value kinds, equality and ordering, with the rules of
// the running code's version (ScriptRuntime::code()).
#include <cstdint>
#include <string>
#include <string_view>

#include "script/vm/atom.h"
#include "script/vm/code_version.h"
#include "script/vm/script_object.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;

enum class PrimitiveHint { Default = 0, Number = 1, String = 2 };

double toNumber(ScriptRuntime& rt, const ScriptValue& v);
bool toBoolean(ScriptRuntime& rt, const ScriptValue& v);
ScriptStringRef toScriptString(ScriptRuntime& rt, const ScriptValue& v);
// The narrow (byte) form of string(v).
std::string toText(ScriptRuntime& rt, const ScriptValue& v);
// False when an object's method is missing or returns an object.
bool toPrimitive(ScriptRuntime& rt, const ScriptValue& v, PrimitiveHint hint, ScriptValue& out);
// The property name a value stands for.
AtomRef toKey(ScriptRuntime& rt, const ScriptValue& v);
// number(v) truncated toward zero, low 32 bits (NaN and infinities give 0).
int32_t toInteger(ScriptRuntime& rt, const ScriptValue& v);
// The bit-operation conversions of a number.
int32_t toInt32(double x);
uint32_t toUint32(double x);
// Objects as they are, a clip's object, wrappers for numbers, booleans and
// strings; null for null and undefined.
ScriptObject* toObject(ScriptRuntime& rt, const ScriptValue& v);
// Makes o the Number, Boolean or String wrapper of a primitive, replacing
// any value it wrapped; a String wrapper also gets its own `length`. Other
// kinds of value leave o as it is.
void setWrapperValue(ScriptRuntime& rt, ScriptObject* o, const ScriptValue& v);

// Text to number: the parsers and version rules behind number(string).
double parseNumberText(std::string_view text, const CodeVersion& code);
// The decimal parser; `lenient` ignores what follows the number.
bool parseDecimalText(std::string_view text, bool lenient, double& out);
// Strict integer parser (base 2 to 36); false when the text is not one.
bool parseIntegerText(std::string_view text, int base, int32_t& value);

const char* typeName(const ScriptValue& v);

bool numberEquals(double a, double b);
bool equals(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b);
bool strictEquals(const ScriptValue& a, const ScriptValue& b);
LessResult lessThan(ScriptRuntime& rt, const ScriptValue& a, const ScriptValue& b);
// The byte-code string comparisons on narrow forms: negative, zero, positive.
int stringCompare(std::string_view a, std::string_view b, int version);

// A plain object whose __proto__ is the prototype of the named constructor
// in _global.
ScriptObject* newObject(ScriptRuntime& rt, Atom* constructorName);

}  // namespace lumora
