#include "render/scene/stage_renderer.h"

#include <algorithm>

#include "core/movie/character.h"
#include "base/color_transform.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "base/rect.h"
#include "core/stage/view_matrix.h"
#include "render/paint/bitmap_fill.h"

namespace lumora {

// An instance's edges and styles as last built, and its own mask style for
// when it is a layer mask (its address is what the mask's edges and the
// masked styles' clip links refer to, so it lives as long as the record).
struct InstanceRenderData {
  size_t index = 0;  // in StageRenderer::cached_
  bool built = false;
  PaintStyle* builtMask = nullptr;  // the mask the fills were built into
  InstanceGeometry geometry;
  PaintStyle ownMask;
};

// One update rectangle being rendered: its sub-pixel bounds and the view.
struct StageRenderer::Traversal {
  Rect clip;
  Matrix view;
};

namespace {

constexpr int32_t kTwipsPerPixel = 20;

// An import proxy draws as the exporting movie's character.
const Character* resolved(const Character* c) {
  for (int guard = 16; c && c->kind == CharacterKind::ImportProxy && guard > 0; --guard) {
    c = c->importTarget;
  }
  return c && c->kind != CharacterKind::ImportProxy ? c : nullptr;
}

PaintColor opaqueColor(uint32_t rgb) {
  PaintColor c;
  c.red = uint16_t(rgb >> 16 & 0xFF);
  c.green = uint16_t(rgb >> 8 & 0xFF);
  c.blue = uint16_t(rgb & 0xFF);
  c.alpha = 255;
  return c;
}

int32_t lerp(int32_t a, int32_t b, Fixed t) { return addWrapped(a, FixedMul(t, subWrapped(b, a))); }

// A morph at `ratio` lies within its start and end bounds interpolated alike.
Rect morphBounds(const Character& c, uint16_t ratio) {
  if (c.bounds.isEmpty() || c.morphEndBounds.isEmpty()) return unionRect(c.bounds, c.morphEndBounds);
  const Rect& s = c.bounds;
  const Rect& e = c.morphEndBounds;
  Fixed t = ratio;
  return {lerp(s.xmin, e.xmin, t), lerp(s.xmax, e.xmax, t), lerp(s.ymin, e.ymin, t),
          lerp(s.ymax, e.ymax, t)};
}

Rect edgeBounds(const RasterEdge* edges) {
  Rect r;
  for (const RasterEdge* e = edges; e; e = e->next) {
    r = addPointToRect(r, Point{e->start.x, e->start.y});
    r = addPointToRect(r, Point{e->end.x, e->end.y});
    if (!e->straight) r = addPointToRect(r, Point{e->control.x, e->control.y});
  }
  return r;
}

bool drawsShape(const Character* c) {
  return c && c->movie && c->movie->buffer &&
         (c->kind == CharacterKind::Shape || c->kind == CharacterKind::Morph);
}

}  // namespace

StageRenderer::StageRenderer() : builder_(raster_) {
  setSolid(focusStyle_, RgbaColor{255, 255, 0, 255});
}

StageRenderer::~StageRenderer() {
  detach();
  releaseEdges(raster_.edgePool(), focusEdges_);
}

bool StageRenderer::viewSize(const Rect& frameRect, int& width, int& height) const {
  int64_t w = view_.width, h = view_.height;
  if (w <= 0 || h <= 0) {
    w = (int64_t(frameRect.xmax) - frameRect.xmin) / kTwipsPerPixel;
    h = (int64_t(frameRect.ymax) - frameRect.ymin) / kTwipsPerPixel;
  }
  if (w < 1 || h < 1 || w > FrameBuffer::kMaxDimension || h > FrameBuffer::kMaxDimension ||
      w * h > limits_.maxViewPixels) {
    return false;
  }
  width = int(w);
  height = int(h);
  return true;
}

bool StageRenderer::ensureFrame(const Rect& frameRect) {
  int width = 0, height = 0;
  if (!viewSize(frameRect, width, height)) return false;
  if (frame_ && frame_->width() == width && frame_->height() == height &&
      frame_->format() == view_.format) {
    return true;
  }
  frame_ = FrameBuffer::create(view_.format, width, height);
  builtFrame_ = nullptr;  // a new buffer holds nothing yet
  return frame_ != nullptr;
}

// Render data lives with the display list it was built for.
void StageRenderer::attach(DisplayList& displayList) {
  if (attached_ == &displayList) return;
  detach();
  attached_ = &displayList;
  displayList.setRenderCache(this);
  builtFrame_ = nullptr;
}

void StageRenderer::detach() {
  while (!cached_.empty()) forget(*cached_.back());
  if (attached_ && attached_->renderCache() == this) attached_->setRenderCache(nullptr);
  attached_ = nullptr;
}

void StageRenderer::displayListGone() {
  cached_.clear();
  attached_ = nullptr;
}

void StageRenderer::forget(Instance& instance) {
  InstanceRenderData* data = instance.renderData;
  if (!data) return;
  builder_.release(data->geometry);
  cached_[data->index] = cached_.back();
  cached_[data->index]->renderData->index = data->index;
  cached_.pop_back();
  instance.renderData = nullptr;
  delete data;
}

void StageRenderer::releaseGeometry(Instance& instance) {
  if (InstanceRenderData* data = instance.renderData) {
    builder_.release(data->geometry);
    data->built = false;
  }
}

void StageRenderer::noteViewState(DisplayList& displayList, const Matrix& view) {
  const int f = raster_.factor();
  displayList.invalidRegion().setScreen(frame_->width(), frame_->height(), f);
  if (builtFrame_ == frame_.get() && builtView_ == view && builtFactor_ == f &&
      builtSmoothing_ == smoothBitmaps_) {
    return;
  }
  displayList.markAllChanged();
  builtFrame_ = frame_.get();
  builtView_ = view;
  builtFactor_ = f;
  builtSmoothing_ = smoothBitmaps_;
}

bool StageRenderer::render(DisplayList& displayList, const Rect& frameRect, uint8_t quality, bool all,
                           const Rect* zoom) {
  updated_.clear();
  if (frameRect.isEmpty() || !ensureFrame(frameRect)) return false;
  attach(displayList);
  raster_.setQuality(quality);
  smoothBitmaps_ = rasterSmoothsBitmaps(raster_.factor(), best_, level0FrameCount_);
  Rect window{0, frame_->width(), 0, frame_->height()};
  Matrix view = computeViewMatrix(zoom ? *zoom : frameRect, window, raster_.factor(), view_.stageMode);
  noteViewState(displayList, view);

  InvalidRegion& invalid = displayList.invalidRegion();
  updateGeometry(displayList, displayList.stageRoot(), view, ColorTransform{}, false);
  if (all || fullRedraw_) invalid.invalidateAll();
  if (invalid.empty()) return true;
  invalid.simplify();
  for (int i = 0; i < invalid.count(); ++i) {
    Rect pixels = invalid.pixelRect(i);
    if (InvalidRegion::areaOf(pixels) == 0) continue;
    updated_.push_back(pixels);
    renderRect(displayList, pixels, view);
  }
  invalid.clear();
  return true;
}

Rect StageRenderer::updatedArea() const {
  Rect area;
  for (const Rect& r : updated_) area = unionRect(area, r);
  return area;
}

// Parents come before children; a changed parent changes everything below.
// A changed instance's edges are built at once: a stroke or a curve may
// reach beyond the bounds its definition declares, and the area invalidated
// must hold every pixel the instance will paint.
void StageRenderer::updateGeometry(DisplayList& displayList, Instance& parent,
                                   const Matrix& device, const ColorTransform& cx,
                                   bool parentChanged) {
  InvalidRegion& invalid = displayList.invalidRegion();
  for (Instance* child = parent.firstChild; child; child = child->next) {
    Matrix own = concatenate(child->matrix, device);
    ColorTransform ownCx = concatenate(cx, child->colorTransform);
    bool changed = parentChanged || child->changed;
    if (changed) {
      releaseGeometry(*child);
      if (child->drawn) invalid.invalidate(child->deviceBounds);
      child->drawn = false;
      child->deviceBounds = deviceBoundsOf(*child, own);
      if (InstanceRenderData* data = geometryFor(*child, own, ownCx, nullptr)) {
        child->deviceBounds = unionRect(child->deviceBounds, edgeBounds(data->geometry.edges));
      }
      invalid.invalidate(child->deviceBounds);
      child->changed = false;
    }
    updateGeometry(displayList, *child, own, ownCx, changed);
  }
}

Rect StageRenderer::deviceBoundsOf(const Instance& instance, const Matrix& device) const {
  if (instance.drawing && !instance.drawing->empty()) return transformBounds(device, instance.drawing->bounds());
  const Character* c = resolved(instance.character);
  if (!c) return Rect{};
  switch (c->kind) {
    case CharacterKind::Shape:
    case CharacterKind::StaticText:
      return transformBounds(device, c->bounds);
    // A field's box is its own: scripts and auto size change it.
    case CharacterKind::EditText:
      return outsetRect(transformBounds(device, instance.bounds), raster_.factor());
    case CharacterKind::Morph:
      return transformBounds(device, morphBounds(*c, instance.ratio));
    default:
      return Rect{};
  }
}

void StageRenderer::renderRect(DisplayList& displayList, const Rect& pixels, const Matrix& view) {
  if (!raster_.beginUpdate(frame_.get(), pixels.xmin, pixels.ymin, pixels.xmax, pixels.ymax)) {
    return;
  }
  // A background never set or reset leaves the frame as it is, so what is
  // drawn composites onto the previous frame's pixels.
  if (displayList.hasBackground()) {
    raster_.insertBackground(opaqueColor(displayList.background()));
  }
  Traversal t{scaleUp(pixels, raster_.factor()), view};
  drawRun(t, displayList.stageRoot().firstChild, INT32_MAX, view, ColorTransform{}, nullptr, 0);
  if (displayList.focusRect()) insertFocusFrame(*displayList.focusRect());
  raster_.paint();
  releaseEdges(raster_.edgePool(), focusEdges_);
}

// A layer mask's fills become its mask style, which clips every following
// sibling up to the clip depth; the run it clips may hold masks of its own,
// clipped in turn by it. Siblings beyond the clip depth are drawn unmasked.
Instance* StageRenderer::drawRun(Traversal& t, Instance* child, int32_t lastDepth,
                                 const Matrix& device, const ColorTransform& cx, PaintStyle* clip,
                                 int maskNesting) {
  while (child && child->depth <= lastDepth) {
    if (!child->visible || child->maskedByScript) {
      child = child->next;
    } else if (child->clipDepth == 0) {
      drawInstance(t, *child, device, cx, clip, maskNesting);
      child = child->next;
    } else {
      const int32_t maskedUpTo = std::min<int32_t>(child->clipDepth, lastDepth);
      // Beyond the nesting limit a mask is left out and its run is clipped
      // by the masks around it only.
      PaintStyle* mask = maskNesting < limits_.maxMaskNesting ? maskStyleOf(*child) : nullptr;
      if (mask) drawMaskTree(t, *child, concatenate(child->matrix, device), mask, clip ? clip : clipChainEnd());
      child = drawRun(t, child->next, maskedUpTo, device, cx, mask ? mask : clip, maskNesting + 1);
    }
  }
  return child;
}

// A script mask clips the instance and its subtree wherever the mask itself
// sits in the tree.
void StageRenderer::drawInstance(Traversal& t, Instance& instance, const Matrix& device,
                                 const ColorTransform& cx, PaintStyle* clip, int maskNesting) {
  if (instance.scriptMask && maskNesting < limits_.maxMaskNesting) {
    if (PaintStyle* mask = maskStyleOf(*instance.scriptMask)) {
      drawMaskTree(t, *instance.scriptMask, deviceMatrixOf(t, *instance.scriptMask), mask,
                   clip ? clip : clipChainEnd());
      clip = mask;
      maskNesting++;
    }
  }
  Matrix own = concatenate(instance.matrix, device);
  ColorTransform ownCx = concatenate(cx, instance.colorTransform);
  insertContent(t, instance, own, ownCx, clip, nullptr);
  drawRun(t, instance.firstChild, INT32_MAX, own, ownCx, clip, maskNesting);
}

Matrix StageRenderer::deviceMatrixOf(const Traversal& t, const Instance& instance) const {
  Matrix m = instance.matrix;
  for (const Instance* p = instance.parent; p && p->parent; p = p->parent) {
    m = concatenate(m, p->matrix);
  }
  return concatenate(m, t.view);
}

// Everything a mask holds is part of its shape; colors and nested clip
// depths mean nothing there.
void StageRenderer::drawMaskTree(Traversal& t, Instance& instance, const Matrix& device,
                                 PaintStyle* mask, PaintStyle* clip) {
  insertContent(t, instance, device, ColorTransform{}, clip, mask);
  for (Instance* child = instance.firstChild; child; child = child->next) {
    if (child->visible) drawMaskTree(t, *child, concatenate(child->matrix, device), mask, clip);
  }
}

void StageRenderer::insertContent(Traversal& t, Instance& instance, const Matrix& device,
                                  const ColorTransform& cx, PaintStyle* clip, PaintStyle* mask) {
  if (!rectsOverlap(instance.deviceBounds, t.clip)) return;
  InstanceRenderData* data = geometryFor(instance, device, cx, mask);
  if (!data) return;
  instance.drawn = true;
  if (mask) {
    // The instance's styles are parts of the mask; the mask style itself is
    // in no instance's list, yet it needs its clip link and a place among
    // the active styles, so it goes in at their head for this insertion.
    mask->listNext = data->geometry.styles;
    raster_.insertObject(data->geometry.edges, mask, clip);
    mask->listNext = nullptr;
  } else {
    raster_.insertObject(data->geometry.edges, data->geometry.styles, clip);
  }
}

InstanceRenderData* StageRenderer::geometryFor(Instance& instance, const Matrix& device,
                                               const ColorTransform& cx, PaintStyle* mask) {
  if (instance.drawing && !instance.drawing->empty()) return drawingFor(instance, device, cx, mask);
  const Character* c = resolved(instance.character);
  if (c && textBuilder_ && (c->kind == CharacterKind::StaticText || c->kind == CharacterKind::EditText)) {
    return textFor(instance, *c, device, cx, mask);
  }
  // Buttons, video and bitmaps placed as characters have no renderer yet;
  // sprites and level roots draw only their children.
  if (!drawsShape(c)) return nullptr;
  InstanceRenderData* data = renderDataOf(instance);
  if (!data) return nullptr;
  if (data->built && data->builtMask == mask) return data;
  builder_.release(data->geometry);

  const Movie& movie = *c->movie;
  const bool morph = c->kind == CharacterKind::Morph;
  ShapeSource source{movie.buffer, movie.fileLength, c->data, c->tagCode};
  ShapeBuildParams params;
  params.device = device;
  params.colorTransform = cx;
  params.movieVersion = movie.version;
  params.maskStyle = mask;
  params.deviceBounds =
      transformBounds(device, morph ? unionRect(c->bounds, c->morphEndBounds) : c->bounds);
  params.ratio = instance.ratio;
  params.dictionary = &movie.dictionary;
  params.smoothBitmaps = smoothBitmaps_;
  params.bitmaps = limits_.bitmaps;
  // A malformed body keeps what was built before the fault, which is what
  // the bytes describe.
  if (morph) {
    builder_.buildMorph(source, params, data->geometry);
  } else {
    builder_.buildShape(source, params, data->geometry);
  }
  data->built = true;
  data->builtMask = mask;
  return data;
}

InstanceRenderData* StageRenderer::textFor(Instance& instance, const Character& c, const Matrix& device,
                                           const ColorTransform& cx, PaintStyle* mask) {
  InstanceRenderData* data = renderDataOf(instance);
  if (!data) return nullptr;
  if (data->built && data->builtMask == mask) return data;
  builder_.release(data->geometry);
  ShapeBuildParams params;
  params.device = device;
  params.colorTransform = cx;
  params.movieVersion = c.movie ? c.movie->version : 7;
  params.maskStyle = mask;
  params.deviceBounds = transformBounds(device, c.kind == CharacterKind::EditText ? instance.bounds : c.bounds);
  params.dictionary = c.movie ? &c.movie->dictionary : nullptr;
  textBuilder_->build(instance, c, builder_, params, data->geometry);
  data->built = true;
  data->builtMask = mask;
  return data;
}

// Sprites draw what scripts drew on them beneath their children.
InstanceRenderData* StageRenderer::drawingFor(Instance& instance, const Matrix& device,
                                              const ColorTransform& cx, PaintStyle* mask) {
  InstanceRenderData* data = renderDataOf(instance);
  if (!data) return nullptr;
  if (data->built && data->builtMask == mask) return data;
  ShapeBuildParams params;
  params.device = device;
  params.colorTransform = cx;
  params.maskStyle = mask;
  builder_.buildDrawing(*instance.drawing, params, data->geometry);
  data->built = true;
  data->builtMask = mask;
  return data;
}

// The instance's render data, made and registered for release on first use.
InstanceRenderData* StageRenderer::renderDataOf(Instance& instance) {
  InstanceRenderData* data = instance.renderData;
  if (data) return data;
  data = new (std::nothrow) InstanceRenderData;
  if (!data) return nullptr;
  data->index = cached_.size();
  cached_.push_back(&instance);
  instance.renderData = data;
  return data;
}

// The mask style of a layer mask lives in the mask instance's render data.
PaintStyle* StageRenderer::maskStyleOf(Instance& instance) {
  InstanceRenderData* data = renderDataOf(instance);
  if (!data) return nullptr;
  PaintStyle& s = data->ownMask;
  s.kind = PaintKind::Mask;
  s.transparent = true;
  s.orderKey = 0;
  s.state = 0;
  s.partsOn = 0;
  return &s;
}

// Four bands along the inside of the focus rectangle, each a rectangle of
// its own under the non-zero rule, so the corners where two overlap stay
// filled.
void StageRenderer::insertFocusFrame(const Rect& focus) {
  const int32_t f = raster_.factor();
  const Rect screen{0, frame_->width() * f, 0, frame_->height() * f};
  Rect r = intersectRect(focus, screen);
  if (r.isEmpty()) return;
  const int32_t thick = kFocusFramePixels * f;
  focusStyle_.listNext = nullptr;
  EdgeSink sink = raster_.edgeSink(&focusEdges_, &focusStyle_, nullptr, FillRule::NonZero);
  auto band = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = std::max(x0, r.xmin);
    y0 = std::max(y0, r.ymin);
    x1 = std::min(x1, r.xmax);
    y1 = std::min(y1, r.ymax);
    addLine(sink, Point{x0, y0}, Point{x0, y1});
    addLine(sink, Point{x1, y1}, Point{x1, y0});
  };
  band(r.xmin, r.ymin, r.xmax, r.ymin + thick);
  band(r.xmin, r.ymax - thick, r.xmax, r.ymax);
  band(r.xmin, r.ymin, r.xmin + thick, r.ymax);
  band(r.xmax - thick, r.ymin, r.xmax, r.ymax);
  raster_.insertObject(focusEdges_, &focusStyle_, nullptr);
}

}  // namespace lumora
