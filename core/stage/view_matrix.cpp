/*
 * Builds the view matrix from movie twips to device sub-pixels. The window, or the movie's own
 * pixel size, is scaled up by the factor, and a scale per axis comes from the ratio of the
 * extents. The scale mode then joins or replaces those scales, and the alignment bits choose which
 * edges or centres are pinned together for the translation.
 */
#include "core/stage/view_matrix.h"

#include <algorithm>

#include "base/fixed.h"
#include "base/rect.h"

namespace lumora {
namespace {

constexpr int32_t kTwipsPerPixel = 20;

// Extents below 17 count as 16, so a degenerate frame or window never
// divides by zero.
int32_t extent(int32_t min, int32_t max) {
  int32_t e = subWrapped(max, min);
  // For example, an extent of 10 becomes 16, while 17 stays 17.
  return e < 17 ? 16 : e;
}

Rect frameInPixels(const Rect& frame) {
  // Twips become pixels by truncating division by 20.
  return {frame.xmin / kTwipsPerPixel, frame.xmax / kTwipsPerPixel, frame.ymin / kTwipsPerPixel,
          frame.ymax / kTwipsPerPixel};
}

// Where movie and window are pinned together on one axis.
struct Anchors {
  int32_t movie;
  int32_t window;
};

Anchors anchorsOf(int32_t fmin, int32_t fmax, int32_t wmin, int32_t wmax, bool low, bool high) {
  if (low) return {fmin, wmin};
  if (high) return {fmax, wmax};
  // Without an alignment bit both centres are pinned; the sums are taken in 64 bits so they cannot
  // overflow.
  return {int32_t((int64_t(fmin) + fmax) >> 1), int32_t((int64_t(wmin) + wmax) >> 1)};
}

}  // namespace

Matrix computeViewMatrix(const Rect& frame, const Rect& window, int32_t f, uint32_t stageMode) {
  if (f < 1) f = 1;
  Rect w = window;
  if (w.isEmpty() || w.xmax == w.xmin || w.ymax == w.ymin) w = frameInPixels(frame);
  w = scaleUp(w, f);

  Fixed sx = FixedDiv(extent(w.xmin, w.xmax), extent(frame.xmin, frame.xmax));
  Fixed sy = FixedDiv(extent(w.ymin, w.ymax), extent(frame.ymin, frame.ymax));
  switch (stageMode & kStageScaleModeMask) {
    case kScaleShowAll: sx = sy = std::min(sx, sy); break;
    case kScaleNoBorder: sx = sy = std::max(sx, sy); break;
    // No scale gives one pixel per 20 twips, times the factor, whatever the window size; exact fit
    // takes the default and keeps the two scales separate.
    case kScaleNoScale: sx = sy = f * kFixedOne / kTwipsPerPixel; break;
    default: break;
  }

  Anchors x = anchorsOf(frame.xmin, frame.xmax, w.xmin, w.xmax, stageMode & kStageAlignLeft, stageMode & kStageAlignRight);
  Anchors y = anchorsOf(frame.ymin, frame.ymax, w.ymin, w.ymax, stageMode & kStageAlignTop, stageMode & kStageAlignBottom);
  // With f of 1, 2 or 4 this mask clears the low bits. For f = 4, a translation of 13 becomes 12.
  int32_t gridMask = ~(f - 1);
  int32_t tx = subWrapped(x.window, FixedMul(x.movie, sx)) & gridMask;
  int32_t ty = subWrapped(y.window, FixedMul(y.movie, sy)) & gridMask;
  return {sx, 0, 0, sy, tx, ty};
}

}  // namespace lumora
