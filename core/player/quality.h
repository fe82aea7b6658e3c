#pragma once
// Rendering quality and its automatic adjustment.
//
// Automatic quality watches how long each frame tick took against the frame
// delay. Its counters start when the player is made and are never reset, so
// a decision follows the whole run; after a switch at least eleven frames
// pass before the next one (framesSinceChange must exceed 10 again).
#include <cstdint>

namespace lumora {

class QualityState {
 public:
  enum Mode : uint8_t { Low = 0, Medium = 1, High = 2 };

  uint8_t mode() const { return mode_; }
  bool autoQuality() const { return auto_; }
  bool best() const { return best_; }

  // The name a script reads: "LOW", "MEDIUM", "HIGH" or "BEST".
  const char* name() const;

  // Sets mode, auto and best from a script's quality name (ASCII case-
  // insensitive, as the property is). Unknown names change nothing.
  bool setByName(const char* name);

  // Host menu: the mode alone, leaving automatic control.
  void setFromMenu(uint8_t mode);
  void set(uint8_t mode, bool autoQuality, bool best);

  // One frame tick measured: elapsed ms against the frame delay, and how
  // many frames it advanced. Returns true when the mode switched (the caller
  // re-renders everything).
  bool measureFrame(int32_t elapsed, int32_t frameDelay, int framesAdvanced);

  int32_t framesSinceChange() const { return framesSinceChange_; }

 private:
  uint8_t mode_ = High;
  bool auto_ = false;
  bool best_ = false;
  int32_t framesSinceChange_ = 1000;
  int32_t slowFrames_ = 0;
  int32_t fastFrames_ = 0;
  int32_t measuredFrames_ = 0;
};

}  // namespace lumora
