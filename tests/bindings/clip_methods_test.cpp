// Target paths, the MovieClip natives with their depth rules, geometry in
// other clips' spaces, and the class binding that Object.registerClass
// sets up, on the clip stage fixture: "a" (child "b" at 10px) at 100px,50px
// and "c" at 200px,100px, each box 40 by 20 pixels.
#include <gtest/gtest.h>

#include <string>

#include "core/movie/movie.h"
#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "bindings/clip_classes.h"
#include "bindings/clip_methods.h"
#include "script/vm/script_object.h"
#include "tests/bindings/clip_rig.h"

namespace lumora {
namespace {

// One resolveTarget case: start from base, resolve path under the given code version, and compare
// the dot path of whatever clip is found.
struct PathCase {
  const char* name;
  const char* base;  // a slash path from the root; "" for the root
  const char* path;
  // Decides name matching: the cases show version 7 matching names exactly, while earlier versions
  // fold case.
  int version;
  const char* found;  // dot path, or "" for none
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class TargetPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TargetPaths, ResolveFromTheBase) {
  const PathCase& c = GetParam();
  test::ClipRig rig;
  // An empty base string means resolution starts from the root.
  InstanceClip* base = *c.base ? rig.clip(c.base) : rig.root();
  ASSERT_NE(base, nullptr);
  // The version is set before resolving, since name matching in the cases depends on it.
  rig.rt().setCode(CodeVersion::of(c.version, true));
  MovieClip* found = rig.scripts.resolveTarget(base, c.path);
  // A miss becomes the empty string, so it compares equal to "" in found.
  EXPECT_EQ(found ? found->dotPath() : std::string(), c.found);
}

// A colon ends the clip part, so "a:b" finds a. Once a path starts with a slash, dots are no
// longer separators. Climbing above the level root finds nothing, and so does any missing segment,
// even when a later ".." would climb back. An overlong segment also finds nothing.
const PathCase kPaths[] = {
    {"slash_from_root", "", "/a/b", 7, "_level0.a.b"},
    {"dot_relative", "", "a.b", 7, "_level0.a.b"},
    {"up_twice_then_down", "/a/b", "../../c", 7, "_level0.c"},
    {"parent_names", "/a/b", "_parent._parent.c", 7, "_level0.c"},
    {"root_then_dot", "/a/b", "_root.c", 7, "_level0.c"},
    {"lone_slash_is_the_root", "/a", "/", 7, "_level0"},
    {"level_number", "/a/b", "_level0.a", 7, "_level0.a"},
    {"missing_level", "", "_level1", 7, ""},
    {"colon_ends_the_clip_part", "", "a:b", 7, "_level0.a"},
    {"colon_before_slash_separates", "", "/a:/b", 7, "_level0.a.b"},
    {"slash_turns_dots_off", "", "/a/b.c", 7, ""},
    {"names_exact_in_version_7", "", "A/B", 7, ""},
    {"names_fold_before_version_7", "", "A/B", 6, "_level0.a.b"},
    {"special_names_exact_in_version_7", "/a/b", "_Parent", 7, ""},
    {"special_names_fold_before_version_7", "/a/b", "_PARENT", 6, "_level0.a"},
    {"above_the_level_root_is_nothing", "", "..", 7, ""},
    {"missing_child", "", "x/../c", 7, ""},
    {"overlong_segment",
     "",
     "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     7, ""},
};

// The case name doubles as the generated test name.
INSTANTIATE_TEST_SUITE_P(Cases, TargetPaths, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

ScriptValue num(double d) { return ScriptValue::number(d); }
ScriptValue clipValue(InstanceClip* c) { return ScriptValue::clip(c); }

TEST(ClipDepths, AttachMovieChecksItsDepthAndReplaces) {
  test::ClipRig rig;
  ScriptValue root = clipValue(rig.root());
  // Method 0 on the root takes a symbol, a new name and a depth. Script depth 5 is stored as
  // 16389, which is 16384 higher, and method 10 reads 5 back.
  ScriptValue n1 = rig.call(900, 0, root, {rig.str("box"), rig.str("n1"), num(5)});
  ASSERT_TRUE(n1.isClip());
  EXPECT_EQ(InstanceClip::of(n1.asClip())->instance().depth, 16389);
  EXPECT_EQ(rig.call(900, 10, n1).asNumber(), 5);
  // -16385 would store -1, and kReservedDepth - 16384 would store kReservedDepth; both are refused
  // with undefined. An unknown symbol and a missing depth are refused the same way.
  EXPECT_EQ(rig.text(rig.call(900, 0, root, {rig.str("box"), rig.str("neg"), num(-16385)})), "undefined");
  EXPECT_EQ(rig.text(rig.call(900, 0, root, {rig.str("box"), rig.str("top"), num(kReservedDepth - 16384)})),
            "undefined");
  EXPECT_EQ(rig.text(rig.call(900, 0, root, {rig.str("nothing"), rig.str("x"), num(1)})), "undefined");
  EXPECT_EQ(rig.text(rig.call(900, 0, root, {rig.str("box"), rig.str("x")})), "undefined");
  // The same depth again: the new clip replaces the old one.
  ScriptValue n2 = rig.call(900, 0, root, {rig.str("box"), rig.str("n2"), num(5)});
  ASSERT_TRUE(n2.isClip());
  // Once n2 takes its depth, n1 no longer yields a live clip.
  EXPECT_FALSE(n1.isClip() && n1.asClip());
  EXPECT_EQ(rig.clip("n1"), nullptr);
  // Method 22 returns 6 on the root, one past n2's script depth of 5, and 0 for c.
  EXPECT_EQ(rig.call(900, 22, root).asNumber(), 6);
  EXPECT_EQ(rig.call(900, 22, clipValue(rig.clip("c"))).asNumber(), 0);
  // Method 23 looks a child up by script depth: 5 is n2, and -16383 is a, which is stored at depth
  // 1.
  EXPECT_EQ(rig.call(900, 23, root, {num(5)}).asClip(), n2.asClip());
  EXPECT_EQ(rig.call(900, 23, root, {num(-16383)}).asClip(), rig.clip("a"));
  EXPECT_EQ(rig.call(900, 10, clipValue(rig.clip("a"))).asNumber(), -16383);
}

TEST(ClipDepths, AttachCopiesTheInitObject) {
  test::ClipRig rig;
  ScriptValue initValue = ScriptValue::object(newObject(rig.rt(), Atom::intern("Object").get()));
  ScriptObject* init = initValue.asObject();
  init->put(rig.rt(), Atom::intern("_x").get(), num(30));
  init->put(rig.rt(), Atom::intern("foo").get(), num(7));
  // The fourth argument is an init object. Its _x of 30 pixels shows up as 600 twips in tx, and
  // foo is copied onto the clip's script object.
  ScriptValue n = rig.call(900, 0, clipValue(rig.root()), {rig.str("box"), rig.str("n"), num(1), initValue});
  ASSERT_TRUE(n.isClip());
  // Queued actions are run before the clip is read back.
  rig.player.runActions();
  InstanceClip* clip = InstanceClip::of(n.asClip());
  EXPECT_EQ(clip->instance().matrix.tx, 600);
  EXPECT_EQ(rig.text(clip->scriptObject()->get(rig.rt(), Atom::intern("foo").get())), "7");
}

TEST(ClipDepths, DuplicateAndRemoveOnlyInTheScriptRange) {
  test::ClipRig rig;
  InstanceClip* a = rig.clip("a");
  // Method 18 duplicates a as a2 at script depth 10, stored as 16394, with the same parent and
  // translation; a's child b is copied too.
  ScriptValue dup = rig.call(900, 18, clipValue(a), {rig.str("a2"), num(10)});
  ASSERT_TRUE(dup.isClip());
  InstanceClip* a2 = InstanceClip::of(dup.asClip());
  EXPECT_EQ(a2->instance().depth, 16394);
  EXPECT_EQ(a2->instance().matrix.tx, a->instance().matrix.tx);
  EXPECT_EQ(a2->instance().parent, a->instance().parent);
  EXPECT_NE(rig.clip("a2/b"), nullptr);
  // Method 19 leaves a in place, since it is stored at timeline depth 1; only the duplicate in the
  // script range is removed.
  rig.call(900, 19, clipValue(a));
  EXPECT_EQ(rig.clip("a"), a);
  rig.call(900, 19, dup);
  EXPECT_EQ(rig.clip("a2"), nullptr);
  // The opcode pair: A_CLONE_SPRITE takes the stored depth as given.
  rig.run("push \"a\", \"a3\", int 16390\nclone_sprite\npush \"a3\"\nget_variable\npush \"_x\"\nget_member\ntrace\n");
  EXPECT_EQ(rig.lines.size(), 1u);
  EXPECT_EQ(rig.lines[0], "100");
  EXPECT_EQ(rig.clip("a3")->instance().depth, 16390);
  rig.run("push \"a3\"\nremove_sprite\n");
  EXPECT_EQ(rig.clip("a3"), nullptr);
}

TEST(ClipDepths, SwapDepthsByNumberAndBySibling) {
  test::ClipRig rig;
  InstanceClip* a = rig.clip("a");
  InstanceClip* c = rig.clip("c");
  // Given a sibling's name, the two clips swap: a goes from 1 to 2 and c from 2 to 1.
  rig.call(900, 1, clipValue(a), {rig.str("c")});
  EXPECT_EQ(a->instance().depth, 2);
  EXPECT_EQ(c->instance().depth, 1);
  // A number is a script depth, so 0 is stored as 16384.
  rig.call(900, 1, clipValue(a), {num(0)});
  EXPECT_EQ(a->instance().depth, 16384);
  rig.call(900, 1, clipValue(a), {rig.str("b")});  // not a sibling
  EXPECT_EQ(a->instance().depth, 16384);
  // -16385 would store -1, so the call is ignored and a stays at 16384.
  rig.call(900, 1, clipValue(a), {num(-16385)});  // below stored depth 0
  EXPECT_EQ(a->instance().depth, 16384);
}

// Reads the four bounds fields in xMin, xMax, yMin, yMax order and joins their text with spaces.
std::string boundsText(test::ClipRig& rig, const ScriptValue& bounds) {
  std::string out;
  for (const char* k : {"xMin", "xMax", "yMin", "yMax"})
    out += (out.empty() ? "" : " ") + rig.text(bounds.asObject()->get(rig.rt(), Atom::intern(k).get()));
  return out;
}

TEST(ClipGeometry, BoundsInOtherSpaces) {
  test::ClipRig rig;
  ScriptValue a = clipValue(rig.clip("a"));
  ScriptValue b = clipValue(rig.clip("a/b"));
  EXPECT_EQ(boundsText(rig, rig.call(900, 5, a)), "10 50 0 20");
  // In root space, a's offset of 100,50 is added: 10..50 becomes 110..150 and 0..20 becomes
  // 50..70.
  EXPECT_EQ(boundsText(rig, rig.call(900, 5, a, {clipValue(rig.root())})), "110 150 50 70");
  // The target may be given as a path. b's box sits at stage 110..150 by 50..70; taking off c's
  // 200,100 gives -90..-50 by -50..-30.
  EXPECT_EQ(boundsText(rig, rig.call(900, 5, b, {rig.str("/c")})), "-90 -50 -50 -30");
  rig.run("push \"a\"\nget_variable\npush \"_xscale\", int 200\nset_member\n");
  // Doubling a's x scale doubles the x offsets inside a, so 10 and 50 become 20 and 100 before the
  // 100 is added.
  EXPECT_EQ(boundsText(rig, rig.call(900, 5, a, {clipValue(rig.root())})), "120 200 50 70");
}

TEST(ClipGeometry, PointsAndHits) {
  test::ClipRig rig;
  ScriptValue a = clipValue(rig.clip("a"));
  ScriptValue point = ScriptValue::object(newObject(rig.rt(), Atom::intern("Object").get()));
  ScriptObject* p = point.asObject();
  p->put(rig.rt(), Atom::intern("x").get(), num(1.5));
  p->put(rig.rt(), Atom::intern("y").get(), num(2));
  // Method 2 adds a's 100,50 to the point object in place, and method 3 takes it off again.
  rig.call(900, 2, a, {point});
  EXPECT_EQ(rig.text(p->get(rig.rt(), Atom::intern("x").get())), "101.5");
  EXPECT_EQ(rig.text(p->get(rig.rt(), Atom::intern("y").get())), "52");
  rig.call(900, 3, a, {point});
  EXPECT_EQ(rig.text(p->get(rig.rt(), Atom::intern("x").get())), "1.5");
  // Given two numbers, method 4 tests a stage point: 120,60 falls inside b's box at 110..150 by
  // 50..70, but 105,60 does not. Given a path, it tests against that clip: c lies apart from a,
  // and b lies inside it.
  EXPECT_TRUE(rig.call(900, 4, a, {num(120), num(60), ScriptValue::boolean(true)}).asBoolean());
  EXPECT_FALSE(rig.call(900, 4, a, {num(105), num(60)}).asBoolean());
  EXPECT_FALSE(rig.call(900, 4, a, {rig.str("/c")}).asBoolean());
  EXPECT_TRUE(rig.call(900, 4, a, {rig.str("/a/b")}).asBoolean());
}

TEST(ClipNatives, GotoTakesFrameReferencesAndMaskLinks) {
  test::ClipRig rig;
  InstanceClip* a = rig.clip("a");
  // Method 17 takes a "clip:frame" reference when called on the root. currentFrame counts from 0,
  // which is why frame 3 reads back as 2 below.
  rig.call(900, 17, clipValue(rig.root()), {rig.str("a:two")});
  EXPECT_EQ(a->currentFrame(), 1);
  rig.call(900, 17, clipValue(a), {num(3)});
  EXPECT_EQ(a->currentFrame(), 2);
  // Method 11 links c as a's script mask when given a path, and unlinks it when given null; both
  // calls return true.
  EXPECT_TRUE(rig.call(900, 11, clipValue(a), {rig.str("/c")}).asBoolean());
  EXPECT_EQ(a->instance().scriptMask, &rig.clip("c")->instance());
  EXPECT_TRUE(rig.call(900, 11, clipValue(a), {ScriptValue::null()}).asBoolean());
  EXPECT_EQ(a->instance().scriptMask, nullptr);
  // After method 301 is called with true on a, _root seen from inside a means a. Plain resolution
  // of /c then finds nothing, while resolveTargetDynamic still reaches c.
  rig.call(900, 301, clipValue(a), {ScriptValue::boolean(true)});
  EXPECT_EQ(rig.scripts.resolveTarget(rig.clip("a/b"), "_root"), a);
  EXPECT_EQ(rig.scripts.resolveTarget(rig.clip("a/b"), "/c"), nullptr);
  EXPECT_EQ(rig.scripts.resolveTargetDynamic(rig.clip("a/b"), "/c"), rig.clip("c"));
}

// The construct event and the init object come before the constructor's
// body; the binding waits in the construction queue.
TEST(ClipClasses, RegisterClassRunsTheConstructorAfterInit) {
  test::ClipRig rig;
  ScriptRuntime& rt = rig.rt();
  ScriptObject* root = rig.root()->scriptObject();
  // attachMovie is the same table entry, 900,0, that rig.call used above; registerClass is entry
  // 101,8.
  root->put(rt, Atom::intern("attachMovie").get(), ScriptValue::object(makeTableNative(rt, 900, 0)));
  root->put(rt, Atom::intern("registerClass").get(), ScriptValue::object(makeTableNative(rt, 101, 8)));
  // The script defines a global tell(what, who) that traces what joined with who.foo, and
  // registers Box for symbol box. It then attaches box as k at depth 3 with an init object whose
  // foo is "init".
  rig.run(R"(
    push "_global"
    get_variable
    push "tell"
    define_function "", "what", "who" {
      push "what"
      get_variable
      push "who"
      get_variable
      push "foo"
      get_member
      add_typed
      trace
    }
    set_member
    define_function "Box" {
      push "this"
      get_variable
      push "body ", int 2, "tell"
      call_function
      pop
    }
    push "Box"
    get_variable
    push "prototype"
    get_member
    push "onConstruct"
    define_function "" {
      push "this"
      get_variable
      push "construct ", int 2, "tell"
      call_function
      pop
    }
    set_member
    push "Box"
    get_variable
    push "box", int 2, "registerClass"
    call_function
    trace
    push "foo", "init", int 1
    init_object
    push int 3, "k", "box", int 4
    push "this"
    get_variable
    push "attachMovie"
    call_method
    pop
    push "queued"
    trace
  )");
  // Until the queue runs, only registerClass's "true" and the "queued" marker have been traced.
  rig.player.runActions();
  std::string out;
  for (const std::string& l : rig.lines) out += l + "\n";
  // onConstruct still sees foo as undefined, so the init object is applied between it and the
  // body.
  EXPECT_EQ(out, "true\nqueued\nconstruct undefined\nbody init\n");
  EXPECT_EQ(rig.run("push \"k\"\nget_variable\npush \"Box\"\nget_variable\ninstance_of\ntrace\n"), "true");
}

// Each security domain has its own table: a movie from another host that
// registers a class for the same symbol changes nothing for level 0.
TEST(ClipClasses, EachSecurityDomainKeepsItsOwnClasses) {
  test::ClipRig rig;
  ScriptRuntime& rt = rig.rt();
  // Level 1 gets its own movie from another host, fed the same fixture bytes and advanced one
  // frame; the assertion below checks that its root maps to a different global.
  Movie* other = rig.player.openLevel(1);
  ASSERT_NE(other, nullptr);
  other->url = "http://other.example/stage.qmv";
  const std::vector<uint8_t> bytes = test::fixtureBytes("clip_stage");
  rig.player.pushData(*other, bytes.data(), bytes.size());
  rig.player.endOfData(*other);
  rig.nextFrame();
  InstanceClip* otherRoot = InstanceClip::of(other->root);
  ASSERT_NE(otherRoot, nullptr);
  ASSERT_NE(rig.scripts.globalFor(otherRoot), rig.scripts.globalFor(rig.root()));

  const ScriptValue ctor = rt.global()->get(rt, Atom::intern("Object").get());
  // Registration goes through level 1's root, with Object as the constructor.
  ASSERT_TRUE(registerClipClass(rt, otherRoot, rig.str("box"), ctor));
  ScriptValue seen;
  ASSERT_NE(rig.scripts.registeredClasses(otherRoot), nullptr);
  EXPECT_TRUE(rig.scripts.registeredClasses(otherRoot)->get(rt, Atom::intern("box").get(), seen, false));
  ScriptObject* own = rig.scripts.registeredClasses(rig.root());
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->get(rt, Atom::intern("box").get(), seen, false));
}

}  // namespace
}  // namespace lumora
