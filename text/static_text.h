#pragma once
// Static text as glyph outlines: each text record picks a font, a color,
// a position and a height; each glyph entry draws one glyph of the font at
// the pen position and moves the pen by its advance.
#include <cstdint>
#include <functional>

#include "base/geometry.h"
#include "render/scene/shape_builder.h"

namespace lumora {

struct Character;

// One glyph as the records place it, in text space (twips before the
// text's own matrix).
struct PlacedGlyph {
  const Character* font = nullptr;  // null when the record names no font
  int glyph = 0;
  int32_t x = 0, y = 0;
  int32_t height = 0;  // twips
  RgbaColor color;
};

// Walks the records of a T_TEXT / T_TEXT2 character, calling `visit` for
// every glyph entry. False when the body ended early or was malformed; the
// glyphs read before the fault have been visited.
bool forEachStaticGlyph(const Character& text, const std::function<void(const PlacedGlyph&)>& visit);

// The text's matrix (text space to character space).
Matrix staticTextMatrix(const Character& text);

// Draws every glyph through the shape builder in its record's color under
// the instance's color transform; styles are added to `out.styles`.
bool buildStaticText(const Character& text, ShapeBuilder& builder, const ShapeBuildParams& params,
                     InstanceGeometry& out);

}  // namespace lumora
