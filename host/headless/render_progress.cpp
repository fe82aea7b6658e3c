/*
 * Prints a progress line that rewrites itself as frames are shown, then a closing summary line;
 * when constructed with `shown` false, both calls do nothing.
 */
#include "host/headless/render_progress.h"

#include <unistd.h>

namespace lumora {

namespace {

// The line is rewritten at most this often, so printing costs nothing next
// to rendering.
constexpr auto kLineEvery = std::chrono::milliseconds(200);

}  // namespace

RenderProgress::RenderProgress(std::FILE* out, bool shown, int32_t total)
    : out_(out), shown_(shown), total_(total), start_(std::chrono::steady_clock::now()), lastLine_(start_) {}

bool RenderProgress::isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

double RenderProgress::secondsSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RenderProgress::frameShown(int32_t shown) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // A frame within 200 ms of the last line is skipped unless it reaches the total, so the final
  // count always prints; at 30 frames a second, about every sixth frame prints.
  if (now - lastLine_ < kLineEvery && shown < total_) return;
  lastLine_ = now;
  const double seconds = secondsSinceStart();
  std::fprintf(out_, "\rframe %d of %d, %.1f frames per second ", int(shown), int(total_),
               seconds > 0 ? shown / seconds : 0.0);
  std::fflush(out_);
  lineOpen_ = true;
}

void RenderProgress::finish(int32_t shown, const std::string& written) {
  if (!shown_) return;
  const double seconds = secondsSinceStart();
  // The progress line has no newline of its own; this ends it so the summary starts on a fresh
  // line.
  if (lineOpen_) std::fputc('\n', out_);
  std::fprintf(out_, "lumora: %d frame%s in %.1f s (%.1f frames per second)%s%s\n", int(shown),
               shown == 1 ? "" : "s", seconds, seconds > 0 ? shown / seconds : 0.0,
               written.empty() ? "" : ", written to ", written.c_str());
  std::fflush(out_);
}

}  // namespace lumora
