// Replays a clip's drawing commands into edges. Fills use the even-odd rule
// with one style; a fill left open by a move or a fill change is closed by
// turning the D_CLOSE placeholder in front of it into a straight line back
// to the subpath start, which is then handled (and stroked) like any line.
// Styles take order keys from one counter in command order, so later fills
// and lines paint over earlier ones.
#include <cmath>

#include "core/stage/clip_drawing.h"
#include "base/color_transform.h"
#include "base/matrix.h"
#include "base/point.h"
#include "render/paint/gradient.h"
#include "render/scene/shape_builder.h"
#include "render/raster/stroker.h"

namespace lumora {
namespace {

// Percent to a color byte, as value x 0.01 x 255 toward zero.
uint8_t alphaByte(int32_t percent) { return uint8_t(int32_t(percent * 0.01 * 255)); }

// Unpacks a 0xRRGGBB value by bytes and turns the alpha percent into a byte by truncation, so a
// percent of 50 gives 50 x 0.01 x 255 = 127.5, stored as 127.
RgbaColor rgbaOf(int32_t rgb, int32_t alphaPercent) {
  return RgbaColor{uint8_t(rgb >> 16 & 0xFF), uint8_t(rgb >> 8 & 0xFF), uint8_t(rgb & 0xFF), alphaByte(alphaPercent)};
}

// True only for non-empty device bounds that pass the edge builder's clip reach on some side; an
// empty rectangle never counts as far away.
bool farAway(const Rect& r) {
  const int32_t reach = EdgeLimits{}.clipReach;
  return !r.isEmpty() && (r.xmin < -reach || r.xmax > reach || r.ymin < -reach || r.ymax > reach);
}

}  // namespace

class DrawingReplay {
 public:
  // Fills and strokes write into the same `out.edges` list through two sinks. The fill sink clips
  // only when the drawing's device bounds are far away, and the stroker's sink uses the non-zero
  // rule.
  DrawingReplay(ShapeBuilder& builder, ClipDrawing& drawing, const ShapeBuildParams& params, InstanceGeometry& out)
      : b_(builder),
        drawing_(drawing),
        params_(params),
        out_(out),
        sink_(builder.raster_.edgeSink(&out.edges, nullptr, nullptr, FillRule::EvenOdd,
                                       farAway(transformBounds(params.device, drawing.bounds())))),
        stroker_(builder.raster_.edgeSink(&out.edges, nullptr, nullptr, FillRule::NonZero),
                 builder.raster_.factor()) {}

  bool run();

 private:
  PaintStyle* newStyle();
  void setColor(PaintStyle& s, RgbaColor color);
  void beginFill(const DrawCommand& c);
  void segment(Point control, Point end, bool straight);
  void endStroke();
  Point device(Point twips) const { return transformPoint(params_.device, twips); }

  ShapeBuilder& b_;
  ClipDrawing& drawing_;
  const ShapeBuildParams& params_;
  InstanceGeometry& out_;
  EdgeSink sink_;
  Stroker stroker_;

  bool fillOpen_ = false;
  Point start_, pen_, devicePen_;
  bool closed_ = true;
  bool lineActive_ = false;
  int32_t lineWidth_ = 0;  // sub-pixels
  RgbaColor lineColor_;
  PaintStyle* lineStyle_ = nullptr;
  bool stroking_ = false;
  uint32_t counter_ = 0;
  bool failed_ = false;
};

// Order keys are taken modulo 65536, so they wrap after 65535 styles. Each style is pushed onto
// the front of `out.styles`. When the pool is exhausted, `failed_` is set, and that ends `run()`
// at the next command.
PaintStyle* DrawingReplay::newStyle() {
  PaintStyle* s = b_.stylePool_.allocate();
  if (!s) {
    failed_ = true;
    return nullptr;
  }
  s->orderKey = ++counter_ & 0xFFFF;
  s->listNext = out_.styles;
  out_.styles = s;
  return s;
}

void DrawingReplay::setColor(PaintStyle& s, RgbaColor color) { setSolidStyle(s, color, params_.colorTransform); }

// Any previous fill is closed first. A non-zero `c.a` leaves no fill open, and so does a gradient
// index out of range, although its style is already on the list.
void DrawingReplay::beginFill(const DrawCommand& c) {
  fillOpen_ = false;
  sink_.fill0 = nullptr;
  if (c.a) return;
  PaintStyle* s = newStyle();
  if (!s) return;
  if (c.op == D_SOLID_FILL) {
    setColor(*s, rgbaOf(c.b, c.c));
  } else {
    const auto& gradients = drawing_.gradients();
    if (c.b < 0 || size_t(c.b) >= gradients.size()) return;
    const DrawGradient& g = gradients[size_t(c.b)];
    s->kind = PaintKind::Gradient;
    s->gradientType = c.c ? kLinearGradient : kRadialGradient;
    s->fillMatrix = g.matrix;
    s->color = PaintColor{0, 0, 255, 255};
    bool transparent = false;
    s->gradientCount = uint8_t(g.count);
    for (int i = 0; i < g.count && i < kMaxGradientRecords; ++i) {
      RgbaColor value = g.colors[i];
      if (params_.colorTransform.flags) value = applyToRgba(params_.colorTransform, value);
      s->gradient[i] = GradientRecord{g.ratios[i], value};
      transparent = transparent || value.alpha != 255;
    }
    s->transparent = transparent;
    // Without a ramp, the style falls back to the solid color set above and is marked opaque.
    if (buildGradientRamp(*s)) {
      prepareGradientMatrix(*s, params_.device, b_.raster_.shift(), 7);
    } else {
      s->kind = PaintKind::Solid;
      s->transparent = false;
    }
  }
  if (params_.maskStyle) makeMaskPart(*s, params_.maskStyle);
  sink_.fill0 = s;
  fillOpen_ = true;
}

void DrawingReplay::endStroke() {
  if (stroking_) stroker_.endStroke();
  stroking_ = false;
}

// From the pen to `end` (twips), through `control` for curves.
void DrawingReplay::segment(Point control, Point end, bool straight) {
  // `closed_` compares the twips end with the subpath start before transformation, so D_CLOSE adds
  // a line only when the pen has not come back.
  const Point from = devicePen_;
  const Point c = straight ? Point{} : device(control);
  const Point to = device(end);
  closed_ = end == start_;
  if (lineActive_ && !params_.maskStyle) {
    // The line style is created on the first segment after D_LINE_STYLE, so a line style that is
    // never drawn uses no order key. Lines are never stroked under a mask.
    if (!lineStyle_ && (lineStyle_ = newStyle())) setColor(*lineStyle_, lineColor_);
    if (lineStyle_ && !stroking_) {
      stroker_.beginStroke(lineWidth_, lineStyle_);
      stroking_ = true;
    }
    // With `noStrokes` set, the stroke is still begun and ended but gets no edges.
    if (stroking_ && !params_.noStrokes) stroker_.addEdge(from, c, to, straight);
  }
  // A straight fill edge gets the midpoint as its control point, so the control lies on the line.
  if (fillOpen_) addEdge(sink_, from, straight ? midpoint(from, to) : c, to, straight);
}

bool DrawingReplay::run() {
  std::vector<DrawCommand>& commands = drawing_.commands();
  for (size_t i = 0; i < commands.size() && !failed_; ++i) {
    DrawCommand& c = commands[i];
    switch (c.op) {
      case D_CLOSE:
        if (fillOpen_ && !closed_) {
          // The stored command itself is rewritten, so later replays of this drawing meet a line
          // here. Its `c` is zero, so the pen does not move. The unsigned `--i` may wrap at 0, and
          // `++i` brings it back.
          c = DrawCommand{D_LINE, start_.x, start_.y, 0, 0};
          --i;  // replayed as the line it now is
        }
        break;
      case D_SOLID_FILL:
      case D_GRADIENT_FILL: beginFill(c); break;
      case D_MOVE:
        endStroke();
        start_ = pen_ = Point{c.a, c.b};
        devicePen_ = device(pen_);
        closed_ = true;
        break;
      case D_LINE: {
        const Point end{c.a, c.b};
        segment(Point{}, end, true);
        // A line moves the pen only when `c.c` is non-zero.
        if (c.c) {
          pen_ = end;
          devicePen_ = device(end);
        }
        break;
      }
      case D_CURVE: {
        const Point end{c.c, c.d};
        segment(Point{c.a, c.b}, end, false);
        pen_ = end;
        devicePen_ = device(end);
        break;
      }
      // The running stroke is ended first, so each stroke keeps one width and style. A non-zero
      // `c.d` turns lines off, and the width is scaled from twips to sub-pixels.
      case D_LINE_STYLE:
        endStroke();
        lineActive_ = !c.d;
        lineStyle_ = nullptr;
        lineWidth_ = scaleLineWidth(params_.device, c.a);
        lineColor_ = rgbaOf(c.b, c.c);
        break;
      case D_END_FILL:
        fillOpen_ = false;
        sink_.fill0 = nullptr;
        break;
      default: break;
    }
  }
  // Caps or joins the last stroke. Failure covers both a failed style allocation and an edge sink
  // that ran out of memory.
  endStroke();
  return !failed_ && !sink_.outOfMemory;
}

bool ShapeBuilder::buildDrawing(ClipDrawing& drawing, const ShapeBuildParams& params, InstanceGeometry& out) {
  // Previous geometry in `out` is released before the drawing is replayed into it.
  release(out);
  DrawingReplay replay(*this, drawing, params, out);
  return replay.run();
}

}  // namespace lumora
