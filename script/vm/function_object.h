#pragma once
// Function objects: byte-code functions made by A_DEFINE_FUNCTION and
// A_DEFINE_FUNCTION2 (a private copy of the definition, the constant pool and
// scope chain in force, registers and preload flags) and native functions
// (a C++ dispatcher with class and method numbers). Calling a byte-code
// function needs the interpreter, reached through BytecodeRunner; what a
// call sets up before the body runs (this, arguments, parameters, super,
// register preloads, the scope chain) is prepared here.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "script/vm/action_payloads.h"
#include "script/vm/constant_pool.h"
#include "script/vm/decoded_list.h"
#include "script/vm/scope_chain.h"
#include "script/vm/script_value.h"
#include "script/vm/small_value_array.h"

namespace lumora {

class ScriptRuntime;
class ScriptObject;
class MovieClip;

struct FunctionParameter {
  uint8_t reg = 0;  // 0: a named local
  AtomRef name;
};

struct FunctionDefinition {
  std::string name;
  std::vector<FunctionParameter> params;
  uint8_t registerCount = 0;
  uint16_t flags = 0;
  bool registerBased = false;  // A_DEFINE_FUNCTION2
  uint32_t bodyOffset = 0;     // from the start of the payload
  uint32_t bodySize = 0;
};

// Reads a definition payload; null when the payload is truncated.
std::optional<FunctionDefinition> parseFunctionDefinition(std::span<const uint8_t> payload, bool registerBased);

struct NativeCallRecord {
  ScriptRuntime& rt;
  MovieClip* target = nullptr;
  std::span<const ScriptValue> args;
  ScriptValue thisValue;
  int method = 0;
  ScriptValue result;
  ScriptObject* function = nullptr;
  bool construct = false;
};

using NativeDispatcher = std::function<void(NativeCallRecord&)>;

struct FunctionData {
  // Byte code: the payload and body copied (plus a terminating zero).
  std::vector<uint8_t> code;
  FunctionDefinition definition;
  RefPtr<ConstantPool> pool;
  ScopeChain scope;
  int version = 7;
  // The body decoded for the interpreter, made on the first call.
  RefPtr<DecodedList> decoded;
  // Native.
  NativeDispatcher native;
  int classNumber = -1;
  int methodNumber = -1;
  bool constructor = false;

  bool isNative() const { return static_cast<bool>(native); }
  std::span<const uint8_t> body() const {
    return std::span<const uint8_t>(code).subspan(definition.bodyOffset, definition.bodySize);
  }
};

// A_DEFINE_FUNCTION(2): makes F and its prototype P. `record` holds the
// payload followed by the bytes after it; a body that runs past the end of
// `record` is cut at the end. Null when the payload is malformed.
ScriptObject* makeBytecodeFunction(ScriptRuntime& rt, std::span<const uint8_t> record, size_t payloadSize,
                                   bool registerBased, RefPtr<ConstantPool> pool, const ScopeChain& scope);

// A native function; with `constructor` it also gets a prototype object.
ScriptObject* makeNativeFunction(ScriptRuntime& rt, NativeDispatcher dispatcher, int classNumber = -1,
                                 int methodNumber = -1, bool constructor = false);

// Gives F a `prototype` P (P.__proto__ = Object.prototype) with
// P.constructor = F, both not enumerable and not deletable.
void attachPrototype(ScriptRuntime& rt, ScriptObject* function);

// Calls F with `this` and arguments. Returns false, with an undefined
// result, when F is not a function, the abort flag is set, or the runner
// ran nothing.
bool callFunction(ScriptRuntime& rt, const ScriptValue& function, const ScriptValue& thisValue,
                  std::span<const ScriptValue> args, ScriptValue& result, MovieClip* target = nullptr);

// Calls method `name` of `thisValue` (found by get with the resolve flag);
// an empty name calls thisValue itself. A `super` reference as this calls
// the method found from its prototype (or its __constructor__ when the name
// is empty) with the real object as this.
bool callMethod(ScriptRuntime& rt, const ScriptValue& thisValue, Atom* name, std::span<const ScriptValue> args,
                ScriptValue& result, MovieClip* target = nullptr);

// new F(args): a new object whose __proto__ is F.prototype, with
// __constructor__ = F and, before version 7, constructor = F. The result is
// the new object whatever F returns.
bool construct(ScriptRuntime& rt, const ScriptValue& function, std::span<const ScriptValue> args,
               ScriptValue& result, MovieClip* target = nullptr);

// F run as a constructor on an existing object (a clip's, when its class
// binds): __proto__, constructor and __constructor__ as for new, then
// `beforeBody`, then F's body.
bool constructOn(ScriptRuntime& rt, const ScriptValue& function, const ScriptValue& object,
                 std::span<const ScriptValue> args, MovieClip* target = nullptr,
                 const std::function<void()>& beforeBody = {});

// What a byte-code call sets up before its body runs.
struct CallFrame {
  ScriptValue locals;  // the activation object
  SmallValueArray registers;
  ScopeChain scope;
  ScriptValue thisValue;
  std::vector<ScriptValue> args;
};

struct CallSite {
  ScriptValue thisValue;
  std::span<const ScriptValue> args;
  MovieClip* target = nullptr;       // the current target clip
  MovieClip* closureClip = nullptr;  // the clip that holds F's closure
  ScriptObject* caller = nullptr;    // calling function; null from timeline code
};

CallFrame prepareCallFrame(ScriptRuntime& rt, ScriptObject* function, const CallSite& site);

// The `super` reference for a method: lookups start at `proto`, and calls
// through it keep `thisObject` as this.
ScriptObject* makeSuperReference(ScriptRuntime& rt, const ScriptValue& thisObject, ScriptObject* proto);
ScriptValue superThis(ScriptObject* superRef);

bool instanceOf(ScriptRuntime& rt, const ScriptValue& object, const ScriptValue& constructor);

}  // namespace lumora
