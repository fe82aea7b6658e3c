#pragma once
// The render part of a player: its RenderPort. It paints the player's
// display list into an off-screen frame buffer with the stage renderer, in
// the view the host gives it, at the player's quality and zoom, and answers
// the player's hit tests from the fills of shapes and drawings. A window
// shows the frame buffer; a headless run writes frames from it.
#include "core/player/render_port.h"
#include "render/image/bitmap.h"
#include "render/scene/shape_hit_testing.h"
#include "render/scene/stage_renderer.h"

namespace lumora {

class Player;

class PlayerRenderer final : public RenderPort, private BitmapCeilingListener {
 public:
  PlayerRenderer(Player& player, const StageView& view, const StageRenderLimits& limits = {});
  PlayerRenderer(const PlayerRenderer&) = delete;
  PlayerRenderer& operator=(const PlayerRenderer&) = delete;

  // The text layer that draws static and edit text; null draws none.
  void setTextBuilder(TextContentBuilder* builder) { renderer_.setTextBuilder(builder); }
  // Every update renders the whole view.
  void setFullRedraw(bool on) { renderer_.setFullRedraw(on); }
  // A new view size (a window was resized); 0 takes the movie's size.
  void setViewSize(int width, int height);

  // RenderPort. The frame buffer always holds the whole picture; an update
  // renders only what changed into it.
  void render(DisplayList& displayList, bool all) override;
  bool shapeContains(const Character& shape, const Matrix& toStage, uint16_t ratio,
                     Point stageTwips) override {
    return hitTester_.contains(shape, toStage, ratio, stageTwips);
  }
  bool drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stageTwips) override {
    return hitTester_.drawingContains(drawing, toStage, stageTwips);
  }

  // The last rendered frame, or null when nothing could be rendered yet.
  const FrameBuffer* frame() const { return renderer_.frame(); }
  const StageRenderer& renderer() const { return renderer_; }

 private:
  // A refused bitmap paints red; the player says why.
  void bitmapAboveCeiling() override;

  Player& player_;
  StageView view_;
  StageRenderer renderer_;
  ShapeHitTester hitTester_;
};

}  // namespace lumora
