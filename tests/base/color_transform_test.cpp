/*
 * Tests for ColorTransform arithmetic. applyChannel gives v * mul / 256 + add clamped to 0..255.
 * withRecomputedFlags sets a flag for each kind of term that differs from identity. Applying a
 * transform to PaintColor arrays or RgbaColor values is gated by those flags. Concatenation scales
 * and saturates to int16. The tests also cover lookup tables and PaintColor premultiplying and
 * word packing.
 */
#include "base/color_transform.h"

#include <gtest/gtest.h>

#include "render/paint/paint_color.h"

namespace lumora {
namespace {

ColorTransform redTransform(int16_t mul, int16_t add) {
  ColorTransform cx;
  cx.redMul = mul;
  cx.redAdd = add;
  return withRecomputedFlags(cx);
}

// For example, 200 * -256 / 256 + 255 = 55. 3 * 255 / 256 gives 2, so the fraction is dropped, and
// 200 * 512 / 256 = 400 clamps to 255.
TEST(ColorTransformTest, ChannelFunctionClamps) {
  const struct {
    int32_t v, mul, add, expected;
  } cases[] = {
      {200, 512, 0, 255}, {200, -256, 255, 55}, {0, -256, 255, 255}, {255, -256, 255, 0},
      {100, 128, 0, 50},  {100, 256, -150, 0},  {3, 255, 0, 2},      {10, -1, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(applyChannel(c.v, c.mul, c.add), c.expected) << c.v << " " << c.mul;
  EXPECT_EQ(applyChannelAdd(250, 10), 255);
  EXPECT_EQ(applyChannelAdd(5, -10), 0);
}

// Any multiplier other than 256 sets kHasMultiply and any nonzero add sets kHasAdd, so (0, 1) sets
// both.
TEST(ColorTransformTest, RecomputedFlags) {
  EXPECT_EQ(withRecomputedFlags(identityColorTransform()).flags, 0u);
  EXPECT_EQ(redTransform(255, 0).flags, ColorTransform::kHasMultiply);
  EXPECT_EQ(redTransform(256, -1).flags, ColorTransform::kHasAdd);
  EXPECT_EQ(redTransform(0, 1).flags, ColorTransform::kHasMultiply | ColorTransform::kHasAdd);
}

TEST(ColorTransformTest, AppliesToPaintColorsAndBytes) {
  // A multiplier of -256 with an add of 255 turns v into 255 - v. PaintColor holds red in its
  // third field and RgbaColor in its first, so 30 becomes 225 and 200 becomes 55.
  ColorTransform invertRed = redTransform(-256, 255);
  PaintColor colors[2] = {{10, 20, 30, 255}, {1, 2, 200, 128}};
  applyToColors(invertRed, colors, 2);
  EXPECT_EQ(colors[0], (PaintColor{10, 20, 225, 255}));
  EXPECT_EQ(colors[1], (PaintColor{1, 2, 55, 128}));
  EXPECT_EQ(applyToRgba(invertRed, RgbaColor{200, 1, 2, 3}), (RgbaColor{55, 1, 2, 3}));

  // Without the multiply flag the multipliers are not used.
  ColorTransform addOnly;
  // Only kHasAdd is set, so alpha becomes 128 - 28 = 100 and the zero alphaMul is ignored.
  addOnly.flags = ColorTransform::kHasAdd;
  addOnly.alphaMul = 0;
  addOnly.alphaAdd = -28;
  PaintColor faded{0, 0, 0, 128};
  applyToColors(addOnly, &faded, 1);
  EXPECT_EQ(faded.alpha, 100);

  // With flags 0 nothing is touched, whatever the terms say.
  ColorTransform skipped = redTransform(0, 0);
  skipped.flags = 0;
  PaintColor kept{1, 2, 3, 4};
  applyToColors(skipped, &kept, 1);
  EXPECT_EQ(kept, (PaintColor{1, 2, 3, 4}));
  EXPECT_EQ(applyToRgba(skipped, RgbaColor{9, 8, 7, 6}), (RgbaColor{9, 8, 7, 6}));
}

// Alpha multipliers combine as 128 * 128 / 256 = 64. The inner add of 64 is scaled by the outer
// 128 / 256 to give 32, and red keeps its identity 256.
TEST(ColorTransformTest, ConcatenationNestsInnerThenOuter) {
  ColorTransform outer, inner;
  outer.alphaMul = 128;
  outer = withRecomputedFlags(outer);
  inner.alphaMul = 128;
  inner.alphaAdd = 64;
  inner = withRecomputedFlags(inner);
  ColorTransform nested = concatenate(outer, inner);
  EXPECT_EQ(nested.alphaMul, 64);
  EXPECT_EQ(nested.alphaAdd, 32);
  EXPECT_EQ(nested.redMul, 256);
  EXPECT_EQ(nested.flags, ColorTransform::kHasMultiply | ColorTransform::kHasAdd);

  EXPECT_EQ(concatenate(outer, identityColorTransform()), outer);
  EXPECT_EQ(concatenate(identityColorTransform(), inner), inner);

  // Additive terms of the inner transform are scaled by the outer multiplier.
  ColorTransform sum = concatenate(redTransform(256, 10), redTransform(256, 20));
  EXPECT_EQ(sum.redAdd, 30);
  EXPECT_EQ(sum.flags, ColorTransform::kHasAdd);
}

// 0x2000 * 0x2000 / 256 = 0x40000 does not fit int16, so it saturates to 32767, and 32767 / 256
// leaves 127. For dark, the outer -0x2000 times the inner add -0x4000 is positive, so the add
// saturates high while the multiplier saturates low.
TEST(ColorTransformTest, DeepNestingSaturatesInsteadOfWrapping) {
  ColorTransform bright = redTransform(0x2000, 0x4000);
  ColorTransform nested = concatenate(bright, concatenate(bright, bright));
  EXPECT_EQ(nested.redMul, INT16_MAX);
  EXPECT_EQ(nested.redAdd, INT16_MAX);
  EXPECT_EQ(applyChannel(1, nested.redMul, 0), 127);
  ColorTransform dark = concatenate(redTransform(-0x2000, 0), redTransform(0x2000, -0x4000));
  EXPECT_EQ(dark.redMul, INT16_MIN);
  EXPECT_EQ(dark.redAdd, INT16_MAX);
}

TEST(ColorTransformTest, LookupTableMatchesTheChannelFunction) {
  const int32_t muls[] = {256, 128, -256, 512, 0, 37};
  const int32_t adds[] = {0, 10, -100, 255, -300};
  for (int32_t mul : muls) {
    for (int32_t add : adds) {
      auto table = channelLookupTable(mul, add);
      for (int i = 0; i < 256; i++) ASSERT_EQ(table[i], applyChannel(i, mul, add)) << mul << " " << add << " " << i;
    }
  }
  // 100 * 128 / 256 + 10 = 60.
  EXPECT_EQ(channelLookupTable(128, 10)[100], 60);
}

TEST(PaintColorTest, PremultiplyAndWords) {
  EXPECT_EQ(premultiply(PaintColor{255, 100, 1, 255}), (PaintColor{255, 100, 1, 255}));
  EXPECT_EQ(premultiply(PaintColor{255, 100, 1, 128}), (PaintColor{128, 50, 0, 128}));
  EXPECT_EQ(premultiply(PaintColor{255, 255, 255, 0}), (PaintColor{0, 0, 0, 0}));
  PaintColor c{0x11, 0x22, 0x33, 0x44};
  // word0 holds the first field in its low half and the second in its high half, and word1 does
  // the same for the third and fourth fields.
  PaintColorWords w = toWords(c);
  EXPECT_EQ(w.word0, 0x00220011u);
  EXPECT_EQ(w.word1, 0x00440033u);
  EXPECT_EQ(fromWords(w), c);
}

}  // namespace
}  // namespace lumora
