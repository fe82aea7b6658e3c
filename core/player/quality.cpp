/*
 * Maps the quality names scripts read and write onto a mode with auto and best flags, and drives
 * automatic quality from counts of slow and fast frame ticks. setByName looks names up in a fixed
 * table. When auto is on, measureFrame only ever moves the mode to Low or to High, never to
 * Medium.
 */
#include "core/player/quality.h"

#include <cstring>

#include "base/ascii_text.h"

namespace lumora {

namespace {

struct QualityName {
  const char* name;
  uint8_t mode;
  bool autoQuality;
  bool best;
};

// Several names share one mode: HIGH, AUTOHIGH and BEST all set High. name() can tell these apart
// only by best_, so the AUTO names read back without their prefix.
constexpr QualityName kQualityNames[] = {
    {"LOW", QualityState::Low, false, false},
    {"MEDIUM", QualityState::Medium, false, false},
    {"HIGH", QualityState::High, false, false},
    {"AUTOLOW", QualityState::Low, true, false},
    {"AUTOMEDIUM", QualityState::Medium, true, false},
    {"AUTOHIGH", QualityState::High, true, false},
    {"BEST", QualityState::High, false, true},
};

}  // namespace

const char* QualityState::name() const {
  switch (mode_) {
    case Low: return "LOW";
    case Medium: return "MEDIUM";
    default: return best_ ? "BEST" : "HIGH";
  }
}

bool QualityState::setByName(const char* name) {
  if (!name) return false;
  for (const QualityName& entry : kQualityNames) {
    if (equalsIgnoringCase(name, entry.name)) {
      set(entry.mode, entry.autoQuality, entry.best);
      return true;
    }
  }
  return false;
}

void QualityState::setFromMenu(uint8_t mode) {
  // A menu value above High is clamped, so 5 gives High. best_ is left as it was, so a movie set
  // to BEST still reads BEST after the menu picks High.
  mode_ = mode > High ? uint8_t(High) : mode;
  auto_ = false;
}

void QualityState::set(uint8_t mode, bool autoQuality, bool best) {
  mode_ = mode > High ? uint8_t(High) : mode;
  auto_ = autoQuality;
  best_ = best;
}

// Example with a frame delay of 40: a 50 ms tick counts as slow, a 9 ms tick (under 40/4 = 10) as
// fast, and a 20 ms tick as neither but is still measured. After 5 measured ticks with 2 slow, 2*3
// = 6 > 5 drops High to Low, provided more than 10 ticks have passed since the last switch.
bool QualityState::measureFrame(int32_t elapsed, int32_t frameDelay, int framesAdvanced) {
  if (!auto_) return false;
  if (elapsed > frameDelay || framesAdvanced > 1) {
    slowFrames_++;
  } else if (elapsed < frameDelay / 4) {
    fastFrames_++;
  }
  measuredFrames_++;
  bool switched = false;
  if (measuredFrames_ > 4 && framesSinceChange_ > 10) {
    if (mode_ == High) {
      if (slowFrames_ * 3 > measuredFrames_) {
        mode_ = Low;
        switched = true;
      }
    } else if (fastFrames_ * 3 > measuredFrames_) {
      mode_ = High;
      switched = true;
    }
    if (switched) framesSinceChange_ = 0;
  }
  framesSinceChange_++;
  return switched;
}

}  // namespace lumora
