/*
 * Dispatches the renderer's text building by character kind: static text is drawn as glyph shapes,
 * and every other kind returns false with nothing built.
 */
#include "text/text_drawing.h"

#include "core/character.h"
#include "core/instance.h"
#include "text/static_text.h"

namespace lumora {

bool TextDrawing::build(Instance& instance, const Character& character, ShapeBuilder& builder,
                        const ShapeBuildParams& params, InstanceGeometry& out) {
  switch (character.kind) {
    case CharacterKind::StaticText:
      return buildStaticText(character, builder, params, out);
    default:
      return false;
  }
}

}  // namespace lumora
