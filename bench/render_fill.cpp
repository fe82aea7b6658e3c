// Filling a busy scene: 2,000 overlapping anti-aliased shapes with curves,
// solid, transparent and gradient fills, at 1280 x 720 and high quality
// (4 x 4 samples per pixel). The same paths are filled by cairo into an image
// of the same size; FillRatio reports frames per second of each and their
// ratio (above 1: faster than cairo). With LUMORA_BENCH_PNG=DIR set, both
// pictures are written there first, to compare them by eye.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <deque>
#include <random>
#include <vector>

#include "base/fixed.h"
#include "render/raster/edge_builder.h"
#include "render/image/frame_buffer.h"
#include "render/paint/gradient.h"
#include "render/image/png_writer.h"
#include "core/player/quality.h"
#include "render/raster/raster.h"

namespace {

using namespace lumora;

// Centers are drawn inside these bounds, and radii reach 105 pixels, so outlines can run past the
// frame's edges.
constexpr int kWidth = 1280, kHeight = 720, kShapes = 2000;

// makeScene picks the kind as i % 4, so each of the four kinds covers 500 of the 2,000 shapes.
enum class FillKind { Opaque, Transparent, Linear, Radial };

// Each segment starts where the previous one ends, and the last ends at the first's start, so an
// outline closes without an extra edge.
struct Segment {
  double x0, y0, cx, cy, x1, y1;  // one quadratic, pixels
};

struct Shape {
  std::vector<Segment> outline;
  FillKind fill;
  double centerX, centerY, radius;
  uint8_t colors[2][4];  // red, green, blue, alpha
};

// Closed outlines of quadratics: wobbly circles and rounded stars.
std::vector<Shape> makeScene() {
  // A fixed seed gives the same scene on every run, so timings and written pictures compare across
  // runs.
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Shape> shapes;
  for (int i = 0; i < kShapes; ++i) {
    Shape s;
    s.centerX = unit(random) * kWidth;
    s.centerY = unit(random) * kHeight;
    // unit is below 1, so the radius lies in 15..105 pixels.
    s.radius = 15 + unit(random) * 90;
    s.fill = FillKind(i % 4);
    for (auto& c : s.colors) {
      // Red, green and blue land in 0..254, since the product is truncated and never reaches 255.
      for (int k = 0; k < 3; ++k) c[k] = uint8_t(unit(random) * 255);
      c[3] = 255;
    }
    // Only the first color's alpha is lowered; the second color is read only by the gradient
    // kinds.
    if (s.fill == FillKind::Transparent) s.colors[0][3] = 128;
    // int(unit * 6) is 0..5, so a shape has 5 to 10 points and as many segments.
    int points = 5 + int(unit(random) * 6);
    // Controls sit at inner times the radius, midway in angle between anchors, so the curve sags
    // toward the center: near 0.5 a rounded star, near 1.0 a wobbly circle.
    double inner = 0.5 + unit(random) * 0.5;
    double phase = unit(random) * 6.28;
    std::vector<std::pair<double, double>> anchors, controls;
    for (int k = 0; k < points; ++k) {
      // With 5 points, anchor k is at phase + k * 72 degrees and its control 36 degrees further
      // on.
      double a = phase + k * 6.2831853 / points, am = a + 3.14159265 / points;
      anchors.push_back({s.centerX + s.radius * std::cos(a), s.centerY + s.radius * std::sin(a)});
      double rc = s.radius * inner;
      controls.push_back({s.centerX + rc * std::cos(am), s.centerY + rc * std::sin(am)});
    }
    for (int k = 0; k < points; ++k) {
      auto [x0, y0] = anchors[k];
      auto [x1, y1] = anchors[(k + 1) % points];
      s.outline.push_back({x0, y0, controls[k].first, controls[k].second, x1, y1});
    }
    shapes.push_back(s);
  }
  return shapes;
}

// The function-local static is built on first use and then shared, so both renderers fill exactly
// the same outlines and colors.
const std::vector<Shape>& scene() {
  static const std::vector<Shape> shapes = makeScene();
  return shapes;
}

// The scene as raster edges and styles, built once like instances are.
class LumoraScene {
 public:
  // All edges and styles are built here, outside any timed loop, and render only reuses them.
  // Quality is set first, and the factor read next then scales both the device matrix and every
  // edge coordinate.
  LumoraScene() : frame_(FrameBuffer::create(PixelFormat::Bgra32, kWidth, kHeight)) {
    raster_.setQuality(QualityState::High);
    const int f = raster_.factor();
    Matrix device{kFixedOne * f, 0, 0, kFixedOne * f, 0, 0};
    for (const Shape& s : scene()) {
      // styles_ is a deque because emplace_back there never moves existing elements, and both the
      // edge sink and insertObject keep pointers to each style.
      styles_.emplace_back();
      PaintStyle& style = styles_.back();
      style.orderKey = 1;
      RgbaColor first{s.colors[0][0], s.colors[0][1], s.colors[0][2], s.colors[0][3]};
      // Every style starts solid with the first color; the gradient kinds then switch its kind and
      // add the two stops.
      setSolid(style, first);
      if (s.fill == FillKind::Linear || s.fill == FillKind::Radial) {
        style.kind = PaintKind::Gradient;
        style.gradientType = s.fill == FillKind::Linear ? kLinearGradient : kRadialGradient;
        style.gradientCount = 2;
        style.gradient[0] = {0, first};
        style.gradient[1] = {255, RgbaColor{s.colors[1][0], s.colors[1][1], s.colors[1][2], 255}};
        // Gradient space -16384..16384 onto the shape's box.
        Fixed scale = Fixed(s.radius * 4);
        style.fillMatrix = Matrix{scale, 0, 0, scale, int32_t(s.centerX), int32_t(s.centerY)};
        // The ramp is built after both stops are in place, and the matrix is prepared against the
        // same device matrix the edges use.
        buildGradientRamp(style);
        prepareGradientMatrix(style, device, raster_.shift(), 7);
      }
      // Each shape's edge list starts empty in its own slot. The sink holds that slot's address
      // only during this iteration, since a later push_back may move the vector.
      edges_.push_back(nullptr);
      // Even-odd matches the fill rule set on the cairo context.
      EdgeSink sink = raster_.edgeSink(&edges_.back(), &style, nullptr, FillRule::EvenOdd);
      // Rounds pixel coordinates onto the scaled grid: with a factor of 4, x = 10.3 becomes
      // lround(41.2) = 41.
      auto sub = [f](double v) { return int32_t(std::lround(v * f)); };
      for (const Segment& g : s.outline)
        addEdge(sink, {sub(g.x0), sub(g.y0)}, {sub(g.cx), sub(g.cy)}, {sub(g.x1), sub(g.y1)}, false);
    }
  }
  // The body runs before any member is destroyed, so raster_ and its edge pool still exist while
  // the lists go back to it.
  ~LumoraScene() {
    for (auto& e : edges_) releaseEdges(raster_.edgePool(), e);
    for (auto& s : styles_) releaseStyleData(s);
  }

  void render() {
    raster_.beginUpdate(frame_.get(), 0, 0, kWidth, kHeight);
    raster_.insertBackground(PaintColor{255, 255, 255, 255});
    // edges_[i] and styles_[i] were built together for shape i, so the index pairs each outline
    // with its own style.
    for (size_t i = 0; i < edges_.size(); ++i) raster_.insertObject(edges_[i], &styles_[i]);
    raster_.paint();
  }
  const FrameBuffer& frame() const { return *frame_; }

 private:
  Raster raster_;
  std::unique_ptr<FrameBuffer> frame_;
  std::deque<PaintStyle> styles_;
  std::vector<RasterEdge*> edges_;
};

class CairoScene {
 public:
  // surface_ is declared before cr_, so it is created first and cairo_create receives a real
  // surface; reversing the declarations would break that.
  CairoScene()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  }
  ~CairoScene() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  void render() {
    // Painting white over everything each frame matches Lumora's white background.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    for (const Shape& s : scene()) {
      cairo_new_path(cr_);
      cairo_move_to(cr_, s.outline[0].x0, s.outline[0].y0);
      for (const Segment& g : s.outline) {
        // The quadratic as a cubic: controls two thirds of the way to it.
        double x0 = g.x0, y0 = g.y0;
        // A cubic equal to the quadratic has its controls two thirds of the way from each end
        // toward the quadratic's control: ends (0,0) and (6,0) with control (3,3) give cubic
        // controls (2,2) and (4,2).
        cairo_curve_to(cr_, x0 + 2.0 / 3 * (g.cx - x0), y0 + 2.0 / 3 * (g.cy - y0),
                       g.x1 + 2.0 / 3 * (g.cx - g.x1), g.y1 + 2.0 / 3 * (g.cy - g.y1), g.x1, g.y1);
      }
      // The last segment already ends at the start, so this closing segment has zero length.
      cairo_close_path(cr_);
      // Maps a byte to cairo's 0..1 range: 128 gives about 0.502.
      auto channel = [](uint8_t v) { return v / 255.0; };
      const uint8_t* a = s.colors[0];
      const uint8_t* b = s.colors[1];
      cairo_pattern_t* pattern = nullptr;
      // The linear gradient runs along x across the shape's box; the radial one spreads from the
      // center out to the radius.
      if (s.fill == FillKind::Linear)
        pattern = cairo_pattern_create_linear(s.centerX - s.radius, 0, s.centerX + s.radius, 0);
      else if (s.fill == FillKind::Radial)
        pattern = cairo_pattern_create_radial(s.centerX, s.centerY, 0, s.centerX, s.centerY, s.radius);
      if (pattern) {
        // Stops are opaque, as on the Lumora side, where the gradient kinds keep alpha 255 in both
        // colors.
        cairo_pattern_add_color_stop_rgb(pattern, 0, channel(a[0]), channel(a[1]), channel(a[2]));
        cairo_pattern_add_color_stop_rgb(pattern, 1, channel(b[0]), channel(b[1]), channel(b[2]));
        cairo_set_source(cr_, pattern);
      } else {
        cairo_set_source_rgba(cr_, channel(a[0]), channel(a[1]), channel(a[2]), channel(a[3]));
      }
      cairo_fill(cr_);
      if (pattern) cairo_pattern_destroy(pattern);
    }
    cairo_surface_flush(surface_);
  }
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The scene is built before the loop; the rate counter divides the iteration count by elapsed
// time, giving frames per second.
void BM_LumoraFill(benchmark::State& state) {
  LumoraScene lumora;
  for (auto _ : state) lumora.render();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CairoFill(benchmark::State& state) {
  CairoScene cairo;
  for (auto _ : state) cairo.render();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Both in turn in every iteration, so that they share the machine's state.
void BM_FillRatio(benchmark::State& state) {
  LumoraScene lumora;
  CairoScene cairo;
  using Clock = std::chrono::steady_clock;
  // Each renderer's time is summed separately; speed_vs_cairo is cairo's time over Lumora's, so 2
  // seconds against 1 reports 2.0.
  double lumoraSeconds = 0, cairoSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    lumora.render();
    auto t1 = Clock::now();
    cairo.render();
    auto t2 = Clock::now();
    lumoraSeconds += std::chrono::duration<double>(t1 - t0).count();
    cairoSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["lumora_fps"] = n / lumoraSeconds;
  state.counters["cairo_fps"] = n / cairoSeconds;
  state.counters["speed_vs_cairo"] = cairoSeconds / lumoraSeconds;
}

void writePictures(const char* dir) {
  LumoraScene lumora;
  lumora.render();
  writePng(lumora.frame(), std::string(dir) + "/render_fill_lumora.png");
  CairoScene cairo;
  cairo.render();
  cairo_surface_write_to_png(cairo.surface(), (std::string(dir) + "/render_fill_cairo.png").c_str());
}

BENCHMARK(BM_LumoraFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRatio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pictures are written before the command line is parsed, so they appear even when filters
  // skip every benchmark.
  if (const char* dir = std::getenv("LUMORA_BENCH_PNG")) writePictures(dir);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
