#pragma once
// The text layer's drawing for the renderer: static text as glyph shapes,
// edit text through its field.
#include "render/text_content.h"

namespace lumora {

class TextDrawing final : public TextContentBuilder {
 public:
  bool build(Instance& instance, const Character& character, ShapeBuilder& builder,
             const ShapeBuildParams& params, InstanceGeometry& out) override;
};

}  // namespace lumora
