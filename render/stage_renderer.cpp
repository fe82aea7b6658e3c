#include "render/stage_renderer.h"

#include <algorithm>

#include "core/character.h"
#include "core/color_transform.h"
#include "core/matrix.h"
#include "core/movie.h"
#include "core/rect.h"
#include "core/view_matrix.h"
#include "render/bitmap_fill.h"

namespace lumora {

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

}  // namespace

StageRenderer::StageRenderer() : builder_(raster_) {}

StageRenderer::~StageRenderer() { releaseFrameGeometry(); }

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
  return frame_ != nullptr;
}

bool StageRenderer::render(DisplayList& displayList, const Rect& frameRect, uint8_t quality) {
  if (frameRect.isEmpty() || !ensureFrame(frameRect)) return false;
  raster_.setQuality(quality);
  smoothBitmaps_ = rasterSmoothsBitmaps(raster_.factor(), best_, level0FrameCount_);
  Rect window{0, frame_->width(), 0, frame_->height()};
  Matrix view = computeViewMatrix(frameRect, window, raster_.factor(), view_.stageMode);

  if (!raster_.beginUpdate(frame_.get(), 0, 0, frame_->width(), frame_->height())) return false;
  // A background never set leaves the frame as it is, so what is drawn
  // composites onto the previous frame's pixels.
  if (displayList.backgroundPriority() > 0) {
    raster_.insertBackground(opaqueColor(displayList.background()));
  }
  drawChildren(displayList.stageRoot(), view, ColorTransform{}, nullptr);
  raster_.paint();
  releaseFrameGeometry();
  return true;
}

void StageRenderer::drawChildren(const Instance& parent, const Matrix& device,
                                 const ColorTransform& cx, PaintStyle* clip) {
  drawRun(parent.firstChild, INT32_MAX, device, cx, clip, 0);
}

// A layer mask's fills become one mask style, which clips every following
// sibling up to the clip depth; the run it clips may hold masks of its own,
// clipped in turn by it. Siblings beyond the clip depth are drawn unmasked.
const Instance* StageRenderer::drawRun(const Instance* child, int32_t lastDepth,
                                       const Matrix& device, const ColorTransform& cx,
                                       PaintStyle* clip, int maskNesting) {
  while (child && child->depth <= lastDepth) {
    if (!child->visible) {
      child = child->next;
    } else if (child->clipDepth == 0) {
      drawInstance(*child, device, cx, clip);
      child = child->next;
    } else {
      const int32_t maskedUpTo = std::min<int32_t>(child->clipDepth, lastDepth);
      PaintStyle* mask = nullptr;
      // Beyond the nesting limit a mask is left out and its run is clipped
      // by the masks around it only.
      if (maskNesting < limits_.maxMaskNesting) {
        mask = newMaskStyle();
        insertContent(*child, concatenate(child->matrix, device),
                      concatenate(cx, child->colorTransform), clip ? clip : clipChainEnd(), mask);
      }
      child = drawRun(child->next, maskedUpTo, device, cx, mask ? mask : clip, maskNesting + 1);
    }
  }
  return child;
}

void StageRenderer::drawInstance(const Instance& instance, const Matrix& device,
                                 const ColorTransform& cx, PaintStyle* clip) {
  Matrix own = concatenate(instance.matrix, device);
  ColorTransform ownCx = concatenate(cx, instance.colorTransform);
  insertContent(instance, own, ownCx, clip, nullptr);
  drawChildren(instance, own, ownCx, clip);
}

void StageRenderer::insertContent(const Instance& instance, const Matrix& device,
                                  const ColorTransform& cx, PaintStyle* clip,
                                  PaintStyle* maskStyle) {
  const Character* c = resolved(instance.character);
  if (!c || !c->movie || !c->movie->buffer) return;
  // Text, buttons, edit text, video and bitmaps placed as characters have
  // no renderer yet; sprites and level roots draw only their children.
  bool morph = c->kind == CharacterKind::Morph;
  if (c->kind != CharacterKind::Shape && !morph) return;

  const Movie& movie = *c->movie;
  ShapeSource source{movie.buffer, movie.fileLength, c->data, c->tagCode};
  ShapeBuildParams params;
  params.device = device;
  params.colorTransform = cx;
  params.movieVersion = movie.version;
  params.maskStyle = maskStyle;
  Rect bounds = c->bounds;
  if (morph) bounds = unionRect(bounds, c->morphEndBounds);
  params.deviceBounds = transformBounds(device, bounds);
  params.ratio = instance.ratio;
  params.dictionary = &movie.dictionary;
  params.smoothBitmaps = smoothBitmaps_;
  params.bitmaps = limits_.bitmaps;

  InstanceGeometry geometry;
  // A malformed body keeps what was built before the fault, which is what
  // the bytes describe.
  if (morph) {
    builder_.buildMorph(source, params, geometry);
  } else {
    builder_.buildShape(source, params, geometry);
  }
  built_.push_back(geometry);
  if (maskStyle) {
    // The mask style is not in the instance's style list; it still needs
    // its clip link and a place among the active styles.
    maskStyle->listNext = nullptr;
    raster_.insertObject(geometry.edges, maskStyle, clip);
  } else {
    raster_.insertObject(geometry.edges, geometry.styles, clip);
  }
}

PaintStyle* StageRenderer::newMaskStyle() {
  if (maskStylesUsed_ == maskStyles_.size()) maskStyles_.emplace_back();
  PaintStyle& s = maskStyles_[maskStylesUsed_++];
  s = PaintStyle{};
  s.kind = PaintKind::Mask;
  s.transparent = true;
  s.orderKey = 0;
  return &s;
}

void StageRenderer::releaseFrameGeometry() {
  for (InstanceGeometry& g : built_) builder_.release(g);
  built_.clear();
  maskStylesUsed_ = 0;
}

}  // namespace lumora
