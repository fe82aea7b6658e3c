// Color edits the colour transform of the clip its target names; Button
// and the MovieClip tabIndex accessors keep the instance's tab index.
#include <gtest/gtest.h>

#include <string>

#include "core/stage/instance.h"
#include "script/vm/script_object.h"
#include "tests/bindings/clip_rig.h"

namespace lumora {
namespace {

// A Color object as its byte-code constructor leaves it: target stored.
ScriptValue colorFor(test::ClipRig& rig, const ScriptValue& target) {
  // A plain Object holding only `target`; no Color constructor runs.
  ScriptValue color = ScriptValue::object(newObject(rig.rt(), Atom::intern("Object").get()));
  color.asObject()->put(rig.rt(), Atom::intern("target").get(), target);
  return color;
}

// Reads the eight transform fields in the order ra rb ga gb ba bb aa ab and joins their text with
// single spaces.
std::string transformText(test::ClipRig& rig, const ScriptValue& t) {
  std::string out;
  for (const char* k : {"ra", "rb", "ga", "gb", "ba", "bb", "aa", "ab"})
    out += (out.empty() ? "" : " ") + rig.text(t.asObject()->get(rig.rt(), Atom::intern(k).get()));
  return out;
}

TEST(ColorNatives, SetRgbKeepsAlphaAndMarksTheClip) {
  test::ClipRig rig;
  Instance& a = rig.clip("a")->instance();
  a.colorTransform.alphaMul = 128;
  // Cleared first so the final check shows that the native itself marked the clip.
  a.changed = false;
  ScriptValue color = colorFor(rig, rig.str("/a"));
  rig.call(700, 0, color, {ScriptValue::number(0x123456)});
  EXPECT_EQ(rig.call(700, 2, color).asNumber(), 0x123456);
  // 0x123456 splits into red 0x12 = 18, green 0x34 = 52 and blue 0x56 = 86 as add terms with
  // multipliers of 0. The untouched alpha multiplier of 128 in 256ths reads back as 50 percent.
  EXPECT_EQ(transformText(rig, rig.call(700, 3, color)), "0 18 0 52 0 86 50 0");
  EXPECT_TRUE(a.scriptTransformed);
  EXPECT_TRUE(a.changed);
}

TEST(ColorNatives, SetTransformChangesOnlyWhatItNames) {
  test::ClipRig rig;
  // Here the target is a clip value rather than a path string.
  ScriptValue color = colorFor(rig, ScriptValue::clip(rig.clip("c")));
  ScriptValue t = ScriptValue::object(newObject(rig.rt(), Atom::intern("Object").get()));
  t.asObject()->put(rig.rt(), Atom::intern("ra").get(), ScriptValue::number(50));
  t.asObject()->put(rig.rt(), Atom::intern("gb").get(), ScriptValue::number(-20.7));
  t.asObject()->put(rig.rt(), Atom::intern("aa").get(), ScriptValue::number(33));
  rig.call(700, 1, color, {t});
  // 33 percent is 84 in 256ths, which reads back as 32.8125.
  EXPECT_EQ(transformText(rig, rig.call(700, 3, color)), "50 0 100 -20 100 0 32.8125 0");
  const ColorTransform& cx = rig.clip("c")->instance().colorTransform;
  // ra 50 percent is stored as 128 in 256ths.
  EXPECT_EQ(cx.redMul, 128);
  EXPECT_EQ(cx.flags, ColorTransform::kHasMultiply | ColorTransform::kHasAdd);
}

// A path that resolves to no clip: set changes nothing and get returns undefined.
TEST(ColorNatives, NothingWithoutATarget) {
  test::ClipRig rig;
  ScriptValue color = colorFor(rig, rig.str("/nothing"));
  rig.call(700, 0, color, {ScriptValue::number(0xFF)});
  EXPECT_TRUE(rig.call(700, 2, color).isUndefined());
}

TEST(TabIndexAccessors, UnsetReadsUndefinedAndNullUnsets) {
  test::ClipRig rig;
  ScriptValue a = ScriptValue::clip(rig.clip("a"));
  // The same accessors are reached through two tables: class 900 with methods 200/201, and class
  // 105 with methods 1/2.
  for (int cls : {900, 105}) {
    const int get = cls == 900 ? 200 : 1, set = cls == 900 ? 201 : 2;
    EXPECT_TRUE(rig.call(cls, get, a).isUndefined());
    rig.call(cls, set, a, {ScriptValue::number(4.9)});
    // 4.9 is stored as 4.
    EXPECT_EQ(rig.call(cls, get, a).asNumber(), 4);
    EXPECT_EQ(rig.clip("a")->instance().tabIndex, 4);
    rig.call(cls, set, a, {ScriptValue::null()});
    // null unsets the index, stored as -1, which get reads back as undefined.
    EXPECT_EQ(rig.clip("a")->instance().tabIndex, -1);
  }
  EXPECT_EQ(rig.call(105, 3, a).asNumber(), -16383);
}

// The core's input code reads the clip settings scripts store.
TEST(ClipSettings, InputSeesWhatScriptsStore) {
  test::ClipRig rig;
  InstanceClip* a = rig.clip("a");
  EXPECT_TRUE(a->enabled());
  // -1 is the unset state; storing true gives 1.
  EXPECT_EQ(a->tabEnabled(), -1);
  EXPECT_EQ(a->hitArea(), nullptr);
  // The three lists set enabled to false, tabEnabled to true and hitArea to clip c, each through
  // set_member on the variable a.
  rig.run("push \"a\"\nget_variable\npush \"enabled\", false\nset_member\n"
          "push \"a\"\nget_variable\npush \"tabEnabled\", true\nset_member\n"
          "push \"a\"\nget_variable\npush \"hitArea\", \"c\"\nget_variable\nset_member\n");
  EXPECT_FALSE(a->enabled());
  EXPECT_EQ(a->tabEnabled(), 1);
  EXPECT_EQ(a->hitArea(), &rig.clip("c")->instance());
}

}  // namespace
}  // namespace lumora
