#pragma once
// Static text and edit text are drawn by the text layer, which sits above
// the renderer: it plugs in here and turns a text instance into edges and
// styles with the shape builder, like any shape. Without one, text
// instances draw nothing.
#include "render/scene/shape_builder.h"

namespace lumora {

struct Character;
struct Instance;

class TextContentBuilder {
 public:
  virtual ~TextContentBuilder() = default;
  // Builds the instance's edges and styles into `out`, which the caller
  // has released. `params` carries the device matrix, the color transform
  // and the mask the instance is part of.
  virtual bool build(Instance& instance, const Character& character, ShapeBuilder& builder,
                     const ShapeBuildParams& params, InstanceGeometry& out) = 0;
};

}  // namespace lumora
