// Anti-aliasing by supersampling (factor f = 2 or 4). Each pixel row is
// swept as f sub-scanlines; instead of painting, each sub-scanline records
// its visible stacks into a list of runs that partitions the clip width in
// sub-pixels. After the last sub-scanline of the row the runs are resolved:
//
//   sum(run)  = the sum over recorded sub-rows of that row's stack composited
//               bottom up (c := above + (c * (256 - above.alpha) >> 8));
//   a pixel   = the sum over its f x f samples, divided by f * f;
//   interior pixels of a run carry f columns of the same sum: sum / f.
//
// A partly covered pixel gathers its samples in an accumulator (16-bit lanes
// summed in 32 bits); it is written when its alpha is full and composited
// over the frame otherwise, so uncovered samples leave the frame showing.
#include <algorithm>
#include <cstring>

#include "render/paint/compositing.h"
#include "render/raster/raster.h"
#include "render/raster/raster_sweep.h"
#include "render/paint/style_paint.h"

namespace lumora {
namespace {

struct LaneSum {
  uint32_t blue = 0, green = 0, red = 0, alpha = 0;

  void add(PaintColor c, uint32_t weight) {
    blue += c.blue * weight;
    green += c.green * weight;
    red += c.red * weight;
    alpha += c.alpha * weight;
  }
  void add(const LaneSum& s, uint32_t weight) {
    blue += s.blue * weight;
    green += s.green * weight;
    red += s.red * weight;
    alpha += s.alpha * weight;
  }
  PaintColor shifted(int bits) const {
    return {uint16_t(blue >> bits), uint16_t(green >> bits), uint16_t(red >> bits), uint16_t(alpha >> bits)};
  }
};

PaintColor compositeStackAt(PaintStyle* const* stack, int count, int x, int y) {
  PaintColor c = styleColorAt(*stack[count - 1], x, y);
  for (int i = count - 2; i >= 0; --i) c = compositeOver(styleColorAt(*stack[i], x, y), c);
  return c;
}

// The sample sum of one column of sub-samples of the run at pixel x.
LaneSum runSum(const CoverageRun& run, int x, int y) {
  LaneSum sum;
  if (run.identical) {
    sum.add(compositeStackAt(run.stacks[0], run.counts[0], x, y), run.rows);
    return sum;
  }
  for (int r = 0; r < run.rows; ++r) sum.add(compositeStackAt(run.stacks[r], run.counts[r], x, y), 1);
  return sum;
}

bool sameStack(PaintStyle* const* a, int na, PaintStyle* const* b, int nb) {
  return na == nb && std::equal(a, a + na, b);
}

// Partly covered pixels, in increasing x.
class PixelAccumulator {
 public:
  PixelAccumulator(FrameBuffer& frame, int y, int shift) : frame_(frame), y_(y), shift_(shift) {}
  ~PixelAccumulator() { flush(); }

  void add(int x, const LaneSum& sum, uint32_t weight) {
    if (x != x_) {
      flush();
      x_ = x;
    }
    sum_.add(sum, weight);
  }

  void flush() {
    if (x_ >= 0 && sum_.alpha != 0) {
      PaintColor c = sum_.shifted(2 * shift_);
      if (c.alpha != 255) c = compositeOver(c, frame_.pixel(x_, y_));
      frame_.writeRow(y_, x_, x_ + 1, &c);
    }
    sum_ = LaneSum();
    x_ = -1;
  }

 private:
  FrameBuffer& frame_;
  int y_;
  int shift_;
  int x_ = -1;
  LaneSum sum_;
};

}  // namespace

bool Raster::startCoverageRow() {
  runCursor_ = runHead_;
  // A sub-scanline adds at most one run per crossing, plus the splits at its
  // two ends.
  if (!runPool_->reserve(activeCount_ + 2)) {
    failed_ = true;
    return false;
  }
  if (!runHead_) {
    runHead_ = runPool_->allocate();
    runHead_->x0 = subLeft_;
    runHead_->x1 = subRight_;
    runCursor_ = runHead_;
  }
  return true;
}

void Raster::recordCoverage(int32_t x0, int32_t x1) {
  x0 = std::max(x0, subLeft_);
  x1 = std::min(x1, subRight_);
  if (x0 >= x1 || !runCursor_) return;
  PaintStyle* stack[kMaxCoverageStack];
  int n = collectStack(stack, std::clamp(limits_.maxCoverageStack, 1, kMaxCoverageStack));
  if (n == 0) return;

  auto splitAt = [this](CoverageRun* run, int32_t x) {
    CoverageRun* right = runPool_->allocate();
    if (!right) {
      failed_ = true;
      return run;
    }
    std::memcpy(static_cast<void*>(right), run, sizeof(CoverageRun));
    right->x0 = x;
    run->x1 = x;
    run->next = right;
    return right;
  };

  CoverageRun* run = runCursor_;
  while (run && run->x1 <= x0) run = run->next;
  if (run && run->x0 < x0) run = splitAt(run, x0);
  bool nonSolid = false, transparent = false;
  for (int i = 0; i < n; ++i) {
    nonSolid = nonSolid || !stack[i]->isSolid();
    transparent = transparent || stack[i]->transparent;
  }
  CoverageRun* last = run;
  for (; run && run->x0 < x1; run = run->next) {
    if (run->x1 > x1) splitAt(run, x1);
    last = run;
    int r = run->rows;
    if (r >= kMaxSubRows) continue;
    std::copy(stack, stack + n, run->stacks[r]);
    run->counts[r] = uint8_t(n);
    run->identical = r == 0 || (run->identical && sameStack(stack, n, run->stacks[0], run->counts[0]));
    run->nonSolid = run->nonSolid || nonSolid;
    run->anyTransparent = run->anyTransparent || transparent;
    run->rows = uint8_t(r + 1);
  }
  if (last) runCursor_ = last;
}

void Raster::resolveCoverageRow(int y) {
  const int f = factor();
  PixelAccumulator partial(*frame_, y, shift_);
  PaintColor chunk[kCompositeChunk];
  for (CoverageRun* run = runHead_; run; run = run->next) {
    if (run->rows == 0) continue;
    int px0 = run->x0 >> shift_, r0 = run->x0 & (f - 1);
    int px1 = run->x1 >> shift_, r1 = run->x1 & (f - 1);
    LaneSum constant;
    if (!run->nonSolid) constant = runSum(*run, px0, y);
    auto sumAt = [&](int x) { return run->nonSolid ? runSum(*run, x, y) : constant; };
    if (px0 == px1) {
      partial.add(px0, sumAt(px0), uint32_t(run->x1 - run->x0));
      continue;
    }
    int inner = px0;
    if (r0) {
      partial.add(px0, sumAt(px0), uint32_t(f - r0));
      inner = px0 + 1;
    }
    if (inner < px1) {
      bool full = run->rows == f;
      if (full && run->identical) {
        PaintStyle* const* stack = run->stacks[0];
        if (stack[0]->isOpaque() && run->counts[0] == 1) writeStyleRun(*stack[0], *frame_, y, inner, px1);
        else compositeStackRun(stack, run->counts[0], *frame_, y, inner, px1);
      } else {
        bool direct = full && !run->anyTransparent;
        for (int x = inner; x < px1; x += kCompositeChunk) {
          int count = std::min(kCompositeChunk, px1 - x);
          if (!direct) frame_->readRow(y, x, x + count, chunk);
          for (int i = 0; i < count; ++i) {
            PaintColor c = sumAt(x + i).shifted(shift_);
            chunk[i] = direct ? c : compositeOver(c, chunk[i]);
          }
          frame_->writeRow(y, x, x + count, chunk);
        }
      }
    }
    if (r1) partial.add(px1, sumAt(px1), uint32_t(r1));
  }
  partial.flush();
  releaseCoverage();
}

void Raster::releaseCoverage() {
  while (runHead_) {
    CoverageRun* next = runHead_->next;
    runPool_->release(runHead_);
    runHead_ = next;
  }
  runCursor_ = nullptr;
}

}  // namespace lumora
