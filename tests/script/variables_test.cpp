/*
 * Tests how a variable name is resolved against a NameScope, which pairs an optional ScopeChain
 * with a target clip. scopeObjects lists the objects searched, innermost first, and
 * lookupVariable, setVariable and deleteVariable search in that order. The cases cover how the
 * target, the runtime's registering flag and the script version change the list, and which holder
 * an assignment or delete reaches. They also cover setters inherited through a prototype and
 * dotted paths. Each test builds a ScriptEnv at a version and a FakeClip as target, and most build
 * a Timeline whose chain is _global, then the clip, then a locals object.
 */
#include "script/vm/variables.h"

#include <gtest/gtest.h>

#include "fake_clip.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::FakeClip;
using test::ScriptEnv;

// Timeline code's chain: _global, the owning clip, the locals.
struct Timeline {
  // Entries are added outermost first, and scopeObjects reports them reversed, so the locals
  // object added last is searched first.
  Timeline(ScriptEnv& env, FakeClip& clip) : locals(env.obj()) {
    chain.add(ScriptValue::object(env.rt.global()));
    chain.add(ScriptValue::clip(&clip));
    chain.add(locals);
  }
  ScriptValue locals;
  ScopeChain chain;
};

TEST(VariablesTest, ScopeListByKindOfCode) {
  ScriptEnv env(6);
  FakeClip clip(env.rt, "_level0");
  FakeClip other(env.rt, "_level0.other");
  Timeline timeline(env, clip);
  auto list = scopeObjects(env.rt, NameScope{&timeline.chain, &clip});
  EXPECT_EQ(list, (std::vector<ScriptObject*>{timeline.locals.asObject(), clip.scriptObject(), env.rt.global()}));
  // A changed target replaces the timeline entry.
  list = scopeObjects(env.rt, NameScope{&timeline.chain, &other});
  EXPECT_EQ(list[1], other.scriptObject());
  // ... except while the built-in classes are registered.
  env.rt.registering = true;
  // With registering set, the chain's own clip stays in place. The flag is cleared afterwards so
  // the later checks see normal resolution.
  EXPECT_EQ(scopeObjects(env.rt, NameScope{&timeline.chain, &other})[1], clip.scriptObject());
  env.rt.registering = false;
  // Without a chain: the target, then _global.
  list = scopeObjects(env.rt, NameScope{nullptr, &clip});
  EXPECT_EQ(list, (std::vector<ScriptObject*>{clip.scriptObject(), env.rt.global()}));
  // Version-4 timeline code: the target alone.
  env.setVersion(4);
  EXPECT_EQ(scopeObjects(env.rt, NameScope{&timeline.chain, &clip}),
            (std::vector<ScriptObject*>{clip.scriptObject()}));
}

TEST(VariablesTest, LookupFindsTheInnermostHolder) {
  ScriptEnv env(6);
  FakeClip clip(env.rt, "_level0");
  Timeline timeline(env, clip);
  NameScope scope{&timeline.chain, &clip};
  env.put(ScriptValue::object(env.rt.global()), "shared", env.str("global"));
  EXPECT_EQ(env.text(lookupVariable(env.rt, scope, "shared")), "global");
  env.put(ScriptValue::clip(&clip), "shared", env.str("clip"));
  // The name differs from the stored one only in case, yet version 6 finds the clip's entry, which
  // now hides _global's.
  EXPECT_EQ(env.text(lookupVariable(env.rt, scope, "Shared")), "clip");  // version 6: any case
  env.put(timeline.locals, "shared", env.str("local"));
  EXPECT_EQ(env.text(lookupVariable(env.rt, scope, "shared")), "local");
  EXPECT_TRUE(lookupVariable(env.rt, scope, "nowhere").isUndefined());
}

TEST(VariablesTest, AssignmentsInsideFunctionsLandOnTheTimeline) {
  ScriptEnv env(6);
  FakeClip clip(env.rt, "_level0");
  // A function's chain: the closure (global, clip, timeline locals) and its own locals.
  Timeline timeline(env, clip);
  // This is a copy, so adding the function's locals leaves timeline.chain as it was.
  ScopeChain chain = timeline.chain;
  ScriptValue functionLocals = env.obj();
  chain.add(functionLocals);
  NameScope scope{&chain, &clip};

  env.put(ScriptValue::object(env.rt.global()), "counter", ScriptValue::number(1));
  // Only _global holds counter, yet the assignment leaves _global's value alone and creates
  // counter on the clip.
  setVariable(env.rt, scope, "counter", ScriptValue::number(2));
  EXPECT_EQ(env.get(ScriptValue::object(env.rt.global()), "counter").asNumber(), 1);  // _global untouched
  EXPECT_EQ(env.get(ScriptValue::clip(&clip), "counter").asNumber(), 2);             // a timeline variable

  env.put(functionLocals, "local", ScriptValue::number(0));  // declared with A_DEFINE_LOCAL
  setVariable(env.rt, scope, "local", ScriptValue::number(5));
  EXPECT_EQ(env.get(functionLocals, "local").asNumber(), 5);
  EXPECT_EQ(clip.scriptObject()->findOwn(Atom::intern("local").get(), 6), nullptr);

  // A delete removes the name from the innermost holder and reports false once nothing in scope
  // holds it.
  EXPECT_TRUE(deleteVariable(env.rt, scope, "local"));
  EXPECT_FALSE(deleteVariable(env.rt, scope, "local"));
  EXPECT_TRUE(deleteVariable(env.rt, scope, "counter"));  // the timeline's
  // Removing the clip's counter uncovers _global's, so lookup reads 1 again.
  EXPECT_EQ(lookupVariable(env.rt, scope, "counter").asNumber(), 1);  // _global's again
}

TEST(VariablesTest, InheritedSettersTakeAssignments) {
  ScriptEnv env(7);
  FakeClip clip(env.rt, "_level0");
  Timeline timeline(env, clip);
  ScriptValue captured;
  ScriptValue proto = env.obj();
  // The getter returns undefined, and the native setter stores its first argument so the test can
  // see the assignment reach it.
  proto.asObject()->addProperty(env.rt, Atom::intern("x").get(), env.returning(ScriptValue()),
                                env.native([&](NativeCallRecord& call) { captured = call.args[0]; }));
  timeline.locals.asObject()->setPrototype(env.rt, proto);
  setVariable(env.rt, NameScope{&timeline.chain, &clip}, "x", ScriptValue::number(3));
  EXPECT_EQ(captured.asNumber(), 3);
  EXPECT_EQ(clip.scriptObject()->findOwn(Atom::intern("x").get(), 7), nullptr);
}

TEST(VariablesTest, DottedNamesWalkObjects) {
  ScriptEnv env(6);
  FakeClip clip(env.rt, "_level0");
  Timeline timeline(env, clip);
  NameScope scope{&timeline.chain, &clip};
  ScriptValue a = env.obj(), b = env.obj();
  env.put(a, "b", b);
  env.put(ScriptValue::clip(&clip), "a", a);
  // The path is walked from the clip's a to b, and only the last part, c, is assigned, on b.
  setVariable(env.rt, scope, "a.b.c", ScriptValue::number(9));
  EXPECT_EQ(env.get(b, "c").asNumber(), 9);
  EXPECT_EQ(lookupVariable(env.rt, scope, "a.b.c").asNumber(), 9);
  // Version-4 code has no dot syntax: the whole text is one name.
  env.setVersion(4);
  EXPECT_TRUE(lookupVariable(env.rt, scope, "a.b.c").isUndefined());
}

}  // namespace
}  // namespace lumora
