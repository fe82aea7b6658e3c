// Any bytes as a shape or morph body, or as a font glyph's records (the
// first byte chooses the tag, the quality and a device scale; T_SHAPE with
// the top bit set means a glyph), built into edges and painted into a small
// frame: decoding, stroking and the sweep must stay inside their inputs.
#include <cstdint>
#include <cstdlib>

#include "format/tag_codes.h"
#include "render/image/frame_buffer.h"
#include "render/raster/raster.h"
#include "render/scene/shape_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  if (size < 1 || size > 1 << 16) return 0;
  static const int kCodes[4] = {T_SHAPE, T_SHAPE2, T_SHAPE3, T_MORPH};
  const uint8_t choice = data[0];
  const int code = kCodes[choice & 3];
  Raster raster;
  raster.setQuality((choice >> 2) % 3);
  auto frame = FrameBuffer::create(PixelFormat::Bgra32, 32, 24);
  ShapeBuilder builder(raster);
  ShapeBuildParams params;
  Fixed scale = Fixed(kFixedOne >> ((choice >> 4) & 7));
  params.device = Matrix{scale, 0, 0, scale, 0, 0};
  params.ratio = (choice & 0x80) ? 40000 : 0;
  ShapeSource source{data, int32_t(size), 1, code};
  InstanceGeometry geometry;
  PaintStyle ink;
  ink.color = PaintColor{0, 0, 0, 255};
  const bool glyph = code == T_SHAPE && (choice & 0x80);
  if (glyph) builder.appendGlyph(source, params, &ink, geometry);
  else if (code == T_MORPH) builder.buildMorph(source, params, geometry);
  else builder.buildShape(source, params, geometry);
  raster.beginUpdate(frame.get(), 0, 0, 32, 24);
  raster.insertBackground(PaintColor{255, 255, 255, 255});
  raster.insertObject(geometry.edges, glyph ? &ink : geometry.styles);
  raster.paint();
  builder.release(geometry);
  return 0;
}
