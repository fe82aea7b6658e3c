/*
 * Checks computeViewMatrix against a table of window sizes, sub-pixel factors f and scale/align
 * modes for a 550 x 400 pixel movie.
 */
#include "core/stage/view_matrix.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

const Rect kFrame{0, 11000, 0, 8000};  // 550 x 400 pixels

// Scales use 0x10000 as one, so 0x0CCD is about 1/20 (twips to pixels) and f multiplies it: f = 4
// gives 0x3333. showAll on 1100 x 400 keeps 1/20 and centres by (1100 − 550) / 2 = 275. noBorder
// takes the larger factor 2, hence 0x199A, and shifts y by −(800 − 400) / 2 = −200.
TEST(ViewMatrixTest, Examples) {
  const struct {
    const char* name;
    Rect window;
    int32_t f;
    uint32_t mode;
    Matrix expected;
  } cases[] = {
      {"showAll centered", {0, 1100, 0, 400}, 1, kScaleShowAll, {0x0CCD, 0, 0, 0x0CCD, 275, 0}},
      {"noScale f=4", {0, 550, 0, 400}, 4, kScaleNoScale, {13107, 0, 0, 13107, 0, 0}},
      {"noBorder", {0, 1100, 0, 400}, 1, kScaleNoBorder, {0x199A, 0, 0, 0x199A, 0, -200}},
      {"exactFit", {0, 1100, 0, 400}, 1, kScaleExactFit, {0x199A, 0, 0, 0x0CCD, 0, 0}},
      {"unknown mode fits exactly", {0, 1100, 0, 400}, 1, 9, {0x199A, 0, 0, 0x0CCD, 0, 0}},
      {"showAll left", {0, 1100, 0, 400}, 1, kScaleShowAll | kStageAlignLeft, {0x0CCD, 0, 0, 0x0CCD, 0, 0}},
      {"showAll right", {0, 1100, 0, 400}, 1, kScaleShowAll | kStageAlignRight, {0x0CCD, 0, 0, 0x0CCD, 550, 0}},
      {"left wins over right", {0, 1100, 0, 400}, 1, kScaleShowAll | kStageAlignLeft | kStageAlignRight,
       {0x0CCD, 0, 0, 0x0CCD, 0, 0}},
      {"noScale top", {0, 550, 0, 200}, 1, kScaleNoScale | kStageAlignTop, {0x0CCC, 0, 0, 0x0CCC, 0, 0}},
      {"noScale bottom", {0, 550, 0, 200}, 1, kScaleNoScale | kStageAlignBottom, {0x0CCC, 0, 0, 0x0CCC, 0, -200}},
      {"empty window uses the movie size", Rect{}, 1, kScaleShowAll, {0x0CCD, 0, 0, 0x0CCD, 0, 0}},
      {"window without height", {0, 1100, 5, 5}, 2, kScaleShowAll, {0x199A, 0, 0, 0x199A, 0, 0}},
      {"translation on the sub-pixel grid", {0, 1101, 0, 400}, 4, kScaleShowAll, {0x3333, 0, 0, 0x3333, 1100, 0}},
  };
  // An empty or zero-height window falls back to the movie size. With a 1101-pixel window at f =
  // 4, the 275.5-pixel centring offset becomes 1100, which is 275 whole pixels times 4.
  for (const auto& c : cases) EXPECT_EQ(computeViewMatrix(kFrame, c.window, c.f, c.mode), c.expected) << c.name;
}

}  // namespace
}  // namespace lumora
