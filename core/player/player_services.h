#pragma once
// The steps of the frame loop that belong to other parts of the player:
// devices and connections, streaming sound, sound completion, loaders, the
// URL queue, security-policy loads, garbage collection, dragging, button
// tracking and rendering. Each part overrides its own operations; the
// defaults do nothing, so the loop runs complete while they are missing.
#include <cstdint>

#include "base/geometry.h"

namespace lumora {

struct Character;
class ClipDrawing;
class DisplayList;
struct Instance;
struct Timeline;

class PlayerServices {
 public:
  virtual ~PlayerServices() = default;

  // Camera, microphone, settings panel, ended server transports, and every
  // connection with its streams. True when a new video picture arrived.
  virtual bool serviceDevicesAndConnections(int32_t now) { return false; }
  virtual void serviceLocalConnections() {}

  // Frames the streaming-sound master is behind its sound, or -1 when no
  // timeline's streaming sound is playing.
  virtual int streamingSoundFramesBehind() { return -1; }
  // A timeline that plays its own streaming sound and has caught up with
  // it waits instead of advancing.
  virtual bool waitsForItsSound(const Timeline& timeline) { return false; }
  virtual void releaseStreamingSound(Timeline& timeline) {}
  virtual void dispatchSoundCompletions() {}

  // "onLoadInit" of movie-clip loaders whose movies arrived.
  virtual void reportLoadInits() {}

  // After the frames of a tick, in this order.
  virtual void sendSharedObjectUpdates() {}
  virtual void sendRemoteCalls() {}
  virtual void processUrlRequests() {}
  virtual void startPolicyLoads() {}
  virtual void collectGarbageIfDue(int32_t now) {}
  virtual void runDeferredCallbacks() {}
  virtual void finishPrintJob() {}

  // The sound of a button transition: the sound character and the position
  // of its sound-info record in the button's movie.
  virtual void startButtonSound(const Character& sound, int32_t infoPosition) {}
  // T_START_SOUND on a timeline: the sound character and the position of
  // its sound-info record.
  virtual void startSound(Timeline& timeline, const Character& sound, int32_t infoPosition) {}
  // T_STREAM_HEAD and T_STREAM_HEAD2 (the cursor at the body), and a
  // T_STREAM_BLOCK the timeline plays (the cursor at the body, its tag
  // start in cursor.tagStart). Return -1 for corrupt data.
  virtual int streamHead(Timeline& timeline) { return 0; }
  virtual int streamBlock(Timeline& timeline) { return 0; }
  // A_STOP_SOUNDS: every sound stops.
  virtual void stopSounds() {}
  // An instance leaves the display list (its timeline still exists):
  // sounds whose transforms it gave take them from elsewhere.
  virtual void instanceRemoved(Instance& instance) {}

  // Whether the fills of a shape or morph, placed by `toStage` (twips to
  // stage twips) at `ratio`, cover the stage point. Without a renderer the
  // shape's bounds stand in for its fills.
  virtual bool shapeContains(const Character& shape, const Matrix& toStage, uint16_t ratio,
                             Point stageTwips);

  // Whether the fills of what a script drew on a clip, placed by `toStage`,
  // cover the stage point; without a renderer its bounds stand in.
  virtual bool drawingContains(ClipDrawing& drawing, const Matrix& toStage, Point stageTwips);

  // Paint the invalid region into the frame buffer; everything when `all`.
  virtual void render(DisplayList& displayList, bool all) {}

  // Close: stop printing, sounds, connections and loads.
  virtual void stopAll() {}
};

}  // namespace lumora
