#pragma once
// Draws the whole display list into a frame buffer: the stage background
// first, then every instance in depth order (stage root -> level roots ->
// instances, children in ascending depth), each with the view matrix and its
// parents' matrices and color transforms folded in.
//
// Layer masks: a child with a clip depth is built in mask mode and becomes
// the clip of every following sibling up to that depth; masks nest through
// their own clip link. Geometry lives for one frame: it is built before the
// sweep and released after it, so a frame never depends on an earlier one
// except where no background was ever set (then the frame keeps its pixels).
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/display_list.h"
#include "render/frame_buffer.h"
#include "render/raster.h"
#include "render/shape_builder.h"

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

class StageRenderer {
 public:
  StageRenderer();
  ~StageRenderer();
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

  // Renders everything. `frameRect` is level 0's frame in twips, `quality`
  // the mode 0..2. False when no frame buffer could be made.
  bool render(DisplayList& displayList, const Rect& frameRect, uint8_t quality);

  // Null until the first successful render.
  const FrameBuffer* frame() const { return frame_.get(); }

 private:
  // The view's size for a movie frame; false when it is empty or too large.
  bool viewSize(const Rect& frameRect, int& width, int& height) const;
  bool ensureFrame(const Rect& frameRect);
  // Draws the children of `parent`; returns after the last one.
  void drawChildren(const Instance& parent, const Matrix& device, const ColorTransform& cx,
                    PaintStyle* clip);
  // Draws siblings from `child` while their depth is at most `lastDepth`;
  // returns the first sibling not drawn.
  const Instance* drawRun(const Instance* child, int32_t lastDepth, const Matrix& device,
                          const ColorTransform& cx, PaintStyle* clip, int maskNesting);
  // Draws one instance and its subtree.
  void drawInstance(const Instance& instance, const Matrix& device, const ColorTransform& cx,
                    PaintStyle* clip);
  // Inserts the instance's own shape, built with `maskStyle` when it is a mask.
  void insertContent(const Instance& instance, const Matrix& device, const ColorTransform& cx,
                     PaintStyle* clip, PaintStyle* maskStyle);
  PaintStyle* newMaskStyle();
  void releaseFrameGeometry();

  StageView view_;
  StageRenderLimits limits_;
  bool best_ = false;
  int32_t level0FrameCount_ = 0;
  bool smoothBitmaps_ = false;
  std::unique_ptr<FrameBuffer> frame_;
  Raster raster_;
  ShapeBuilder builder_;
  std::vector<InstanceGeometry> built_;
  std::deque<PaintStyle> maskStyles_;  // stable addresses for clip links
  size_t maskStylesUsed_ = 0;
};

}  // namespace lumora
