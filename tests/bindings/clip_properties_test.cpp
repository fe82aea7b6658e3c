// Clip properties through dot syntax and the property opcodes: what a
// script writes it reads back, with twips, 8.8 alpha and the stored scale
// and rotation; the matrix holds the 16.16 form.
#include <gtest/gtest.h>

#include <string>

#include "core/stage/instance.h"
#include "core/stage/instance_paths.h"
#include "tests/bindings/clip_rig.h"

namespace lumora {
namespace {

// One property case: the property name, the push operand to write, and the traced text expected
// back.
struct RoundTrip {
  const char* name;
  const char* property;
  const char* value;  // a push operand
  const char* reads;
};

// Lets gtest print a case by its name.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class ClipPropertyRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ClipPropertyRoundTrip, ReadsBackWhatWasWritten) {
  const RoundTrip& c = GetParam();
  test::ClipRig rig;
  // Builds a script that sets the property on a and then traces a fresh get_member of it, so each
  // case checks both write and read.
  const std::string code = std::string("push \"a\"\nget_variable\npush \"") + c.property + "\", " + c.value +
                           "\nset_member\npush \"a\"\nget_variable\npush \"" + c.property + "\"\nget_member\ntrace\n";
  EXPECT_EQ(rig.run(code), c.reads);
}

const RoundTrip kRoundTrips[] = {
    {"x_in_twips", "_x", "double 10.07", "10.05"},
    {"negative_y_truncates_toward_zero", "_y", "double -3.33", "-3.3"},
    {"xscale_keeps_the_double", "_xscale", "double 33.3", "33.3"},
    {"negative_yscale", "_yscale", "int -50", "-50"},
    {"rotation_reduced", "_rotation", "int 270", "-90"},
    {"rotation_reduced_upward", "_rotation", "int -190", "170"},
    {"alpha_half", "_alpha", "int 50", "50"},
    {"alpha_in_256ths", "_alpha", "int 33", "32.8125"},
    {"hidden", "_visible", "false", "false"},
    {"nan_is_ignored", "_x", "\"abc\"", "100"},
    {"undefined_is_ignored", "_rotation", "undefined", "0"},
    {"width_rescales", "_width", "int 80", "80"},
    {"negative_width_ignored", "_width", "int -5", "40"},
    {"height_rescales", "_height", "int 5", "5"},
    {"read_only_target", "_target", "\"/q\"", "/a"},
    {"name_case_ignored_in_version_7", "_X", "int 7", "7"},
    {"quality_by_name", "_quality", "\"low\"", "LOW"},
    {"high_quality_best", "_highquality", "int 2", "2"},
    {"sound_buffer_truncated", "_soundbuftime", "double 3.9", "3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClipPropertyRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipProperties, MatrixHoldsTheFixedPointForm) {
  test::ClipRig rig;
  rig.run("push \"a\"\nget_variable\npush \"_xscale\", double 33.3\nset_member\n"
          "push \"a\"\nget_variable\npush \"_rotation\", int 90\nset_member\n");
  const Instance& a = rig.clip("a")->instance();
  // 0.333 truncated into 16.16 is 21823; the rotation by 90 moves it to b.
  EXPECT_EQ(a.matrix.a, 0);
  EXPECT_EQ(a.matrix.b, 21823);
  // The y scale of 100 is 65536 in 16.16, and the 90 degree rotation moves it into c with its sign
  // flipped.
  EXPECT_EQ(a.matrix.c, -65536);
  EXPECT_EQ(a.matrix.d, 0);
  // tx keeps a's 100 pixels as 2000 twips.
  EXPECT_EQ(a.matrix.tx, 2000);
  EXPECT_TRUE(a.scriptTransformed);
  // A timeline-made matrix is read back from the matrix itself.
  EXPECT_EQ(rig.run("push \"c\"\nget_variable\npush \"_xscale\"\nget_member\ntrace\n"), "100");
}

TEST(ClipProperties, PropertyOpcodesTakePathsAndIndexes) {
  test::ClipRig rig;
  // Index 0 reads b's _x of 10, and index 11 reads its _target. set_property accepts a dot path.
  // target_path gives undefined for a string and the dot path for a clip.
  EXPECT_EQ(rig.run("push \"/a/b\", int 0\nget_property\ntrace\n"
                    "push \"/a/b\", int 11\nget_property\ntrace\n"
                    "push \"a.b\", int 0, int 25\nset_property\n"
                    "push \"_level0.a.b\", int 0\nget_property\ntrace\n"
                    "push \"a/b\"\ntarget_path\ntrace\n"
                    "push \"/a/b\"\nget_variable\ntarget_path\ntrace\n"),
            "10\n/a/b\n25\nundefined\n_level0.a.b");
}

TEST(ClipProperties, RenameChangesThePaths) {
  test::ClipRig rig;
  // After a is renamed to z, b's target follows, and the name "a" no longer resolves.
  EXPECT_EQ(rig.run("push \"a\"\nget_variable\npush \"_name\", \"z\"\nset_member\n"
                    "push \"z\"\nget_variable\npush \"b\"\nget_member\npush \"_target\"\nget_member\ntrace\n"
                    "push \"a\"\nget_variable\ntype_of\ntrace\n"),
            "/z/b\nundefined");
  EXPECT_EQ(dotPath(rig.clip("z/b")->instance()), "_level0.z.b");
}

TEST(ClipProperties, HidingGoesThroughTheDisplayList) {
  test::ClipRig rig;
  Instance& a = rig.clip("a")->instance();
  // changed is cleared first, so that only the index 7 write can set it.
  a.changed = false;
  rig.run("push \"a\", int 7, int 0\nset_property\n");
  EXPECT_FALSE(a.visible);
  EXPECT_TRUE(a.changed);
}

TEST(ClipProperties, LeavingClipsHaveNoFrames) {
  test::ClipRig rig;
  InstanceClip* a = rig.clip("a");
  // With removing set, index 4 reads undefined while index 0 still reads 100; the flag is put back
  // afterwards.
  a->instance().removing = true;
  ScriptValue v;
  a->getProperty(4, v);
  EXPECT_TRUE(v.isUndefined());
  a->getProperty(0, v);
  EXPECT_EQ(v.asNumber(), 100);
  a->instance().removing = false;
}

}  // namespace
}  // namespace lumora
