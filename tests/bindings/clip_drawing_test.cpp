// The drawing methods on the clip stage fixture: clip "c" sits at
// 200px,100px over a white stage and shows a 40 by 20 pixel box at its
// origin. Drawings are rendered through the stage renderer and checked at
// pixels worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/stage/clip_drawing.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "render/scene/stage_renderer.h"
#include "tests/bindings/clip_rig.h"

namespace lumora {
namespace {

ScriptValue num(double d) { return ScriptValue::number(d); }

struct DrawRig : test::ClipRig {
  StageRenderer renderer;
  ScriptValue c = ScriptValue::clip(clip("c"));

  void draw(int method, std::vector<ScriptValue> args = {}) { call(901, method, c, std::move(args)); }
  bool render(bool all = false) {
    return renderer.render(player.displayList(), player.level0().frameRect, 2, all);
  }
  // Straight 0xRRGGBB of an opaque pixel.
  uint32_t rgb(int x, int y) {
    PaintColor p = renderer.frame()->pixel(x, y);
    return uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
  }
  ClipDrawing& drawing() { return *clip("c")->instance().drawing; }
};

// A square from 50,0 to 90,40 in c's space: stage 250..290 by 100..140.
void square(DrawRig& rig) {
  rig.draw(3, {num(50), num(0)});
  rig.draw(4, {num(90), num(0)});
  rig.draw(4, {num(90), num(40)});
  rig.draw(4, {num(50), num(40)});
}

TEST(ClipDrawing, FilledSquareIsClosedAndPainted) {
  DrawRig rig;
  rig.draw(1, {num(0xFF0000)});
  square(rig);
  rig.draw(7);
  ASSERT_TRUE(rig.render(true));
  EXPECT_EQ(rig.rgb(270, 120), 0xFF0000u);
  EXPECT_EQ(rig.rgb(251, 101), 0xFF0000u);
  EXPECT_EQ(rig.rgb(289, 139), 0xFF0000u);
  EXPECT_EQ(rig.rgb(270, 141), 0xFFFFFFu);
  EXPECT_EQ(rig.rgb(220, 110), 0x3366CCu);  // the clip's own box stays
  // The fill was closed by a line back to the start, kept in the list.
  bool closing = false;
  for (const DrawCommand& d : rig.drawing().commands()) {
    closing = closing || (d.op == D_LINE && d.a == 1000 && d.b == 0 && d.c == 0);
  }
  EXPECT_TRUE(closing);
}

TEST(ClipDrawing, LinesAreStrokedWithTheirWidthAndClosingLine) {
  DrawRig rig;
  rig.draw(6, {num(4), num(0x00FF00)});
  rig.draw(1, {num(0xFF0000)});
  square(rig);
  rig.draw(7);
  ASSERT_TRUE(rig.render(true));
  // 4 pixels wide, centred on the outline.
  EXPECT_EQ(rig.rgb(270, 99), 0x00FF00u);
  EXPECT_EQ(rig.rgb(270, 101), 0x00FF00u);
  EXPECT_EQ(rig.rgb(270, 96), 0xFFFFFFu);
  EXPECT_EQ(rig.rgb(270, 120), 0xFF0000u);
  // The closing edge 50,40 -> 50,0 is stroked too.
  EXPECT_EQ(rig.rgb(249, 120), 0x00FF00u);
  EXPECT_EQ(rig.rgb(246, 120), 0xFFFFFFu);
}

bool coversSquare(const Rect& area) {
  return area.xmin <= 250 && area.xmax >= 290 && area.ymin <= 100 && area.ymax >= 140;
}

TEST(ClipDrawing, DrawingMarksTheClipAndClearRemovesIt) {
  DrawRig rig;
  ASSERT_TRUE(rig.render(true));
  rig.draw(1, {num(0x0000FF)});
  square(rig);
  rig.draw(7);
  ASSERT_TRUE(rig.render());
  EXPECT_TRUE(coversSquare(rig.renderer.updatedArea()));
  EXPECT_EQ(rig.rgb(270, 120), 0x0000FFu);
  rig.draw(8);
  EXPECT_TRUE(rig.drawing().empty());
  ASSERT_TRUE(rig.render());
  // The stage sets no background, so what was cleared shows only as the
  // area redrawn.
  EXPECT_TRUE(coversSquare(rig.renderer.updatedArea()));
  ASSERT_TRUE(rig.render());
  EXPECT_TRUE(rig.renderer.updatedArea().isEmpty());
}

TEST(ClipDrawing, CommandsRecordTheirArguments) {
  DrawRig rig;
  rig.draw(3, {num(NAN), num(10)});
  rig.draw(4, {num(1.99), num(-0.07)});
  rig.draw(1);
  rig.draw(1, {num(0x123456), num(150)});
  rig.draw(6);
  rig.draw(6, {num(300), num(0xABCDEF), num(-5)});
  const std::vector<DrawCommand>& list = rig.drawing().commands();
  const std::vector<DrawCommand> want{
      {D_CLOSE},
      {D_MOVE, 0, 200, 0, 0},
      {D_LINE, 39, -1, 1, 0},
      {D_CLOSE},
      {D_SOLID_FILL, 1, 0xFFFFFF, 100, 0},
      {D_CLOSE},
      {D_SOLID_FILL, 0, 0x123456, 100, 0},
      {D_LINE_STYLE, 0, 0, 100, 1},
      {D_LINE_STYLE, 255 * 20, 0xABCDEF, 0, 0},
  };
  ASSERT_EQ(list.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list[i].op, want[i].op) << i;
    EXPECT_EQ(list[i].a, want[i].a) << i;
    EXPECT_EQ(list[i].b, want[i].b) << i;
    EXPECT_EQ(list[i].c, want[i].c) << i;
    EXPECT_EQ(list[i].d, want[i].d) << i;
  }
  // The line's box: from 0,200 to 39,-1 with no line width yet.
  EXPECT_EQ(rig.drawing().bounds(), (Rect{0, 39, -1, 200}));
}

TEST(ClipDrawing, HalfAlphaFillBlendsAt127) {
  DrawRig rig;
  rig.draw(1, {num(0x000000), num(50)});
  square(rig);
  rig.draw(7);
  ASSERT_TRUE(rig.render(true));
  // White under black at 127/255 coverage leaves 128.
  PaintColor p = rig.renderer.frame()->pixel(270, 120);
  EXPECT_EQ(p.red, 128);
  EXPECT_EQ(p.green, 128);
}

}  // namespace
}  // namespace lumora
