// Painting an opaque, unscaled bitmap fill that tops the stack: the run
// writer's direct copy of nearest texels into the frame against the general
// path (texels into a color buffer, then the frame's row writer), over a
// 1280 x 720 frame per iteration, by frame format. Pixels per second are
// reported as items.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/matrix.h"
#include "render/paint/bitmap_fill.h"
#include "render/image/frame_buffer.h"
#include "render/paint/style_paint.h"

namespace {

using namespace lumora;

constexpr int kWidth = 1280, kHeight = 720, kTile = 256;

struct Scene {
  Bitmap bitmap;
  PaintStyle style;
  std::unique_ptr<FrameBuffer> frame;

  explicit Scene(PixelFormat format) : frame(FrameBuffer::create(format, kWidth, kHeight)) {
    bitmap.allocate(BitmapFormat::Bgra32, kTile, kTile, BitmapSettings{});
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        uint8_t* p = bitmap.row(y) + 4 * x;
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y), p[3] = 255;
      }
    style.gradientType = kBitmapNoSmoothing;  // repeating
    style.fillMatrix = identityMatrix();
    attachBitmap(style, &bitmap, ColorTransform{});
    prepareBitmapMatrix(style, identityMatrix(), 0, 7);
    frame->setConversionMode(1);
  }
  ~Scene() { releaseStyleData(style); }
};

void BM_DirectCopy(benchmark::State& state) {
  Scene scene(PixelFormat(state.range(0)));
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) writeStyleRun(scene.style, *scene.frame, y, 0, kWidth);
    benchmark::DoNotOptimize(scene.frame->bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ThroughColors(benchmark::State& state) {
  Scene scene(PixelFormat(state.range(0)));
  std::vector<PaintColor> colors(kCompositeChunk);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; x += kCompositeChunk) {
        computeStyleRun(scene.style, x, y, kCompositeChunk, colors.data());
        scene.frame->writeRow(y, x, x + kCompositeChunk, colors.data());
      }
    }
    benchmark::DoNotOptimize(scene.frame->bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Bgra32, Bgr24, Rgb565.
BENCHMARK(BM_DirectCopy)->Arg(int(PixelFormat::Bgra32))->Arg(int(PixelFormat::Bgr24))->Arg(int(PixelFormat::Rgb565))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughColors)->Arg(int(PixelFormat::Bgra32))->Arg(int(PixelFormat::Bgr24))->Arg(int(PixelFormat::Rgb565))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
