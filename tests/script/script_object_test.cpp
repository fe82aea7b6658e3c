/*
 * Exercises ScriptObject property storage through ScriptEnv, which creates objects and does gets
 * and puts as code of a chosen script version. Lookups depend on that version: names match
 * case-insensitively below 7, visibility bits hide records from some versions, and version-4
 * timeline code stops at the object itself. On top of plain records sit attribute bits,
 * getter/setter pairs from addProperty, watchers, __resolve and the event mask. Long or looping
 * prototype chains abort the runtime.
 */
#include "script/vm/script_object.h"

#include <gtest/gtest.h>

#include "script/vm/event_methods.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::ScriptEnv;

// Keeps each AtomRef in a static vector so the raw Atom* returned stays valid for the whole run;
// the vector grows on every call, duplicates included.
Atom* A(std::string_view name) {
  static std::vector<AtomRef> keep;
  keep.push_back(Atom::intern(name));
  return keep.back().get();
}

TEST(ScriptObjectTest, NamesAreCaseInsensitiveBeforeVersion7) {
  for (int version : {5, 6, 7}) {
    ScriptEnv env(version);
    ScriptValue o = env.obj();
    env.put(o, "Foo", ScriptValue::number(1));
    // Below version 7, "foo" finds the record stored as "Foo"; version 7 compares exactly and
    // finds nothing.
    ScriptValue v = env.get(o, "foo");
    if (version < 7) {
      EXPECT_EQ(v.asNumber(), 1) << version;
    } else {
      EXPECT_TRUE(v.isUndefined()) << version;
    }
  }
}

TEST(ScriptObjectTest, Version7KeepsBothSpellingsAndOlderCodeSeesTheFirst) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "name", ScriptValue::number(1));
  env.put(o, "NAME", ScriptValue::number(2));
  EXPECT_EQ(env.get(o, "name").asNumber(), 1);
  EXPECT_EQ(env.get(o, "NAME").asNumber(), 2);
  env.setVersion(6);
  // Version 6 matches case-insensitively and takes the earlier record, the one stored as "name".
  EXPECT_EQ(env.get(o, "Name").asNumber(), 1);
  env.put(o, "nAmE", ScriptValue::number(3));  // writes the first record
  env.setVersion(7);
  EXPECT_EQ(env.get(o, "name").asNumber(), 3);
  EXPECT_EQ(env.get(o, "NAME").asNumber(), 2);
}

TEST(ScriptObjectTest, AttributeBits) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  ScriptObject* obj = o.asObject();
  // kReadOnly blocks ordinary puts while define still writes. The redefine with 0 keeps the
  // record's bits and changes only the value, so below the record still refuses removal and stays
  // non-enumerable.
  obj->define(env.rt, A("fixed"), ScriptValue::number(1), kReadOnly | kDontDelete | kDontEnum);
  env.put(o, "fixed", ScriptValue::number(2));
  EXPECT_EQ(env.get(o, "fixed").asNumber(), 1);  // read-only ignores plain puts
  obj->define(env.rt, A("fixed"), ScriptValue::number(3), 0);
  EXPECT_EQ(env.get(o, "fixed").asNumber(), 3);  // forced writes succeed
  EXPECT_FALSE(obj->remove(env.rt, A("fixed")));
  env.put(o, "free", ScriptValue::number(1));
  EXPECT_TRUE(obj->remove(env.rt, A("free")));
  // A second remove of the same name finds nothing and returns false.
  EXPECT_FALSE(obj->remove(env.rt, A("free")));
  EXPECT_FALSE(obj->isPropertyEnumerable(env.rt, A("fixed")));
  EXPECT_TRUE(obj->hasOwnProperty(env.rt, A("fixed")));
}

TEST(ScriptObjectTest, VersionVisibilityBits) {
  struct Case {
    uint16_t bits;
    bool seen[4];  // by code of versions 4..7 (4 inside a function)
  };
  const Case cases[] = {
      {0, {true, true, true, true}},
      {kVersion6Only, {false, false, true, true}},
      {kVersion7Only, {false, false, false, true}},
      {kHiddenFromVersion6, {true, true, false, false}},
  };
  for (const auto& c : cases) {
    for (int version = 4; version <= 7; ++version) {
      // inFunction is set so that version 4 searches the prototype too; version-4 timeline code
      // would not (see PrototypeChainsAndTheirLimit).
      ScriptEnv env(version, /*inFunction=*/true);
      ScriptValue proto = env.obj();
      ScriptValue o = env.inheriting(proto);
      env.put(proto, "m", ScriptValue::number(1));
      o.asObject()->define(env.rt, A("m"), ScriptValue::number(2), c.bits);
      // For example, kVersion6Only seen from version 5: the own record is skipped and the
      // prototype's 1 is read.
      double expected = c.seen[version - 4] ? 2 : 1;  // hidden: the search goes on up the chain
      EXPECT_EQ(env.get(o, "m").asNumber(), expected) << c.bits << " v" << version;
    }
  }
}

TEST(ScriptObjectTest, PutsClearVisibilityBitsTheWayOlderCodeExpects) {
  ScriptEnv env(5);
  ScriptValue o = env.obj();
  // Defined as version-6-only, so version 5 sees nothing here until its own put.
  o.asObject()->define(env.rt, A("m"), ScriptValue::number(1), kVersion6Only);
  env.put(o, "m", ScriptValue::number(2));  // a version-5 put makes it visible to version 5
  EXPECT_EQ(env.get(o, "m").asNumber(), 2);

  env.setVersion(7);
  o.asObject()->define(env.rt, A("h"), ScriptValue::number(1), kHiddenFromVersion6);
  // A record hidden from version 6 on does not count as an own property for version 7.
  EXPECT_FALSE(o.asObject()->hasOwnProperty(env.rt, A("h")));
  env.put(o, "h", ScriptValue::number(2));  // the first ordinary put clears 0x100
  EXPECT_TRUE(o.asObject()->hasOwnProperty(env.rt, A("h")));
}

TEST(ScriptObjectTest, PrototypeChainsAndTheirLimit) {
  ScriptEnv env(7);
  ScriptValue base = env.obj();
  env.put(base, "greeting", env.str("hi"));
  ScriptValue mid = env.inheriting(base);
  ScriptValue leaf = env.inheriting(mid);
  EXPECT_EQ(env.text(env.get(leaf, "greeting")), "hi");
  EXPECT_TRUE(base.asObject()->isPrototypeOf(env.rt, leaf));
  EXPECT_FALSE(leaf.asObject()->isPrototypeOf(env.rt, base));

  // Version-4 timeline code never looks past the object itself.
  env.setVersion(4);
  EXPECT_TRUE(env.get(leaf, "greeting").isUndefined());
  env.setVersion(7);

  // A 300-deep chain stops all scripts on the first failed lookup.
  ScriptValue chain = env.obj();
  // Each new object inherits from the previous one, so the valueOf lookup must pass 300 links; it
  // stops with undefined and sets the abort flag.
  for (int i = 0; i < 300; ++i) {
    ScriptValue next = env.inheriting(chain);
    chain = next;
  }
  EXPECT_EQ(env.text(env.get(chain, "valueOf")), "undefined");
  EXPECT_TRUE(env.rt.aborted());
}

TEST(ScriptObjectTest, PrototypeLoopsAbortInsteadOfHanging) {
  ScriptEnv env(7);
  ScriptValue a = env.obj(), b = env.obj();
  a.asObject()->setPrototype(env.rt, b);
  b.asObject()->setPrototype(env.rt, a);
  EXPECT_TRUE(env.get(a, "missing").isUndefined());
  EXPECT_TRUE(env.rt.aborted());
  // The abort flag stays set until cleared, so it is reset here; only then does the check below
  // show that the put aborts on its own.
  env.rt.clearAbort();
  env.put(a, "x", ScriptValue::number(1));  // the inherited-setter search stops too
  EXPECT_TRUE(env.rt.aborted());
}

TEST(ScriptObjectTest, GettersRunWithTheObjectReadAndSettersCreateNothing) {
  ScriptEnv env(7);
  ScriptValue proto = env.obj();
  ScriptValue getter = env.native([](NativeCallRecord& call) {
    ScriptValue tag;
    // The getter reads tag from this, which is the instance being read and not the prototype that
    // holds the accessor.
    call.thisValue.asObject()->get(call.rt, A("tag"), tag, false);
    call.result = tag;
  });
  ScriptValue lastSetThis, lastSetValue;
  ScriptValue setter = env.native([&](NativeCallRecord& call) {
    lastSetThis = call.thisValue;
    lastSetValue = call.args[0];
  });
  ASSERT_TRUE(proto.asObject()->addProperty(env.rt, A("prop"), getter, setter));
  ScriptValue instance = env.inheriting(proto);
  env.put(instance, "tag", env.str("instance"));
  EXPECT_EQ(env.text(env.get(instance, "prop")), "instance");

  env.put(instance, "prop", ScriptValue::number(9));
  EXPECT_EQ(lastSetThis.asObject(), instance.asObject());
  EXPECT_EQ(lastSetValue.asNumber(), 9);
  // The prototype's setter handled the put, so the instance got no own prop record.
  EXPECT_EQ(instance.asObject()->findOwn(A("prop"), 7), nullptr);

  // addProperty checks its arguments.
  EXPECT_FALSE(proto.asObject()->addProperty(env.rt, A("bad"), ScriptValue::number(1), setter));
  EXPECT_FALSE(proto.asObject()->addProperty(env.rt, A("bad"), getter, ScriptValue::number(1)));
  EXPECT_TRUE(proto.asObject()->addProperty(env.rt, A("readOnly"), getter, ScriptValue::null()));
}

TEST(ScriptObjectTest, AccessorRecursionReadsThePlainValue) {
  for (int version : {6, 7}) {
    ScriptEnv env(version);
    ScriptValue o = env.obj();
    int calls = 0;
    // A getter that reads its own property once more from inside.
    ScriptValue getter = env.native([&](NativeCallRecord& call) {
      ++calls;
      ScriptValue inner;
      call.thisValue.asObject()->get(call.rt, A("self"), inner, false);
      // Each nested level adds one to what its inner read returned; an undefined inner read counts
      // as 0.
      call.result = ScriptValue::number(inner.isUndefined() ? 0 : inner.asNumber() + 1);
    });
    ASSERT_TRUE(o.asObject()->addProperty(env.rt, A("self"), getter, ScriptValue::null()));
    double v = env.get(o, "self").asNumber();
    if (version < 7) {
      EXPECT_EQ(calls, 1);  // the inner read sees the plain (undefined) value
      EXPECT_EQ(v, 0);
    } else {
      // After 64 getter calls the innermost read gives the plain undefined, 0, and each of the 63
      // outer levels adds 1, so the result is 63.
      EXPECT_EQ(calls, 64);  // nested up to 64 times, then the plain value
      EXPECT_EQ(v, 63);
    }
  }
}

TEST(ScriptObjectTest, WatchersSeeAndMayReplaceAssignments) {
  ScriptEnv env(7);
  ScriptValue proto = env.obj();
  env.put(proto, "x", ScriptValue::number(10));
  ScriptValue o = env.inheriting(proto);
  std::vector<std::string> seen;
  ScriptValue passThrough = env.native([&](NativeCallRecord& call) {
    seen.push_back(toText(call.rt, call.args[0]) + ":" + toText(call.rt, call.args[1]) + "->" +
                   toText(call.rt, call.args[2]) + "/" + toText(call.rt, call.args[3]));
    // Returning the new value stores it unchanged. The callback gets the name, the old value, the
    // new value and the data given to watch.
    call.result = call.args[2];
  });
  ASSERT_TRUE(o.asObject()->watch(env.rt, A("x"), passThrough, env.str("data")));
  env.put(o, "x", ScriptValue::number(1));
  env.put(o, "x", ScriptValue::number(2));
  EXPECT_EQ(env.get(o, "x").asNumber(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "x:10->1/data");  // old value from the prototype
  EXPECT_EQ(seen[1], "x:1->2/data");

  // A second watch on x replaces the first callback, and its return value is what gets stored.
  ASSERT_TRUE(o.asObject()->watch(env.rt, A("x"), env.returning(env.str("replaced")), ScriptValue()));
  env.put(o, "x", ScriptValue::number(3));
  EXPECT_EQ(env.text(env.get(o, "x")), "replaced");

  EXPECT_TRUE(o.asObject()->unwatch(env.rt, A("x")));
  EXPECT_FALSE(o.asObject()->unwatch(env.rt, A("x")));
  env.put(o, "x", ScriptValue::number(4));
  EXPECT_EQ(env.get(o, "x").asNumber(), 4);
  // Watch needs a function callback and a non-empty name.
  EXPECT_FALSE(o.asObject()->watch(env.rt, A("x"), ScriptValue::number(1), ScriptValue()));
  EXPECT_FALSE(o.asObject()->watch(env.rt, A(""), passThrough, ScriptValue()));
}

TEST(ScriptObjectTest, ResolveAnswersMissingNames) {
  ScriptEnv env(7);
  ScriptValue proto = env.obj();
  ScriptValue exclaim = env.native([](NativeCallRecord& call) {
    call.result = ScriptValue::string(ScriptString::make(toText(call.rt, call.args[0]) + "!", 7));
  });
  env.put(proto, "__resolve", exclaim);
  ScriptValue o = env.inheriting(proto);
  env.put(o, "real", ScriptValue::number(1));
  // The prototype's __resolve is called with the missing name and its result becomes the value;
  // names that exist never reach it.
  EXPECT_EQ(env.text(env.get(o, "x")), "x!");
  EXPECT_EQ(env.get(o, "real").asNumber(), 1);
  ScriptValue v;
  // With resolve set to false, the get reports failure instead of calling __resolve.
  EXPECT_FALSE(o.asObject()->get(env.rt, A("x"), v, /*resolve=*/false));
}

TEST(ScriptObjectTest, EnumerationOrderAndShadowing) {
  ScriptEnv env(7);
  ScriptValue proto = env.obj();
  env.put(proto, "a", ScriptValue::number(1));
  env.put(proto, "b", ScriptValue::number(1));
  env.put(proto, "c", ScriptValue::number(1));
  ScriptValue o = env.inheriting(proto);
  env.put(o, "z", ScriptValue::number(1));
  env.put(o, "b", ScriptValue::number(2));
  o.asObject()->define(env.rt, A("c"), ScriptValue::number(2), kDontEnum);  // does not hide proto's c
  o.asObject()->define(env.rt, A("hidden"), ScriptValue::number(2), kVersion7Only);  // visibility not consulted
  std::vector<std::string> names;
  for (const AtomRef& a : o.asObject()->enumerate(env.rt)) names.emplace_back(a->name());
  // Own enumerable names come first in insertion order, then the prototype's names not yet listed.
  // Own b shadows the prototype's b, but own c is DontEnum, so the prototype's c still shows.
  EXPECT_EQ(names, (std::vector<std::string>{"z", "b", "hidden", "a", "c"}));
}

TEST(ScriptObjectTest, EventMaskFollowsPutsAndDeletes) {
  ScriptEnv env(6);
  ScriptValue o = env.obj();
  ScriptObject* obj = o.asObject();
  env.put(o, "onEnterFrame", ScriptValue::number(1));
  env.put(o, "ONPRESS", ScriptValue::number(1));  // version 6 matches names case-insensitively
  env.put(o, "onSomethingElse", ScriptValue::number(1));
  // Each recognized event name sets one bit, here bit 1 for onEnterFrame and bit 10 for onPress;
  // other names set none.
  EXPECT_EQ(obj->eventMask(), (1u << 1) | (1u << 10));
  obj->remove(env.rt, A("onEnterFrame"));
  EXPECT_EQ(obj->eventMask(), 1u << 10);
  // eventMethodName maps a bit index back to its name and gives null where no event sits.
  EXPECT_STREQ(eventMethodName(23), "onLoadError");
  EXPECT_EQ(eventMethodName(17), nullptr);
}

TEST(ScriptObjectTest, DeletingTheProtoLinkCutsTheChain) {
  ScriptEnv env(7);
  ScriptValue proto = env.obj();
  env.put(proto, "p", ScriptValue::number(1));
  ScriptValue o = env.inheriting(proto);
  EXPECT_EQ(env.get(o, "p").asNumber(), 1);
  // __proto__ can be removed like a plain property, which drops the link.
  EXPECT_TRUE(o.asObject()->remove(env.rt, A("__proto__")));
  EXPECT_TRUE(env.get(o, "p").isUndefined());
  env.put(o, "__proto__", proto);  // a put re-links it
  EXPECT_EQ(env.get(o, "p").asNumber(), 1);
}

TEST(ScriptObjectTest, AGetterMayDeleteItsOwnProperty) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  ScriptValue getter = env.native([](NativeCallRecord& call) {
    call.thisValue.asObject()->remove(call.rt, A("gone"));
    call.result = ScriptValue::number(5);
  });
  ASSERT_TRUE(o.asObject()->addProperty(env.rt, A("gone"), getter, ScriptValue::null()));
  EXPECT_EQ(env.get(o, "gone").asNumber(), 5);
  // The getter removed its own property during the first read, so the second read finds nothing.
  EXPECT_TRUE(env.get(o, "gone").isUndefined());
}

TEST(ScriptObjectTest, SetAttributesChangesOneRecord) {
  ScriptEnv env(7);
  ScriptValue o = env.obj();
  env.put(o, "x", ScriptValue::number(1));
  // setAttributes takes the name, the version, the bits to set and the bits to clear, and changes
  // them on the one record it finds; here x becomes read-only and non-enumerable.
  EXPECT_TRUE(o.asObject()->setAttributes(A("x"), 7, kReadOnly | kDontEnum, 0));
  env.put(o, "x", ScriptValue::number(2));
  EXPECT_EQ(env.get(o, "x").asNumber(), 1);
  EXPECT_TRUE(o.asObject()->setAttributes(A("x"), 7, 0, kReadOnly));
  env.put(o, "x", ScriptValue::number(2));
  EXPECT_EQ(env.get(o, "x").asNumber(), 2);
  // An absent name changes nothing and returns false.
  EXPECT_FALSE(o.asObject()->setAttributes(A("y"), 7, kReadOnly, 0));
}

}  // namespace
}  // namespace lumora
