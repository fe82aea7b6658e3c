#pragma once
// The scanline rasterizer. Objects insert their stored edges and styles;
// painting sweeps the update rectangle one sub-scanline at a time, keeping
// the edges that cross it in x order and the styles switched on between two
// crossings in order-key order; whatever is visible between two crossings
// is painted as one run.
#include <cstdint>
#include <vector>

#include "render/raster/edge_builder.h"
#include "render/image/frame_buffer.h"
#include "render/scene/mixer_service.h"
#include "render/paint/paint_style.h"
#include "render/raster/raster_edge.h"
#include "render/raster/record_pool.h"

namespace lumora {

struct RasterLimits {
  int maxStack = 255;         // styles composited in one run at factor 1
  int maxCoverageStack = 12;  // styles recorded per sub-row at factors 2 and 4
  int serviceInterval = 32;   // sub-scanlines between mixer services
};

struct ActiveEdge;
struct CoverageRun;

class Raster {
 public:
  Raster();
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  // Quality mode 0, 1 or 2 (low, medium, high): anti-aliasing factor 1 << mode.
  void setQuality(uint8_t mode);
  int factor() const { return 1 << shift_; }
  int shift() const { return shift_; }

  void setMixerService(MixerService* service);
  void setLimits(const RasterLimits& limits) { limits_ = limits; }
  RecordPool<RasterEdge>& edgePool() { return edgePool_; }

  // A sink that builds edges from this raster's pool into `list`.
  EdgeSink edgeSink(RasterEdge** list, PaintStyle* fill0, PaintStyle* fill1, FillRule rule,
                    bool clipping = false);

  // Pixels [left, right) x [top, bottom), limited to the frame.
  bool beginUpdate(FrameBuffer* frame, int left, int top, int right, int bottom);
  // The stage background: an opaque solid style between two vertical edges
  // along the sides of the update rectangle. Insert it before anything else.
  void insertBackground(PaintColor color);
  // Later objects are drawn above earlier ones. `clipLink` is the style of
  // the mask that limits the object, or null.
  void insertObject(RasterEdge* edges, PaintStyle* styles, PaintStyle* clipLink = nullptr);
  // Sweeps the update rectangle and releases everything inserted.
  void paint();

 private:
  // Sweep
  void activateBucket(int y);
  void sortActiveEdges();
  void crossEdges(int y);
  void releaseActive();
  void setupEdge(ActiveEdge& a, const RasterEdge& e, int y);
  void stepEdge(ActiveEdge& a, int y);
  // Active styles
  void toggle(PaintStyle* style, int32_t x);
  void wind(PaintStyle* style, int direction, int32_t x);
  int32_t partState(const PaintStyle* part) const;
  void switchPart(PaintStyle* part, int32_t state, int32_t x);
  void insertStyle(PaintStyle* style, int32_t x);
  void removeStyle(PaintStyle* style, int32_t x);
  void clearActiveStyles();
  int collectStack(PaintStyle** stack, int capacity) const;
  void paintTo(int32_t x);
  // Factor 1
  void paintRun(int32_t x0, int32_t x1);
  // Factors 2 and 4 (raster_coverage.cpp)
  bool startCoverageRow();
  void recordCoverage(int32_t x0, int32_t x1);
  void resolveCoverageRow(int pixelY);
  void releaseCoverage();

  int shift_ = 2;
  RasterLimits limits_;
  MixerService* mixer_;
  FrameBuffer* frame_ = nullptr;
  // Clip in pixels and in sub-pixels.
  int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
  int subLeft_ = 0, subTop_ = 0, subRight_ = 0, subBottom_ = 0;
  std::vector<RasterEdge*> buckets_;
  int32_t minStartY_ = INT32_MAX, maxEndY_ = INT32_MIN;
  size_t insertedEdges_ = 0;
  uint32_t layer_ = 0;
  ActiveEdge* activeHead_ = nullptr;
  size_t activeCount_ = 0;
  PaintStyle* styleHead_ = nullptr;
  int32_t lastX_ = 0;
  int32_t currentY_ = 0;  // sub-scanline
  bool failed_ = false;
  CoverageRun* runHead_ = nullptr;
  CoverageRun* runCursor_ = nullptr;
  RecordPool<RasterEdge> edgePool_;
  RecordPool<ActiveEdge>* activePool_;
  RecordPool<CoverageRun>* runPool_;
  PaintStyle background_;
  RasterEdge* backgroundEdges_ = nullptr;
};

}  // namespace lumora
