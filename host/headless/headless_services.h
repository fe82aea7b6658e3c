#pragma once
// The player services of a headless run: rendering goes to an off-screen
// frame buffer, from which the run writes the frames it was asked for.
#include "core/player/player_services.h"
#include "render/scene/shape_hit_testing.h"
#include "render/scene/stage_renderer.h"
#include "text/device_fonts.h"
#include "text/text_fields.h"

namespace lumora {

class Player;
class PlayerSound;
class NullAudioOutput;

class HeadlessServices : public PlayerServices {
 public:
  HeadlessServices(Player& player, const StageView& view, const StageRenderLimits& limits = {});
  // A player that outlives its services falls back to none: it still calls
  // them while it tears its instances down.
  ~HeadlessServices() override;
  // Every update renders the whole view.
  void setFullRedraw(bool on) { renderer_.setFullRedraw(on); }
  // A new view size (a window was resized); 0 takes the movie's size. A
  // window renders through the same services as a headless run.
  void setViewSize(int width, int height);

  // Sound plays through `sound`, whose device the run pumps at each tick.
  void setSound(PlayerSound* sound, NullAudioOutput* device) {
    sound_ = sound;
    audioDevice_ = device;
  }

  void render(DisplayList& displayList, bool all) override;
  bool serviceDevicesAndConnections(int32_t now) override;
  int streamingSoundFramesBehind() override;
  bool waitsForItsSound(const Timeline& timeline) override;
  void releaseStreamingSound(Timeline& timeline) override;
  void dispatchSoundCompletions() override;
  void startButtonSound(const Character& sound, int32_t infoPosition) override;
  void startSound(Timeline& timeline, const Character& sound, int32_t infoPosition) override;
  int streamHead(Timeline& timeline) override;
  int streamBlock(Timeline& timeline) override;
  void instanceRemoved(Instance& instance) override;
  void stopSounds() override;
  void stopAll() override;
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
  Player& player_;
  StageView view_;
  StageRenderer renderer_;
  std::unique_ptr<DeviceFontService> fonts_;
  TextFields textFields_;
  ShapeHitTester hitTester_;
  PlayerSound* sound_ = nullptr;
  NullAudioOutput* audioDevice_ = nullptr;
};

}  // namespace lumora
