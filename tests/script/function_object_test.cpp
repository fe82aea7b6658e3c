/*
 * Checks how function objects are built, called and prepared for a call. The definition helper
 * writes the byte layout of a function definition, and bytecodeFunction turns it into a function
 * with makeBytecodeFunction. The tests parse those bytes, construct instances, and call both
 * natives and bytecode, which goes through the runtime's runner. They also inspect the registers,
 * locals and scope of a prepared call frame. Super references and instanceOf are checked on
 * prototype chains built by hand.
 */
#include "script/vm/function_object.h"

#include <gtest/gtest.h>

#include "fake_clip.h"
#include "script/vm/common_names.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::FakeClip;
using test::ScriptEnv;

// One parameter entry. reg is written only in the register-based form, where 0 keeps the parameter
// out of registers.
struct Param {
  uint8_t reg;
  const char* name;
};

// A definition record's payload followed by its body.
std::vector<uint8_t> definition(const char* name, std::vector<Param> params, bool registerBased, uint8_t registers,
                                uint16_t flags, std::vector<uint8_t> body, size_t* payloadSize) {
  // The name goes out with its terminating zero, so an empty name is a single zero byte.
  std::vector<uint8_t> out(name, name + strlen(name) + 1);
  // Writes 16-bit values low byte first, so 0x0105 becomes 05 01.
  auto u16 = [&](uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
  };
  u16(static_cast<uint16_t>(params.size()));
  // Register count and flags exist only in the register-based form; the plain form goes from the
  // parameter count straight to the names.
  if (registerBased) {
    out.push_back(registers);
    u16(flags);
  }
  for (const Param& p : params) {
    if (registerBased) out.push_back(p.reg);
    out.insert(out.end(), p.name, p.name + strlen(p.name) + 1);
  }
  // payloadSize is taken after the body length and before the body, so it is the offset where the
  // body starts. For "area" with w and h in plain form it is 5 + 2 + 2 + 2 + 2 = 13.
  u16(static_cast<uint16_t>(body.size()));
  *payloadSize = out.size();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Builds a function named f whose body is one zero byte, with an empty closure chain. Tests pass
// registerBased false to get the plain form.
ScriptValue bytecodeFunction(ScriptEnv& env, std::vector<Param> params, uint8_t registers, uint16_t flags,
                             bool registerBased = true) {
  size_t payload = 0;
  auto bytes = definition("f", std::move(params), registerBased, registers, flags, {0x00}, &payload);
  return ScriptValue::object(makeBytecodeFunction(env.rt, bytes, payload, registerBased, nullptr, ScopeChain()));
}

TEST(FunctionObjectTest, ParsesBothDefinitionForms) {
  size_t payload = 0;
  auto bytes = definition("area", {{0, "w"}, {0, "h"}}, false, 0, 0, {1, 2, 3}, &payload);
  auto def = parseFunctionDefinition(std::span(bytes).first(payload), false);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->name, "area");
  ASSERT_EQ(def->params.size(), 2u);
  EXPECT_EQ(def->params[1].name->name(), "h");
  EXPECT_EQ(def->bodySize, 3u);
  // The body follows the payload, so its offset equals the payload length.
  EXPECT_EQ(def->bodyOffset, payload);

  // Register form with an empty name and an empty body. The payload is 1 + 2 + 1 + 2 + 3 + 3 + 2 =
  // 14 bytes, so the loop below tries the 14 cut lengths 0 through 13.
  bytes = definition("", {{2, "x"}, {0, "y"}}, true, 5, 0x0105, {}, &payload);
  def = parseFunctionDefinition(std::span(bytes).first(payload), true);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->registerCount, 5);
  EXPECT_EQ(def->flags, 0x0105);
  EXPECT_EQ(def->params[0].reg, 2);
  EXPECT_EQ(def->params[1].reg, 0);

  // Every truncation of the payload is refused.
  for (size_t cut = 0; cut < payload; ++cut)
    EXPECT_FALSE(parseFunctionDefinition(std::span(bytes).first(cut), true)) << cut;
}

// A new function gets a prototype object whose constructor points back to it. The prototype
// property can be neither enumerated nor removed, and the two objects chain to the global Function
// and Object prototypes.
TEST(FunctionObjectTest, DefinitionMakesFunctionAndPrototype) {
  ScriptEnv env(7);
  size_t payload = 0;
  auto bytes = definition("f", {}, false, 0, 0, {0x96, 0x00}, &payload);
  ScriptValue f = ScriptValue::object(makeBytecodeFunction(env.rt, bytes, payload, false, nullptr, ScopeChain()));
  ASSERT_TRUE(f.isObject());
  FunctionData* data = f.asObject()->function();
  EXPECT_EQ(data->body().size(), 2u);
  EXPECT_EQ(data->code.back(), 0);  // terminated copy
  ScriptValue proto = env.get(f, "prototype");
  ASSERT_TRUE(proto.isObject());
  EXPECT_EQ(env.get(proto, "constructor").asObject(), f.asObject());
  EXPECT_FALSE(f.asObject()->isPropertyEnumerable(env.rt, names::prototype()));
  EXPECT_FALSE(f.asObject()->remove(env.rt, names::prototype()));
  EXPECT_EQ(f.asObject()->prototype(env.rt), globalPrototype(env.rt, names::function()));
  EXPECT_EQ(proto.asObject()->prototype(env.rt), globalPrototype(env.rt, names::object()));
  EXPECT_STREQ(typeName(f), "function");
}

TEST(FunctionObjectTest, ABodyLongerThanItsBufferIsCut) {
  ScriptEnv env(7);
  size_t payload = 0;
  // The definition declares four body bytes but the buffer keeps only two past the payload, so the
  // function holds just those two. A payload offset beyond the buffer yields no function at all.
  auto bytes = definition("f", {}, false, 0, 0, {1, 2, 3, 4}, &payload);
  bytes.resize(payload + 2);  // the tag ends inside the body
  ScriptValue f = ScriptValue::object(makeBytecodeFunction(env.rt, bytes, payload, false, nullptr, ScopeChain()));
  ASSERT_TRUE(f.isObject());
  EXPECT_EQ(f.asObject()->function()->body().size(), 2u);
  EXPECT_EQ(makeBytecodeFunction(env.rt, bytes, bytes.size() + 1, false, nullptr, ScopeChain()), nullptr);
}

// Constructing sets __constructor__ in every version, and only below version 7 also adds an own
// constructor property marked DontEnum. In both versions the new object enumerates nothing, so
// neither link shows in enumeration.
TEST(FunctionObjectTest, NewSetsConstructorLinksByVersion) {
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    ScriptValue f = bytecodeFunction(env, {}, 0, 0, false);
    ScriptValue made;
    ASSERT_TRUE(construct(env.rt, f, {}, made));
    ASSERT_TRUE(made.isObject());
    EXPECT_EQ(env.get(made, "__constructor__").asObject(), f.asObject()) << version;
    PropertyRecord* own = made.asObject()->findOwn(names::constructor(), version);
    if (version < 7) {
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(own->value.asObject(), f.asObject());
      EXPECT_TRUE(own->attributes & kDontEnum);
    } else {
      EXPECT_EQ(own, nullptr);
    }
    EXPECT_EQ(made.asObject()->prototype(env.rt), env.get(f, "prototype").asObject());
    EXPECT_TRUE(instanceOf(env.rt, made, f));
    EXPECT_TRUE(made.asObject()->enumerate(env.rt).empty());
  }
}

// The native adds its arguments as numbers, so 1 and "2" give 3, and it adds 100 when this is an
// object. Called as a method of o, it therefore gives 103.
TEST(FunctionObjectTest, NativeFunctionsReceiveThisAndArguments) {
  ScriptEnv env(7);
  ScriptValue sum = env.native([](NativeCallRecord& call) {
    double total = 0;
    for (const ScriptValue& a : call.args) total += toNumber(call.rt, a);
    call.result = ScriptValue::number(total + (call.thisValue.isObject() ? 100 : 0));
  });
  ScriptValue args[] = {ScriptValue::number(1), env.str("2")};
  ScriptValue result;
  ASSERT_TRUE(callFunction(env.rt, sum, ScriptValue(), args, result));
  EXPECT_EQ(result.asNumber(), 3);
  ScriptValue o = env.obj();
  env.put(o, "sum", sum);
  ASSERT_TRUE(callMethod(env.rt, o, Atom::intern("sum").get(), args, result));
  EXPECT_EQ(result.asNumber(), 103);
  // Not a function, or aborted: undefined and nothing runs.
  EXPECT_FALSE(callMethod(env.rt, o, Atom::intern("missing").get(), args, result));
  EXPECT_TRUE(result.isUndefined());
  // With the runtime aborted, even a valid function call fails and leaves the result undefined.
  env.rt.setAbort();
  EXPECT_FALSE(callFunction(env.rt, sum, ScriptValue(), args, result));
  EXPECT_TRUE(result.isUndefined());
}

// Records each bytecode call the runtime hands it and always answers 7, so tests can see what
// reached the runner.
class RecordingRunner : public BytecodeRunner {
 public:
  bool runFunction(ScriptRuntime& rt, const FunctionCall& call, ScriptValue& result) override {
    ++calls;
    construct = call.construct;
    argCount = call.args.size();
    result = ScriptValue::number(7);
    return true;
  }
  int calls = 0;
  bool construct = false;
  size_t argCount = 0;
};

TEST(FunctionObjectTest, ByteCodeCallsGoThroughTheRunner) {
  ScriptEnv env(7);
  ScriptValue f = bytecodeFunction(env, {}, 0, 0, false);
  ScriptValue result;
  EXPECT_FALSE(callFunction(env.rt, f, ScriptValue(), {}, result));  // the stand-in runs nothing
  EXPECT_TRUE(result.isUndefined());

  RecordingRunner runner;
  env.rt.setRunner(&runner);
  ScriptValue arg = ScriptValue::number(1);
  ASSERT_TRUE(callFunction(env.rt, f, ScriptValue(), std::span(&arg, 1), result));
  EXPECT_EQ(result.asNumber(), 7);
  EXPECT_EQ(runner.argCount, 1u);
  // construct goes through the same runner, flagged as a construction.
  ASSERT_TRUE(construct(env.rt, f, {}, result));
  EXPECT_TRUE(runner.construct);
  EXPECT_TRUE(result.isObject());  // the constructed object, not the returned 7
  // The runner is a local, so it is cleared from the runtime before it goes out of scope.
  env.rt.setRunner(nullptr);
}

// With 8 registers, the six preload flags fill registers 1 to 6 in the order this, arguments,
// super, _root, _parent, _global, and register 0 stays undefined. Parameter a was given register
// 7, while b and c, given register 0, become locals.
TEST(FunctionObjectTest, CallFramePlacesParametersAndPreloads) {
  ScriptEnv env(7);
  FakeClip root(env.rt, "_level0");
  FakeClip child(env.rt, "_level0.child");
  child.parent = &root;
  const uint16_t flags = kPreloadThis | kPreloadArguments | kPreloadSuper | kPreloadRoot | kPreloadParent |
                         kPreloadGlobal;
  ScriptValue f = bytecodeFunction(env, {{7, "a"}, {0, "b"}, {0, "c"}}, 8, flags);
  ScriptValue self = env.obj();
  ScriptValue args[] = {ScriptValue::number(1), ScriptValue::number(2)};
  // The call runs on behalf of child, whose parent is root, so both _root and _parent resolve to
  // root.
  CallSite site{self, args, &child, nullptr, nullptr};
  CallFrame frame = prepareCallFrame(env.rt, f.asObject(), site);

  ASSERT_EQ(frame.registers.size(), 8u);
  EXPECT_TRUE(frame.registers[0].isUndefined());
  EXPECT_EQ(frame.registers[1].asObject(), self.asObject());     // this
  ASSERT_TRUE(frame.registers[2].isObject());                    // arguments
  EXPECT_EQ(env.get(frame.registers[2], "length").asNumber(), 2);
  EXPECT_EQ(env.get(frame.registers[2], "callee").asObject(), f.asObject());
  EXPECT_TRUE(env.get(frame.registers[2], "caller").isNull());
  EXPECT_EQ(frame.registers[3].asObject()->kind(), kSuperReference);  // super
  EXPECT_EQ(frame.registers[4].asClip(), &root);                 // _root
  EXPECT_EQ(frame.registers[5].asClip(), &root);                 // _parent
  EXPECT_EQ(frame.registers[6].asObject(), env.rt.global());     // _global
  EXPECT_EQ(frame.registers[7].asNumber(), 1);                   // parameter a

  ScriptObject* locals = frame.locals.asObject();
  EXPECT_EQ(env.get(frame.locals, "b").asNumber(), 2);
  EXPECT_NE(locals->findOwn(Atom::intern("c").get(), 7), nullptr);  // missing argument: undefined local
  EXPECT_EQ(locals->findOwn(names::thisName(), 7), nullptr);        // went to a register
  EXPECT_EQ(locals->findOwn(names::arguments(), 7), nullptr);
  EXPECT_EQ(frame.scope.size(), 1u);  // the (empty) closure chain plus the locals
}

// In the plain form with no flags, this, the parameters and super are ordinary locals. arguments
// is created on its first read and then kept. Setting the three suppress flags instead leaves this
// undefined, no arguments and an empty locals object.
TEST(FunctionObjectTest, CallFrameLocalsAndSuppressedValues) {
  ScriptEnv env(7);
  ScriptValue plain = bytecodeFunction(env, {{0, "x"}}, 0, 0, false);
  ScriptValue self = env.obj();
  ScriptValue args[] = {ScriptValue::number(5), ScriptValue::number(6)};
  CallFrame frame = prepareCallFrame(env.rt, plain.asObject(), CallSite{self, args, nullptr, nullptr, nullptr});
  EXPECT_TRUE(frame.registers.empty());
  EXPECT_EQ(env.get(frame.locals, "this").asObject(), self.asObject());
  EXPECT_EQ(env.get(frame.locals, "x").asNumber(), 5);
  ScriptValue arguments = env.get(frame.locals, "arguments");  // made on first read
  ASSERT_TRUE(arguments.isObject());
  EXPECT_EQ(env.get(arguments, "1").asNumber(), 6);
  EXPECT_EQ(env.get(frame.locals, "arguments").asObject(), arguments.asObject());  // and only once
  EXPECT_TRUE(env.get(frame.locals, "super").isObject());

  ScriptValue bare = bytecodeFunction(env, {}, 2, kSuppressThis | kSuppressArguments | kSuppressSuper);
  frame = prepareCallFrame(env.rt, bare.asObject(), CallSite{self, args, nullptr, nullptr, nullptr});
  EXPECT_TRUE(frame.thisValue.isUndefined());
  EXPECT_TRUE(frame.args.empty());
  EXPECT_EQ(frame.locals.asObject()->recordCount(), 0u);
}

// In version 5 a call's scope has three entries, indexed 0 to 2: the global object, the calling
// clip's object, then the locals.
TEST(FunctionObjectTest, Version5CallsSeeGlobalTheClipAndTheLocals) {
  ScriptEnv env(5);
  FakeClip clip(env.rt, "_level0", ClipKind::Sprite, 5);
  ScriptValue f = bytecodeFunction(env, {}, 0, 0, false);
  CallFrame frame = prepareCallFrame(env.rt, f.asObject(), CallSite{ScriptValue(), {}, &clip, nullptr, nullptr});
  ASSERT_EQ(frame.scope.size(), 3u);
  EXPECT_EQ(frame.scope.resolve(env.rt, 0), env.rt.global());
  EXPECT_EQ(frame.scope.resolve(env.rt, 1), clip.scriptObject());
  EXPECT_EQ(frame.scope.resolve(env.rt, 2), frame.locals.asObject());
}

// self inherits from derivedProto, which inherits from baseProto. A super reference built on
// baseProto finds describe there rather than the derived override. It calls describe with self as
// this, so the native returns self.
TEST(FunctionObjectTest, SuperCallsReachTheMethodOneLevelUp) {
  ScriptEnv env(7);
  ScriptValue baseProto = env.obj();
  env.put(baseProto, "describe", env.native([](NativeCallRecord& call) { call.result = call.thisValue; }));
  ScriptValue derivedProto = env.inheriting(baseProto);
  env.put(derivedProto, "describe", env.returning(env.str("derived")));
  ScriptValue self = env.inheriting(derivedProto);

  ScriptValue superRef = ScriptValue::object(makeSuperReference(env.rt, self, baseProto.asObject()));
  ScriptValue result;
  ASSERT_TRUE(callMethod(env.rt, superRef, Atom::intern("describe").get(), {}, result));
  EXPECT_EQ(result.asObject(), self.asObject());  // base's method, with the real this
}

// instanceOf follows the object's prototype chain and each prototype's interfaces list; a
// non-object on either side gives false.
TEST(FunctionObjectTest, InstanceOfFollowsPrototypesAndInterfaces) {
  ScriptEnv env(7);
  ScriptValue shape = bytecodeFunction(env, {}, 0, 0, false);
  ScriptValue drawable = bytecodeFunction(env, {}, 0, 0, false);
  ScriptValue other = bytecodeFunction(env, {}, 0, 0, false);
  ScriptValue made;
  construct(env.rt, shape, {}, made);
  EXPECT_TRUE(instanceOf(env.rt, made, shape));
  EXPECT_FALSE(instanceOf(env.rt, made, drawable));
  // Listing drawable's prototype as an interface of shape's prototype makes existing instances of
  // shape count as drawable too.
  env.get(shape, "prototype").asObject()->interfaces().push_back(env.get(drawable, "prototype"));
  EXPECT_TRUE(instanceOf(env.rt, made, drawable));
  EXPECT_FALSE(instanceOf(env.rt, made, other));
  EXPECT_FALSE(instanceOf(env.rt, ScriptValue::number(1), shape));
  EXPECT_FALSE(instanceOf(env.rt, made, ScriptValue::number(1)));
}

}  // namespace
}  // namespace lumora
