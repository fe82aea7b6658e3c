// Any bytes as a movie whose fonts, static text and edit text are read,
// laid out and drawn: text records, glyph tables and field bodies must stay
// inside their tags whatever they claim.
#include <cstdint>
#include <memory>

#include "core/movie/character.h"
#include "core/stage/instance.h"
#include "core/movie/movie.h"
#include "core/movie/tag_dispatch.h"
#include "render/image/frame_buffer.h"
#include "render/raster/raster.h"
#include "render/scene/shape_builder.h"
#include "text/static_text.h"
#include "text/text_field.h"
#include "text/text_field_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  if (size > 1 << 16) return 0;
  Movie movie;
  movie.pushData(data, size);
  for (int guard = 0; guard < 4096 && doTag(movie) == kDoTagDone; ++guard) {
  }
  Raster raster;
  ShapeBuilder builder(raster);
  ShapeBuildParams params;
  params.device = Matrix{kFixedOne / 20, 0, 0, kFixedOne / 20, 0, 0};
  auto frame = FrameBuffer::create(PixelFormat::Bgra32, 64, 48);
  movie.dictionary.forEach([&](Character& c) {
    InstanceGeometry geometry;
    if (c.kind == CharacterKind::StaticText) {
      buildStaticText(c, builder, params, geometry);
    } else if (c.kind == CharacterKind::EditText) {
      Instance instance;
      instance.character = &c;
      instance.bounds = c.bounds;
      TextField field(instance, nullptr);
      field.limits.maxLength = 4096;
      field.define(c);
      field.insert(u"fuzz\ttext\nmore", true);
      field.layout();
      field.setSelection(1, field.length());
      buildEditText(field, true, builder, params, geometry);
    } else {
      return;
    }
    raster.beginUpdate(frame.get(), 0, 0, 64, 48);
    raster.insertObject(geometry.edges, geometry.styles);
    raster.paint();
    builder.release(geometry);
  });
  return 0;
}
