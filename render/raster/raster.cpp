// The sweep. Invariants, at the top of every sub-scanline y:
// - every edge whose span [start.y, end.y) contains y is in the active list,
//   and its x is its position at the top of y; the list is in x order once
//   sorted (equal x keep their order);
// - the active-style list holds exactly the styles whose state is non-zero,
//   highest order key first; it is emptied at the start of each sub-scanline
//   and rebuilt left to right by the crossings;
// - lastX_ is where the last painted run ended on this sub-scanline: the
//   stack visible in [lastX_, x) is painted before any visible change at x.
// A style change that an opaque, unclipped style above it hides does not
// split the run. Records come from keep-empty pools reserved before the
// sweep, so the sweep itself never allocates once the pools have grown.
#include "render/raster/raster.h"

#include <algorithm>

#include "base/fixed.h"
#include "render/raster/raster_sweep.h"
#include "render/paint/style_paint.h"

namespace lumora {
namespace {

MixerService* silentMixer() {
  static MixerService none;
  return &none;
}

inline int32_t roundFixed(int64_t v) { return int32_t((v + 0x8000) >> 16); }

bool isVisible(const PaintStyle* s) {
  if (s->kind == PaintKind::Mask) return false;
  // Follow the chain of masks up to its end; every one must be on here. The
  // bound stops a malformed chain that loops.
  int guard = 256;
  for (const PaintStyle* c = s->clipLink; c && c != clipChainEnd(); c = c->clipLink) {
    if (c->state == 0 || --guard == 0) return false;
  }
  return true;
}

inline bool hidesBelow(const PaintStyle* s) { return s->isOpaque() && !s->clipLink; }

}  // namespace

Raster::Raster()
    : mixer_(silentMixer()),
      edgePool_(512),
      activePool_(new RecordPool<ActiveEdge>(256)),
      runPool_(new RecordPool<CoverageRun>(64)) {
  background_.kind = PaintKind::Solid;
}

Raster::~Raster() {
  releaseEdges(edgePool_, backgroundEdges_);
  delete activePool_;
  delete runPool_;
}

void Raster::setQuality(uint8_t mode) { shift_ = mode > 2 ? 2 : mode; }

void Raster::setMixerService(MixerService* service) { mixer_ = service ? service : silentMixer(); }

EdgeSink Raster::edgeSink(RasterEdge** list, PaintStyle* fill0, PaintStyle* fill1, FillRule rule,
                          bool clipping) {
  EdgeSink sink;
  sink.pool = &edgePool_;
  sink.list = list;
  sink.fill0 = fill0;
  sink.fill1 = fill1;
  sink.rule = rule;
  sink.clipping = clipping;
  return sink;
}

bool Raster::beginUpdate(FrameBuffer* frame, int left, int top, int right, int bottom) {
  frame_ = frame;
  // Narrow formats are reached by ordered dithering without anti-aliasing
  // and by error diffusion (palettes; ordered dithering at 16 bits) with it.
  if (frame) frame->setConversionMode(shift_ > 0 ? 2 : 1);
  releaseEdges(edgePool_, backgroundEdges_);
  clipLeft_ = std::max(left, 0);
  clipTop_ = std::max(top, 0);
  clipRight_ = frame ? std::min(right, frame->width()) : 0;
  clipBottom_ = frame ? std::min(bottom, frame->height()) : 0;
  if (clipRight_ < clipLeft_) clipRight_ = clipLeft_;
  if (clipBottom_ < clipTop_) clipBottom_ = clipTop_;
  subLeft_ = clipLeft_ << shift_;
  subTop_ = clipTop_ << shift_;
  subRight_ = clipRight_ << shift_;
  subBottom_ = clipBottom_ << shift_;
  minStartY_ = INT32_MAX;
  maxEndY_ = INT32_MIN;
  insertedEdges_ = 0;
  layer_ = 0;
  failed_ = false;
  try {
    buckets_.assign(size_t(subBottom_ - subTop_), nullptr);
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
  return frame != nullptr && clipLeft_ < clipRight_ && clipTop_ < clipBottom_;
}

void Raster::insertBackground(PaintColor color) {
  background_.color = color;
  background_.color.alpha = 255;
  background_.transparent = false;
  background_.kind = PaintKind::Solid;
  background_.orderKey = 0;
  background_.listNext = nullptr;
  EdgeSink sink = edgeSink(&backgroundEdges_, &background_, nullptr, FillRule::EvenOdd);
  addLine(sink, Point{subLeft_, subTop_}, Point{subLeft_, subBottom_});
  addLine(sink, Point{subRight_, subBottom_}, Point{subRight_, subTop_});
  insertObject(backgroundEdges_, &background_, nullptr);
}

void Raster::insertObject(RasterEdge* edges, PaintStyle* styles, PaintStyle* clipLink) {
  if (buckets_.empty()) return;
  for (RasterEdge* e = edges; e; e = e->next) {
    if (e->end.y <= subTop_ || e->start.y >= subBottom_) continue;
    int32_t startY = std::max<int32_t>(e->start.y, subTop_);
    RasterEdge*& bucket = buckets_[size_t(startY - subTop_)];
    e->bucketNext = bucket;
    bucket = e;
    minStartY_ = std::min<int32_t>(minStartY_, e->start.y);
    maxEndY_ = std::max<int32_t>(maxEndY_, e->end.y);
    ++insertedEdges_;
  }
  for (PaintStyle* s = styles; s; s = s->listNext) {
    s->orderKey = layer_ | (s->orderKey & 0xFFFF);
    s->clipLink = clipLink;
    s->state = 0;
    s->partRow = INT32_MIN;
    s->partsOn = 0;
    s->activeNext = nullptr;
    s->cachedY = INT32_MIN;
  }
  layer_ += 0x10000;
}

void Raster::paint() {
  if (failed_ || !frame_ || insertedEdges_ == 0 || !activePool_->reserve(insertedEdges_)) {
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    return;
  }
  const int f = factor();
  int32_t first = std::max(subTop_, minStartY_ & ~(f - 1));
  int32_t limit = std::min<int64_t>(subBottom_, (int64_t(maxEndY_) + f - 1) & ~int64_t(f - 1));
  frame_->beginPaint();
  for (int32_t y = first; y < limit && !failed_; ++y) {
    currentY_ = y;
    activateBucket(y);
    sortActiveEdges();
    clearActiveStyles();
    if (f == 1) {
      lastX_ = clipLeft_;
    } else {
      lastX_ = subLeft_;
      if (!startCoverageRow()) break;
    }
    crossEdges(y);
    if (f > 1 && (y & (f - 1)) == f - 1) resolveCoverageRow(y >> shift_);
    if (y % limits_.serviceInterval == 0) mixer_->serviceDuringPaint();
  }
  clearActiveStyles();
  releaseActive();
  releaseCoverage();
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
  insertedEdges_ = 0;
}

// Bucket edges join the active list in x order; the search for each place
// starts where the previous one went in.
void Raster::activateBucket(int y) {
  RasterEdge*& bucket = buckets_[size_t(y - subTop_)];
  ActiveEdge* near = activeHead_;
  for (RasterEdge* e = bucket; e; e = e->bucketNext) {
    ActiveEdge* a = activePool_->allocate();
    if (!a) {
      failed_ = true;
      break;
    }
    setupEdge(*a, *e, y);
    if (!near) {
      a->next = activeHead_;
      if (activeHead_) activeHead_->prev = a;
      activeHead_ = a;
    } else {
      while (near->prev && near->prev->x > a->x) near = near->prev;
      while (near->next && near->next->x <= a->x) near = near->next;
      if (near == activeHead_ && a->x < near->x) {
        a->next = near;
        near->prev = a;
        activeHead_ = a;
      } else {
        a->prev = near;
        a->next = near->next;
        if (near->next) near->next->prev = a;
        near->next = a;
      }
    }
    near = a;
    ++activeCount_;
  }
  bucket = nullptr;
}

// Insertion sort: the list is nearly sorted from the previous sub-scanline,
// and equal x keep their order.
void Raster::sortActiveEdges() {
  if (!activeHead_) return;
  ActiveEdge* a = activeHead_->next;
  while (a) {
    ActiveEdge* next = a->next;
    ActiveEdge* p = a->prev;
    if (p->x > a->x) {
      // Unlink a, then walk back to the first edge not greater than it.
      p->next = a->next;
      if (a->next) a->next->prev = p;
      while (p->prev && p->prev->x > a->x) p = p->prev;
      // a goes in front of p.
      a->next = p;
      a->prev = p->prev;
      if (p->prev) p->prev->next = a; else activeHead_ = a;
      p->prev = a;
    }
    a = next;
  }
}

void Raster::crossEdges(int y) {
  ActiveEdge* a = activeHead_;
  while (a) {
    switch (a->rule) {
      case FillRule::TwoSided:
        toggle(a->fill0, a->x);
        toggle(a->fill1, a->x);
        break;
      case FillRule::EvenOdd: toggle(a->fill0, a->x); break;
      case FillRule::NonZero: wind(a->fill0, a->direction, a->x); break;
    }
    ActiveEdge* next = a->next;
    if (y + 1 < a->endY) {
      stepEdge(*a, y + 1);
    } else {
      if (a->prev) a->prev->next = a->next; else activeHead_ = a->next;
      if (a->next) a->next->prev = a->prev;
      activePool_->release(a);
      --activeCount_;
    }
    a = next;
  }
}

void Raster::releaseActive() {
  while (activeHead_) {
    ActiveEdge* next = activeHead_->next;
    activePool_->release(activeHead_);
    activeHead_ = next;
  }
  activeCount_ = 0;
}

// Straight edges keep x in 16.16 from their start; curves step a quadratic by
// forward differences, about two steps per sub-scanline.
void Raster::setupEdge(ActiveEdge& a, const RasterEdge& e, int y) {
  a.prev = a.next = nullptr;
  a.endY = e.end.y;
  a.straight = e.straight;
  a.rule = e.rule;
  a.direction = e.direction;
  a.fill0 = e.fill0;
  a.fill1 = e.fill1;
  int32_t x1 = e.start.x, y1 = e.start.y, x2 = e.end.x, y2 = e.end.y;
  if (e.straight) {
    a.slope = (int64_t(x2 - x1) * 65536) / (y2 - y1);
    a.posX = int64_t(x1) * 65536 + a.slope * (y - y1);
    a.x = roundFixed(a.posX);
    return;
  }
  int32_t cx = e.control.x, cy = e.control.y;
  int32_t n = 2 * (y2 - y1);
  int64_t dt = 0x1000000 / n;
  int64_t square = dt * dt;
  int64_t dt2 = (square >> 24) + ((square >> 23) & 1);
  a.dx = 2 * dt * (cx - x1);
  a.dy = 2 * dt * (cy - y1);
  a.ddx = 2 * dt2 * (x2 - 2 * cx + x1);
  a.ddy = 2 * dt2 * (y2 - 2 * cy + y1);
  a.posX = int64_t(x1) * 65536;
  a.posY = int64_t(y1) * 65536;
  a.remaining = n;
  a.x = x1;
  // Without supersampling x depends on the chord of the last sub-scanline's
  // steps, so an edge that starts above the update rectangle steps to the
  // row above first: it must cross the first row exactly where it would
  // had the rectangle reached higher.
  if (y - 1 > y1) stepEdge(a, y - 1);
  if (y > y1) stepEdge(a, y);
}

void Raster::stepEdge(ActiveEdge& a, int y) {
  if (a.straight) {
    a.posX += a.slope;
    a.x = roundFixed(a.posX);
    return;
  }
  int64_t target = int64_t(y) * 65536;
  int64_t x0 = a.posX, y0 = a.posY;
  while (a.posY < target && a.remaining >= 0) {
    a.posY += a.dy >> 8;
    a.dy += a.ddy;
    a.posX += a.dx >> 8;
    a.dx += a.ddx;
    --a.remaining;
  }
  if (shift_ > 0 || a.posY == y0) {
    a.x = roundFixed(a.posX);
    return;
  }
  // Without supersampling, x is taken where the last step's chord crosses
  // the top of the sub-scanline rather than at the step's end.
  Fixed back = FixedMul(Fixed(target - a.posY), Fixed(a.posX - x0));
  a.x = roundFixed(a.posX + FixedDiv(back, Fixed(a.posY - y0)));
}

void Raster::toggle(PaintStyle* style, int32_t x) {
  if (!style) return;
  if (style->maskOwner) {
    switchPart(style, partState(style) == 0 ? 1 : 0, x);
    return;
  }
  if (style->state == 0) {
    insertStyle(style, x);
    style->state = 1;
  } else {
    removeStyle(style, x);
    style->state = 0;
  }
}

void Raster::wind(PaintStyle* style, int direction, int32_t x) {
  if (!style) return;
  if (style->maskOwner) {
    switchPart(style, partState(style) + direction, x);
    return;
  }
  int32_t before = style->state;
  int32_t after = before + direction;
  if (before == 0) insertStyle(style, x);
  else if (after == 0) removeStyle(style, x);
  style->state = after;
}

// Parts never join the active list, so nothing clears them between
// sub-scanlines: a state set on an earlier one counts as off.
int32_t Raster::partState(const PaintStyle* part) const {
  return part->partRow == currentY_ ? part->state : 0;
}

// Only a part that goes on or off changes its mask's count, and only the
// first part on and the last part off switch the mask itself.
void Raster::switchPart(PaintStyle* part, int32_t state, int32_t x) {
  const bool wasOn = partState(part) != 0;
  part->state = int8_t(state);
  part->partRow = currentY_;
  const bool isOn = part->state != 0;
  if (wasOn == isOn) return;
  PaintStyle* mask = part->maskOwner;
  if (isOn) {
    if (mask->partsOn++ == 0) {
      insertStyle(mask, x);
      mask->state = 1;
    }
  } else if (mask->partsOn > 0 && --mask->partsOn == 0) {
    removeStyle(mask, x);
    mask->state = 0;
  }
}

// In key order after every style whose key is at least its own.
void Raster::insertStyle(PaintStyle* style, int32_t x) {
  PaintStyle* prev = nullptr;
  PaintStyle* cur = styleHead_;
  bool hidden = false;
  while (cur && cur->orderKey >= style->orderKey) {
    hidden = hidden || hidesBelow(cur);
    prev = cur;
    cur = cur->activeNext;
  }
  if (!hidden) paintTo(x);
  style->activeNext = cur;
  if (prev) prev->activeNext = style; else styleHead_ = style;
}

void Raster::removeStyle(PaintStyle* style, int32_t x) {
  PaintStyle* prev = nullptr;
  PaintStyle* cur = styleHead_;
  bool hidden = false;
  while (cur && cur != style) {
    hidden = hidden || hidesBelow(cur);
    prev = cur;
    cur = cur->activeNext;
  }
  if (!cur) return;
  if (!hidden) paintTo(x);
  if (prev) prev->activeNext = style->activeNext; else styleHead_ = style->activeNext;
  style->activeNext = nullptr;
}

void Raster::clearActiveStyles() {
  while (styleHead_) {
    PaintStyle* next = styleHead_->activeNext;
    styleHead_->state = 0;
    styleHead_->partsOn = 0;
    styleHead_->activeNext = nullptr;
    styleHead_ = next;
  }
}

// Top first; at most `capacity` entries (later ones replace the last slot),
// ending with the first opaque style, which covers everything under it.
int Raster::collectStack(PaintStyle** stack, int capacity) const {
  int n = 0;
  for (PaintStyle* s = styleHead_; s; s = s->activeNext) {
    if (!isVisible(s)) continue;
    if (n < capacity) stack[n++] = s; else stack[capacity - 1] = s;
    if (s->isOpaque()) break;
  }
  return n;
}

void Raster::paintTo(int32_t x) {
  if (shift_ == 0) paintRun(lastX_, x);
  else recordCoverage(lastX_, x);
  lastX_ = x;
}

void Raster::paintRun(int32_t x0, int32_t x1) {
  x0 = std::max(x0, clipLeft_);
  x1 = std::min(x1, clipRight_);
  if (x0 >= x1) return;
  PaintStyle* stack[256];
  int n = collectStack(stack, std::clamp(limits_.maxStack, 1, 256));
  if (n == 0) return;
  if (stack[0]->isOpaque()) writeStyleRun(*stack[0], *frame_, currentY_, x0, x1);
  else compositeStackRun(stack, n, *frame_, currentY_, x0, x1);
}

}  // namespace lumora
