// Decoding a shape body into an instance's styles and edges.
//
// Every point is transformed on its own from twips, so rounding never
// accumulates along a path. Fill edges carry the two fill styles current in
// the decoder and the rule they imply (two-sided when both sides are filled,
// even-odd for one, non-zero for glyphs); strokes go through the stroker. Style tables hold null
// at index 0 ("no style") and treat indexes past their end the same way.
#include "render/scene/shape_builder.h"

#include <algorithm>

#include "base/color_transform.h"
#include "base/fixed.h"
#include "base/matrix.h"
#include "base/point.h"
#include "format/stream_cursor.h"
#include "format/tag_codes.h"
#include "core/movie/dictionary.h"
#include "render/image/bitmap_character.h"
#include "render/paint/bitmap_fill.h"
#include "render/raster/edge_builder.h"
#include "render/paint/gradient.h"
#include "render/raster/stroker.h"

namespace lumora {
namespace {

// Sub-pixel reach on either axis, in either direction, past which the fill sink is told to clip
// its edges.
constexpr int32_t kClipReach = 32000;
// Fill-style type bits are tested as masks with the gradient bit first, so a type with both bits
// set reads as a gradient and any other type is a solid color.
constexpr uint8_t kStyleTypeGradient = 0x10;
constexpr uint8_t kStyleTypeBitmap = 0x40;

// Bits of a style-change record's 5-bit flag field; all five clear marks the end record.
enum RecordFlags : uint32_t {
  kMoveTo = 0x01,
  kFill0 = 0x02,
  kFill1 = 0x04,
  kLine = 0x08,
  kNewStyles = 0x10,
};

// One record as read: positions in twips, absolute.
struct ShapeRecord {
  // Set by the end record and by any read error; either one stops the decode loop.
  bool end = false;
  bool edge = false;
  bool straight = true;
  uint32_t flags = 0;
  uint32_t fill0 = 0, fill1 = 0, line = 0;
  // For a straight edge `control` is the midpoint, so a morph can interpolate it against a curve's
  // control point.
  Point start, control, anchor;
};

// A record stream with its own pen position.
struct RecordReader {
  StreamCursor cursor;
  // Absolute twips: moves set it and edges advance it by their deltas.
  Point pen;
  // Bit widths of the fill and line index fields, set by readIndexBits().
  int fillBits = 0, lineBits = 0;

  // New-styles records stop here; the caller decodes the arrays and then
  // reads the two widths with readIndexBits().
  void read(ShapeRecord& r) {
    r = ShapeRecord();
    if (cursor.readUBits(1) == 0) {
      r.flags = cursor.readUBits(5);
      if (r.flags == 0 || cursor.error) {
        r.end = true;
        return;
      }
      if (r.flags & kMoveTo) {
        // Five bits give the width n of the two signed coordinates that follow.
        int n = int(cursor.readUBits(5));
        pen.x = cursor.readSBits(n);
        pen.y = cursor.readSBits(n);
      }
      if (r.flags & kFill0) r.fill0 = cursor.readUBits(fillBits);
      if (r.flags & kFill1) r.fill1 = cursor.readUBits(fillBits);
      if (r.flags & kLine) r.line = cursor.readUBits(lineBits);
      return;
    }
    r.edge = true;
    r.start = pen;
    r.straight = cursor.readUBits(1) != 0;
    // Four bits plus 2, so edge deltas are 2 to 17 bits wide.
    int m = int(cursor.readUBits(4)) + 2;
    if (r.straight) {
      int32_t dx = 0, dy = 0;
      // A general line carries both deltas; otherwise the next bit picks vertical (dy only) or
      // horizontal (dx only).
      if (cursor.readUBits(1)) {
        dx = cursor.readSBits(m);
        dy = cursor.readSBits(m);
      } else if (cursor.readUBits(1)) {
        dy = cursor.readSBits(m);
      } else {
        dx = cursor.readSBits(m);
      }
      pen = {addWrapped(pen.x, dx), addWrapped(pen.y, dy)};
      r.control = midpoint(r.start, pen);
    } else {
      // Both deltas are relative: the control point to the pen, and the anchor to the control
      // point.
      int32_t cx = cursor.readSBits(m), cy = cursor.readSBits(m);
      int32_t ax = cursor.readSBits(m), ay = cursor.readSBits(m);
      pen = {addWrapped(pen.x, cx), addWrapped(pen.y, cy)};
      r.control = pen;
      pen = {addWrapped(pen.x, ax), addWrapped(pen.y, ay)};
    }
    r.anchor = pen;
    if (cursor.error) r.end = true;
  }

  void readIndexBits() {
    // Index widths start on a byte boundary: 4 bits for fill indexes, then 4 for line indexes.
    cursor.align();
    fillBits = int(cursor.readUBits(4));
    lineBits = int(cursor.readUBits(4));
  }
};

// Moves from a toward b by t parts of 65536; for example a = 100, b = 300, t = 32768 gives 200.
int32_t lerp(int32_t a, int32_t b, Fixed t) { return addWrapped(a, FixedMul(t, subWrapped(b, a))); }

Point lerp(Point a, Point b, Fixed t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

// Clamped so the result always fits a byte.
uint8_t lerpByte(uint8_t a, uint8_t b, Fixed t) { return uint8_t(std::clamp(lerp(a, b, t), 0, 255)); }

RgbaColor toRgbaColor(const Rgba& c) { return RgbaColor{c.red, c.green, c.blue, c.alpha}; }

RgbaColor lerpColor(const Rgba& a, const Rgba& b, Fixed t) {
  return RgbaColor{lerpByte(a.red, b.red, t), lerpByte(a.green, b.green, t), lerpByte(a.blue, b.blue, t),
                   lerpByte(a.alpha, b.alpha, t)};
}

Matrix lerpMatrix(const Matrix& a, const Matrix& b, Fixed t) {
  return Matrix{lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t),
                lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
}

// Empty bounds never count as reaching beyond.
bool reachesBeyond(const Rect& r) {
  return !r.isEmpty() && (r.xmin < -kClipReach || r.xmax > kClipReach || r.ymin < -kClipReach || r.ymax > kClipReach);
}

}  // namespace

// One pass over one body, writing styles and edges into `out`; a decoder is made per build, while
// the style tables live in the builder.
class ShapeDecoder {
 public:
  ShapeDecoder(ShapeBuilder& builder, const ShapeSource& source, const ShapeBuildParams& params,
               InstanceGeometry& out, bool morph, PaintStyle* glyphFill = nullptr)
      : b_(builder),
        params_(params),
        out_(out),
        morph_(morph),
        glyphFill_(glyphFill),
        hasAlpha_(morph || source.tagCode == T_SHAPE3),
        sink_(builder.raster_.edgeSink(&out.edges, nullptr, nullptr, FillRule::EvenOdd,
                                       reachesBeyond(params.deviceBounds))),
        stroker_(builder.raster_.edgeSink(&out.edges, nullptr, nullptr, FillRule::NonZero),
                 builder.raster_.factor()) {
    start_.cursor = StreamCursor(source.data, source.size, source.position);
    if (params.clipRect) {
      sink_.clipToRect = true;
      sink_.clipRect = *params.clipRect;
    }
  }

  bool decode();

 private:
  bool decodeStyleArrays();
  PaintStyle* newStyle(uint32_t key);
  void setColor(PaintStyle& s, RgbaColor color);
  void readGradient(PaintStyle& s, StreamCursor* endCursor);
  void readBitmapFill(PaintStyle& s);
  void applyStyleChange(const ShapeRecord& r);
  void emitEdge(Point s, Point c, Point e, bool straight);
  Point device(Point twips) const { return transformPoint(params_.device, twips); }
  Fixed t() const { return params_.ratio; }

  ShapeBuilder& b_;
  const ShapeBuildParams& params_;
  InstanceGeometry& out_;
  bool morph_;
  // Glyphs have no style arrays: this is their only fill, index 1.
  PaintStyle* glyphFill_;
  // Morph and T_SHAPE3 bodies read an alpha byte with each start color; morph end colors always
  // carry one.
  bool hasAlpha_;
  // start_ reads the body; end_ reads a morph's end edges, found through the offset at the body's
  // head.
  RecordReader start_, end_;
  // The fill sink starts with no styles until applyStyleChange() sets its fills and rule; the
  // stroker has its own non-zero sink into the same edge list.
  EdgeSink sink_;
  Stroker stroker_;
  // True between beginStroke() and endStroke(), so every stroke that is opened gets closed.
  bool stroking_ = false;
  // Added to order keys so that styles from a later new-styles record sort after earlier ones.
  uint32_t styleBase_ = 0;
  // Current style indexes, kept across records because a change record may set only some of them.
  uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
  // Set when the style pool runs dry; the record loop stops on it.
  bool failed_ = false;
};

PaintStyle* ShapeDecoder::newStyle(uint32_t key) {
  PaintStyle* s = b_.stylePool_.allocate();
  if (!s) {
    failed_ = true;
    return nullptr;
  }
  // Order keys keep only the low 16 bits.
  s->orderKey = key & 0xFFFF;
  // Prepended, so out_.styles holds the newest style first and release() frees every one of them.
  s->listNext = out_.styles;
  out_.styles = s;
  return s;
}

void setSolidStyle(PaintStyle& s, RgbaColor color, const ColorTransform& transform) {
  // PaintColor takes blue, green, red, alpha in that order; the transform acts on the straight
  // color before premultiplying.
  PaintColor c{color.blue, color.green, color.red, color.alpha};
  if (transform.flags) applyToColors(transform, &c, 1);
  s.kind = PaintKind::Solid;
  s.color = premultiply(c);
  s.transparent = s.color.alpha < 255;
}

void ShapeDecoder::setColor(PaintStyle& s, RgbaColor color) { setSolidStyle(s, color, params_.colorTransform); }

// Gradient records; with `endCursor` a morph's start and end records,
// interpolated. Records past the eighth are read and dropped, so the rest of
// the body stays in step.
void ShapeDecoder::readGradient(PaintStyle& s, StreamCursor* endCursor) {
  StreamCursor& in = start_.cursor;
  Matrix startMatrix = in.readMatrix();
  // For a morph, endCursor is this same cursor, so each end value is read right after its start
  // value.
  s.fillMatrix = endCursor ? lerpMatrix(startMatrix, endCursor->readMatrix(), t()) : startMatrix;
  int count = in.readU8();
  bool transparent = false;
  int kept = 0;
  for (int i = 0; i < count && !in.error; ++i) {
    GradientRecord g;
    g.ratio = in.readU8();
    Rgba color = in.readColor(hasAlpha_);
    RgbaColor value = toRgbaColor(color);
    if (endCursor) {
      uint8_t endRatio = in.readU8();
      Rgba endColor = in.readColor(true);
      g.ratio = lerpByte(g.ratio, endRatio, t());
      // At ratio 0 the start color stays; above 65535 the end color is taken whole; otherwise the
      // two are mixed.
      if (t() >= 1) value = t() > 65535 ? toRgbaColor(endColor) : lerpColor(color, endColor, t());
    }
    if (params_.colorTransform.flags) value = applyToRgba(params_.colorTransform, value);
    g.color = value;
    transparent = transparent || value.alpha != 255;
    if (kept < kMaxGradientRecords) s.gradient[kept++] = g;
  }
  const ColorTransform& cx = params_.colorTransform;
  // A transform that lowers alpha makes the fill transparent even when every record is opaque.
  if (cx.flags && (cx.alphaMul < 256 || cx.alphaAdd < 0)) transparent = true;
  s.gradientCount = uint8_t(kept);
  s.kind = PaintKind::Gradient;
  // Opaque red in this channel order, left as a solid fill when buildGradientRamp() fails.
  s.color = PaintColor{0, 0, 255, 255};
  s.transparent = transparent;
  if (buildGradientRamp(s)) {
    prepareGradientMatrix(s, params_.device, b_.raster_.shift(), params_.movieVersion);
  } else {
    s.kind = PaintKind::Solid;
    s.transparent = false;
  }
}

// A bitmap the dictionary does not hold, or whose pixels cannot be had,
// leaves the fill opaque red. Morphs keep the start matrix at every ratio.
void ShapeDecoder::readBitmapFill(PaintStyle& s) {
  StreamCursor& in = start_.cursor;
  uint16_t id = in.readU16();
  s.fillMatrix = in.readMatrix();
  // The end matrix is read only to keep the cursor in step.
  if (morph_) in.readMatrix();
  // Red is set before any lookup so that every early return leaves it.
  s.kind = PaintKind::Solid;
  s.color = PaintColor{0, 0, 255, 255};
  s.transparent = false;
  Character* c = params_.dictionary ? params_.dictionary->find(id) : nullptr;
  if (!c || in.error) return;
  if (!attachBitmap(s, makeBitmapReady(*c, params_.bitmaps), params_.colorTransform)) return;
  prepareBitmapMatrix(s, params_.device, b_.raster_.shift(), params_.movieVersion);
  chooseBitmapSampling(s, params_.smoothBitmaps);
}

// The fill-style and line-style arrays, then (for shapes) the index widths.
// A morph's arrays hold start and end values side by side, interpolated here.
bool ShapeDecoder::decodeStyleArrays() {
  StreamCursor& in = start_.cursor;
  in.align();
  auto readCount = [&in] {
    uint32_t n = in.readU8();
    // A count byte of 0xFF is an escape, and the real count follows in 16 bits; for example FF
    // then 300.
    return n == 0xFF ? uint32_t(in.readU16()) : n;
  };

  uint32_t fillCount = readCount();
  // Index 0 stays null for "no style"; a read error stops the loop and leaves later entries null.
  b_.fills_.assign(fillCount + 1, nullptr);
  for (uint32_t i = 1; i <= fillCount && !in.error; ++i) {
    // Fills take order keys styleBase_+1 through styleBase_+fillCount, and lines take the keys
    // after them.
    PaintStyle* s = newStyle(styleBase_ + i);
    if (!s) return false;
    b_.fills_[i] = s;
    uint8_t type = in.readU8();
    s->gradientType = type;
    if (type & kStyleTypeGradient) {
      readGradient(*s, morph_ ? &in : nullptr);
    } else if (type & kStyleTypeBitmap) {
      readBitmapFill(*s);
    } else {
      Rgba color = in.readColor(hasAlpha_);
      RgbaColor value = toRgbaColor(color);
      if (morph_) value = lerpColor(color, in.readColor(true), t());
      setColor(*s, value);
    }
    if (params_.maskStyle) makeMaskPart(*s, params_.maskStyle);
  }

  uint32_t lineCount = readCount();
  b_.lines_.assign(lineCount + 1, nullptr);
  b_.lineWidths_.assign(lineCount + 1, 0);
  for (uint32_t i = 1; i <= lineCount && !in.error; ++i) {
    PaintStyle* s = newStyle(styleBase_ + fillCount + i);
    if (!s) return false;
    int32_t width = in.readU16();
    if (morph_) width = lerp(width, in.readU16(), t());
    Rgba color = in.readColor(hasAlpha_);
    RgbaColor value = toRgbaColor(color);
    if (morph_) value = lerpColor(color, in.readColor(true), t());
    setColor(*s, value);
    // Without strokes, or inside a mask, the style is still read so the stream and order keys stay
    // in step, but its table entry stays null and nothing strokes with it.
    if (params_.noStrokes || params_.maskStyle) continue;
    b_.lines_[i] = s;
    // A morph line whose width comes to 0 is not stroked at all.
    b_.lineWidths_[i] = morph_ && width <= 0 ? -1 : scaleLineWidth(params_.device, width);
  }
  return !in.error;
}

void ShapeDecoder::emitEdge(Point s, Point c, Point e, bool straight) {
  // Straight edges get their midpoint as control, in device space.
  if (straight) c = midpoint(s, e);
  // Fill edges are emitted only while some fill style is set, so a lone stroke adds no fill edges.
  if (sink_.fill0 || sink_.fill1) addEdge(sink_, s, c, e, straight);
  if (stroking_) stroker_.addEdge(s, c, e, straight);
}

void ShapeDecoder::applyStyleChange(const ShapeRecord& r) {
  // Indexes past a table's end mean no style, just as index 0 does.
  auto lookup = [](const std::vector<PaintStyle*>& table, uint32_t i) { return i < table.size() ? table[i] : nullptr; };
  if (r.flags & kFill0) fill0_ = r.fill0;
  if (r.flags & kFill1) fill1_ = r.fill1;
  if (r.flags & kLine) line_ = r.line;
  if (r.flags & (kFill0 | kFill1)) {
    PaintStyle* f0 = lookup(b_.fills_, fill0_);
    PaintStyle* f1 = lookup(b_.fills_, fill1_);
    // A morph edge with the same fill on both sides keeps only one side.
    if (morph_) {
      if (f1 == f0) f1 = nullptr;
    } else if (!f0 && f1) {
      f0 = f1;
      f1 = nullptr;
    }
    sink_.fill0 = f0;
    sink_.fill1 = f1;
    sink_.rule = f1 ? FillRule::TwoSided : glyphFill_ ? FillRule::NonZero : FillRule::EvenOdd;
  }
  // A move or a new line style ends the current stroke; a new one starts only with a style whose
  // width is not -1.
  if (r.flags & (kMoveTo | kLine)) {
    if (stroking_) stroker_.endStroke();
    stroking_ = false;
    PaintStyle* style = lookup(b_.lines_, line_);
    // -1 marks lines left unstroked: an index out of range, or a morph width of 0.
    int32_t width = line_ < b_.lineWidths_.size() ? b_.lineWidths_[line_] : -1;
    if (style && width >= 0) {
      stroker_.beginStroke(width, style);
      stroking_ = true;
    }
  }
}

bool ShapeDecoder::decode() {
  StreamCursor& in = start_.cursor;
  if (morph_) {
    // The offset to the end edges counts from just after the offset itself and is clamped to the
    // buffer.
    uint32_t offset = in.readU32();
    int64_t endAt = int64_t(in.position) + offset;
    end_.cursor = StreamCursor(in.data, in.size, int32_t(std::min<int64_t>(endAt, in.size)));
    // The end records' own index widths are skipped; the start's widths serve both.
    end_.cursor.readUBits(4);
    end_.cursor.readUBits(4);
  }
  if (glyphFill_) {
    PaintStyle* fill = glyphFill_;
    if (params_.maskStyle) {
      // A glyph in a mask fills a new mask part with key 1, which goes into out.styles and is
      // released with it.
      if (!(fill = newStyle(1))) return false;
      makeMaskPart(*fill, params_.maskStyle);
    }
    // A glyph's tables hold only the fill at index 1 and no line styles.
    b_.fills_.assign({nullptr, fill});
    b_.lines_.assign(1, nullptr);
    b_.lineWidths_.assign(1, -1);
  } else if (!decodeStyleArrays()) {
    return false;
  }
  start_.readIndexBits();
  if (morph_) {
    end_.fillBits = start_.fillBits;
    end_.lineBits = start_.lineBits;
  }

  ShapeRecord r, e;
  for (;;) {
    start_.read(r);
    if (r.end || failed_) break;
    if (!r.edge) {
      if (r.flags & kNewStyles) {
        if (morph_ || glyphFill_) break;  // only shapes have new styles
        // Later keys start after every earlier style: 3 fills and 2 lines took keys 1 to 5, so the
        // next arrays start at 6.
        styleBase_ += uint32_t(b_.fills_.size() - 1 + b_.lines_.size() - 1);
        if (!decodeStyleArrays()) break;
        start_.readIndexBits();
      }
      // The indexes in this record refer to the tables just read.
      applyStyleChange(r);
      continue;
    }
    if (!morph_) {
      // Each point goes through the device matrix on its own; straight edges pass no control.
      emitEdge(device(r.start), r.straight ? Point{} : device(r.control), device(r.anchor), r.straight);
      continue;
    }
    // A morph edge pairs with the next edge of the end records.
    end_.read(e);
    // One style-change record between end edges is skipped; anything else out of step ends the
    // decode.
    if (!e.end && !e.edge) end_.read(e);
    if (e.end || !e.edge) break;
    // Points are interpolated in twips, then taken to device space.
    Point s = device(lerp(r.start, e.start, t()));
    Point a = device(lerp(r.anchor, e.anchor, t()));
    // The pair is a curve if either edge is one; a straight edge's midpoint control makes it a
    // flat curve.
    bool straight = r.straight && e.straight;
    Point c = straight ? Point{} : device(lerp(r.control, e.control, t()));
    emitEdge(s, c, a, straight);
  }
  // Closes a stroke still open at the end record.
  if (stroking_) stroker_.endStroke();
  // False on pool exhaustion, a read error or the sink running out of memory; edges built so far
  // stay in out.
  return !failed_ && !in.error && !sink_.outOfMemory;
}

ShapeBuilder::ShapeBuilder(Raster& raster) : raster_(raster), stylePool_(128) {}

ShapeBuilder::~ShapeBuilder() = default;

bool ShapeBuilder::buildShape(const ShapeSource& source, const ShapeBuildParams& params, InstanceGeometry& out) {
  // Released first so that the previous build's edges and styles go back to their pools.
  release(out);
  ShapeDecoder decoder(*this, source, params, out, false);
  return decoder.decode();
}

bool ShapeBuilder::buildMorph(const ShapeSource& source, const ShapeBuildParams& params, InstanceGeometry& out) {
  release(out);
  ShapeDecoder decoder(*this, source, params, out, true);
  return decoder.decode();
}

bool ShapeBuilder::appendGlyph(const ShapeSource& source, const ShapeBuildParams& params, PaintStyle* fill,
                               InstanceGeometry& out) {
  // Without a fill there is no glyph, and `out` is left as it was.
  if (!fill) return false;
  // Not released first: glyph edges accumulate in out.
  ShapeDecoder decoder(*this, source, params, out, false, fill);
  return decoder.decode();
}

void ShapeBuilder::release(InstanceGeometry& geometry) {
  // Edges go back to the raster's edge pool, and styles go to this builder's pool once their data
  // is freed.
  releaseEdges(raster_.edgePool(), geometry.edges);
  while (geometry.styles) {
    PaintStyle* next = geometry.styles->listNext;
    releaseStyleData(*geometry.styles);
    stylePool_.release(geometry.styles);
    geometry.styles = next;
  }
}

}  // namespace lumora
