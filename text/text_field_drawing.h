#pragma once
// Draws an edit text field: background and border, then its lines from
// `scroll` down, moved left by hscroll, with the selection inverted (white
// characters on black) and the caret when it is shown.
#include "render/scene/shape_builder.h"

namespace lumora {

class TextField;

bool buildEditText(TextField& field, bool caretShown, ShapeBuilder& builder, const ShapeBuildParams& params,
                   InstanceGeometry& out);

}  // namespace lumora
