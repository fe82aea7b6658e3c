#pragma once
// Draws the display list into a frame buffer, only where it changed.
//
// Before every update the instance tree is walked once: an instance marked
// changed (or below one) rebuilds its edges and invalidates the device
// bounds it was drawn at and the ones it has now (its declared bounds and
// its edges' together). The invalid rectangles are
// then rendered one at a time, each from scratch: the stage background, every
// instance whose device bounds overlap the rectangle in depth order (stage
// root -> level roots -> instances, children in ascending depth), then the
// focus frame. Outside the rectangles the frame buffer keeps its pixels, so
// it always holds the whole picture.
//
// Edges and styles are built once per instance and kept until it changes;
// they are the instance's render data, released through InstanceRenderCache
// when it goes.
//
// Layer masks: a child with a clip depth is built, with its whole subtree, in
// mask mode into its own mask style, which clips every following sibling up
// to that depth; masks nest through their own clip link. A script mask is
// built the same way wherever it sits and clips the one instance it masks;
// it is not drawn as itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/stage/display_list.h"
#include "render/image/frame_buffer.h"
#include "render/raster/raster.h"
#include "render/scene/shape_builder.h"
#include "render/scene/text_content.h"

namespace lumora {

struct StageView {
  int width = 0;   // pixels; 0 takes the movie's frame size
  int height = 0;
  uint32_t stageMode = 0;  // scale mode and alignment (view_matrix.h)
  PixelFormat format = PixelFormat::Bgra32;
};

struct StageRenderLimits {
  // Layer masks inside masked content; deeper ones are left out, which keeps
  // a movie of thousands of nested masks from exhausting the stack.
  int maxMaskNesting = 64;
  // Views of more pixels are refused rather than allocated: a movie's frame
  // may declare tens of thousands of pixels a side.
  int64_t maxViewPixels = int64_t(1) << 26;
  // Memory ceilings for decoding the pixels of bitmap fills.
  BitmapCharacterSettings bitmaps;
};

// The focus frame: opaque yellow, this many pixels thick inside the focus
// rectangle.
constexpr int kFocusFramePixels = 3;

class StageRenderer : public InstanceRenderCache {
 public:
  StageRenderer();
  ~StageRenderer() override;
  StageRenderer(const StageRenderer&) = delete;
  StageRenderer& operator=(const StageRenderer&) = delete;

  void setView(const StageView& view) { view_ = view; }
  void setLimits(const StageRenderLimits& limits) { limits_ = limits; }
  // What decides bitmap smoothing besides the mode: the quality's best flag
  // and the frame count in level 0's header.
  void setSmoothingInputs(bool best, int32_t level0FrameCount) {
    best_ = best;
    level0FrameCount_ = level0FrameCount;
  }
  // The text layer that draws static and edit text; null draws none.
  void setTextBuilder(TextContentBuilder* builder) { textBuilder_ = builder; }
  // Every update renders the whole view, as if everything had changed.
  void setFullRedraw(bool on) { fullRedraw_ = on; }

  // Renders the invalid region, or everything when `all`. `frameRect` is
  // level 0's frame in twips, `quality` the mode 0..2. False when no frame
  // buffer could be made. `zoom`, when given, is the part of the movie
  // (twips) the view shows.
  bool render(DisplayList& displayList, const Rect& frameRect, uint8_t quality, bool all = false,
              const Rect* zoom = nullptr);

  // Null until the first successful render.
  const FrameBuffer* frame() const { return frame_.get(); }
  // What the last render drew, in pixels ([xmin, xmax) x [ymin, ymax)): the
  // rectangles one by one and their union. A window copies these to the
  // screen; both are empty when nothing changed.
  const std::vector<Rect>& updatedRects() const { return updated_; }
  Rect updatedArea() const;

  // InstanceRenderCache.
  void forget(Instance& instance) override;
  void displayListGone() override;

 private:
  struct Traversal;

  // The view's size for a movie frame; false when it is empty or too large.
  bool viewSize(const Rect& frameRect, int& width, int& height) const;
  bool ensureFrame(const Rect& frameRect);
  void attach(DisplayList& displayList);
  void detach();
  // A new frame buffer, view matrix, factor or smoothing makes every cached
  // edge and every device bound stale.
  void noteViewState(DisplayList& displayList, const Matrix& view);

  // Refreshes the device bounds of changed instances below `parent`.
  void updateGeometry(DisplayList& displayList, Instance& parent, const Matrix& device,
                      const ColorTransform& cx, bool parentChanged);
  Rect deviceBoundsOf(const Instance& instance, const Matrix& device) const;

  void renderRect(DisplayList& displayList, const Rect& pixels, const Matrix& view);
  // Draws siblings from `child` while their depth is at most `lastDepth`;
  // returns the first sibling not drawn.
  Instance* drawRun(Traversal& t, Instance* child, int32_t lastDepth, const Matrix& device,
                    const ColorTransform& cx, PaintStyle* clip, int maskNesting);
  void drawInstance(Traversal& t, Instance& instance, const Matrix& device,
                    const ColorTransform& cx, PaintStyle* clip, int maskNesting);
  // Twips to sub-pixels for the instance, through all its parents.
  Matrix deviceMatrixOf(const Traversal& t, const Instance& instance) const;
  // Inserts the instance and its subtree as parts of `mask`.
  void drawMaskTree(Traversal& t, Instance& instance, const Matrix& device, PaintStyle* mask,
                    PaintStyle* clip);
  // Inserts the instance's own content when it overlaps the rectangle:
  // its styles clipped by `clip`, or as part of `mask`.
  void insertContent(Traversal& t, Instance& instance, const Matrix& device,
                     const ColorTransform& cx, PaintStyle* clip, PaintStyle* mask);
  // The instance's edges and styles for this device matrix, built on first
  // use; null when it has no content of its own.
  InstanceRenderData* geometryFor(Instance& instance, const Matrix& device,
                                  const ColorTransform& cx, PaintStyle* mask);
  InstanceRenderData* textFor(Instance& instance, const Character& c, const Matrix& device,
                              const ColorTransform& cx, PaintStyle* mask);
  InstanceRenderData* drawingFor(Instance& instance, const Matrix& device, const ColorTransform& cx,
                                 PaintStyle* mask);
  InstanceRenderData* renderDataOf(Instance& instance);
  PaintStyle* maskStyleOf(Instance& instance);
  void releaseGeometry(Instance& instance);
  void insertFocusFrame(const Rect& focus);

  StageView view_;
  StageRenderLimits limits_;
  bool best_ = false;
  int32_t level0FrameCount_ = 0;
  bool smoothBitmaps_ = false;
  bool fullRedraw_ = false;
  TextContentBuilder* textBuilder_ = nullptr;
  std::unique_ptr<FrameBuffer> frame_;
  Raster raster_;
  ShapeBuilder builder_;
  DisplayList* attached_ = nullptr;
  std::vector<Instance*> cached_;  // instances holding render data
  // What the cached edges were built for.
  const FrameBuffer* builtFrame_ = nullptr;
  Matrix builtView_;
  int builtFactor_ = 0;
  bool builtSmoothing_ = false;
  std::vector<Rect> updated_;
  PaintStyle focusStyle_;
  RasterEdge* focusEdges_ = nullptr;
};

}  // namespace lumora
