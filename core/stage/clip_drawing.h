#pragma once
// What scripts draw on a sprite instance: a list of drawing commands in
// twips, appended by the drawing methods and replayed into edges whenever
// the instance's edges are rebuilt.
//
// Every command is five words: the opcode and four arguments. Gradient
// fills keep their matrix and records beside the list; the command holds
// their index. The bounds are the union of every line and curve segment's
// box (control points included), each grown by the line width current
// when the segment was added, so they cover every pixel the drawing paints.
// D_CLOSE is a placeholder in front of every fill change and move: replay
// rewrites it into a closing D_LINE when the open fill needs one, and the
// list keeps that line.
#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace lumora {

enum DrawOpcode : int32_t {
  D_SOLID_FILL = 0,   // no-fill flag, color 0xRRGGBB, alpha percent, 0
  D_GRADIENT_FILL = 1,  // no-fill flag, gradient index, linear flag, 0
  D_MOVE = 2,         // x, y
  D_LINE = 3,         // x, y, pen flag, 0
  D_CURVE = 4,        // control x, control y, anchor x, anchor y
  D_LINE_STYLE = 5,   // width, color 0xRRGGBB, alpha percent, no-line flag
  D_END_FILL = 6,
  D_CLOSE = 7,
};

struct DrawCommand {
  int32_t op = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
};

constexpr int kMaxDrawGradientRecords = 8;

struct DrawGradient {
  Matrix matrix;
  int count = 0;
  uint8_t ratios[kMaxDrawGradientRecords] = {};
  RgbaColor colors[kMaxDrawGradientRecords];
};

struct ClipDrawingLimits {
  // The list grows by this many commands at a time.
  int growth = 50;
  // Appends beyond this many commands lose the drawing, as a failed
  // allocation does.
  int maxCommands = 1 << 20;
};

class ClipDrawing {
 public:
  explicit ClipDrawing(const ClipDrawingLimits& limits = {}) : limits_(limits) {}

  void solidFill(bool noFill, uint32_t rgb, int32_t alphaPercent);
  void gradientFill(bool noFill, const DrawGradient& gradient, bool linear);
  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point control, Point anchor);
  void lineStyle(bool noLine, int32_t width, uint32_t rgb, int32_t alphaPercent);
  void endFill();
  void clear();

  bool empty() const { return commands_.empty(); }
  const Rect& bounds() const { return bounds_; }
  Point pen() const { return pen_; }
  std::vector<DrawCommand>& commands() { return commands_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<DrawGradient>& gradients() const { return gradients_; }

 private:
  void append(const DrawCommand& c);
  void grow(Point p);

  ClipDrawingLimits limits_;
  std::vector<DrawCommand> commands_;
  std::vector<DrawGradient> gradients_;
  Rect bounds_;
  Point pen_;
  int32_t lineWidth_ = 0;
};

}  // namespace lumora
