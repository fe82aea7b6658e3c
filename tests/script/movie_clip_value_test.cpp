/*
 * Checks script values that refer to clips. Conversions go through the clip's dot path and its
 * script object. The handle answers null once the clip is destroyed, equality compares paths, and
 * typeof depends on the clip kind. Writes to clip variables are recorded for bound fields until
 * the runtime forgets them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fake_clip.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::FakeClip;
using test::ScriptEnv;

// In versions 5 and 7 alike, a clip value reads as its path, is true, is NaN as a number, and
// converts to its clip's script object.
TEST(MovieClipValueTest, ConvertsThroughItsPath) {
  for (int version : {5, 7}) {
    ScriptEnv env(version);
    FakeClip clip(env.rt, "_level0.menu.button1");
    ScriptValue v = ScriptValue::clip(&clip);
    EXPECT_EQ(env.text(v), "_level0.menu.button1");
    EXPECT_TRUE(toBoolean(env.rt, v));
    EXPECT_TRUE(std::isnan(toNumber(env.rt, v)));
    EXPECT_STREQ(typeName(v), "movieclip");
    EXPECT_EQ(toObject(env.rt, v), clip.scriptObject());
  }
}

// Destroying the clip detaches its handle. The value stays a clip value, but it gives a null clip,
// an empty string and no object.
TEST(MovieClipValueTest, TheHandleOutlivesTheClip) {
  ScriptEnv env(7);
  ScriptValue v;
  {
    FakeClip clip(env.rt, "_level0.gone");
    v = ScriptValue::clip(&clip);
    ASSERT_EQ(v.asClip(), &clip);
  }
  EXPECT_TRUE(v.isClip());
  EXPECT_EQ(v.asClip(), nullptr);
  EXPECT_EQ(env.text(v), "");
  EXPECT_EQ(toObject(env.rt, v), nullptr);
}

// A pointer accessor used on a value of another kind gives null, never the
// payload of that kind read as the wrong type.
TEST(MovieClipValueTest, PointerAccessorsAnswerOnlyForTheirOwnKind) {
  ScriptEnv env(7);
  FakeClip clip(env.rt, "_level0.c");
  ScriptObject* object = env.rt.heap().create(nullptr);
  ASSERT_NE(object, nullptr);
  // Each row says which of asString, asObject and asClipHandle should answer non-null for its
  // value.
  const struct {
    const char* name;
    ScriptValue value;
    bool string, object, clip;
  } kCases[] = {
      {"number", ScriptValue::number(1e300), false, false, false},
      {"boolean", ScriptValue::boolean(true), false, false, false},
      {"string", env.str("text"), true, false, false},
      {"object", ScriptValue::object(object), false, true, false},
      {"clip", ScriptValue::clip(&clip), false, false, true},
      {"null", ScriptValue::null(), false, false, false},
      {"undefined", ScriptValue::undefined(), false, false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.value.asString() != nullptr, c.string) << c.name;
    EXPECT_EQ(c.value.asObject() != nullptr, c.object) << c.name;
    EXPECT_EQ(c.value.asClipHandle() != nullptr, c.clip) << c.name;
  }
  EXPECT_EQ(ScriptValue::object(object).asObject(), object);
}

// Equality goes by dot path. A clip built again under the same path equals the old value under
// both equals and strictEquals, while a different path or a string with the same text does not.
TEST(MovieClipValueTest, ClipsWithTheSamePathAreEqual) {
  ScriptEnv env(7);
  FakeClip a(env.rt, "_level0.menu");
  ScriptValue old = ScriptValue::clip(&a);
  FakeClip b(env.rt, "_level0.menu");  // reloaded under the same path
  FakeClip c(env.rt, "_level0.other");
  EXPECT_TRUE(equals(env.rt, old, ScriptValue::clip(&b)));
  EXPECT_TRUE(strictEquals(old, ScriptValue::clip(&b)));
  EXPECT_FALSE(equals(env.rt, old, ScriptValue::clip(&c)));
  EXPECT_FALSE(equals(env.rt, old, env.str("_level0.menu")));
}

// Only the default Sprite kind is "movieclip" to typeof, as the first test shows; text fields,
// buttons and videos report "object".
TEST(MovieClipValueTest, FieldsButtonsAndVideosAreObjectsToTypeof) {
  ScriptEnv env(7);
  FakeClip field(env.rt, "_level0.t", ClipKind::EditText);
  FakeClip button(env.rt, "_level0.b", ClipKind::Button);
  FakeClip video(env.rt, "_level0.v", ClipKind::Video);
  EXPECT_STREQ(typeName(ScriptValue::clip(&field)), "object");
  EXPECT_STREQ(typeName(ScriptValue::clip(&button)), "object");
  EXPECT_STREQ(typeName(ScriptValue::clip(&video)), "object");
}

// A constructor registered on the global object as MovieClip, given a prototype by
// attachPrototype, supplies the prototype of a clip created afterwards, so play is found through
// it.
TEST(MovieClipValueTest, AClipsObjectInheritsMovieClipPrototype) {
  ScriptEnv env(7);
  ScriptValue movieClipCtor = env.native([](NativeCallRecord&) {});
  attachPrototype(env.rt, movieClipCtor.asObject());
  env.put(ScriptValue::object(env.rt.global()), "MovieClip", movieClipCtor);
  ScriptValue proto = env.get(movieClipCtor, "prototype");
  env.put(proto, "play", env.str("method"));
  FakeClip clip(env.rt, "_level0.c");
  EXPECT_EQ(env.text(env.get(ScriptValue::clip(&clip), "play")), "method");
  EXPECT_EQ(clip.scriptObject()->prototype(env.rt), proto.asObject());
}

// The second write to score finds its record already noted, so the list holds one entry. That
// entry's bound path is the clip path plus the variable name.
TEST(MovieClipValueTest, ClipVariablesAreNotedForBoundFields) {
  ScriptEnv env(7);
  FakeClip clip(env.rt, "_level0.form");
  env.put(ScriptValue::clip(&clip), "score", ScriptValue::number(10));
  env.put(ScriptValue::clip(&clip), "score", ScriptValue::number(11));
  ASSERT_EQ(env.rt.changedVariables().size(), 1u);
  PropertyRecord* r = env.rt.changedVariables()[0].get();
  EXPECT_EQ(r->boundPath, "_level0.form.score");
  EXPECT_TRUE(r->attributes & kChangedVariable);
  // Forgotten after a script run, a variable is noted again when it next
  // changes: the set never outgrows one run's changes.
  env.rt.forgetChangedVariables();
  EXPECT_TRUE(env.rt.changedVariables().empty());
  EXPECT_FALSE(r->attributes & kChangedVariable);
  env.put(ScriptValue::clip(&clip), "score", ScriptValue::number(12));
  ASSERT_EQ(env.rt.changedVariables().size(), 1u);
  EXPECT_EQ(env.rt.changedVariables()[0].get(), r);
  env.rt.forgetChangedVariables();
}

}  // namespace
}  // namespace lumora
