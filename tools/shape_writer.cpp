/*
 * Encodes shape, morph-shape and font-glyph bodies through a BitWriter. Style arrays are written
 * byte by byte, then RecordWriter emits the record bit stream. Index widths come from indexBitsFor
 * and are recomputed whenever a new-styles record replaces the arrays. writeShape and writeMorph
 * first check that the bounds and style counts fit their fields. writeMorph builds its start and
 * end parts in separate writers so it can place the start part's byte length in front, and every
 * entry point fills its output only on success, reporting failure through the error string.
 */
#include "tools/shape_writer.h"

#include <algorithm>

#include "format/tag_codes.h"

namespace lumora::kit {

namespace {

// The 4-bit field holds m = bits - 2, so an m of up to 15 allows at most 17 bits per delta.
constexpr int kMaxEdgeBits = 17;  // SB[m + 2] with m in UB[4]

// A count below 255 takes one byte; 255 and above take an 0xFF escape and then the count as 16
// bits. Callers check beforehand that counts do not exceed 65535.
void writeStyleCount(BitWriter& w, size_t count) {
  if (count >= 0xFF) {
    w.u8(0xFF);
    w.u16(static_cast<uint16_t>(count));
  } else {
    w.u8(static_cast<uint8_t>(count));
  }
}

// Bit 0x10 means a gradient even when 0x40 is also set. Otherwise 0x40 means a bitmap, and any
// other type is a solid color, so 0x41 is written as a bitmap fill.
void writeFillStyle(BitWriter& w, const FillStyle& fill, bool alpha) {
  w.u8(fill.type);
  if (isGradientFill(fill.type)) {
    writeMatrix(w, fill.matrix);
    w.u8(static_cast<uint8_t>(fill.stops.size()));
    for (const GradientStop& stop : fill.stops) {
      w.u8(stop.ratio);
      writeColor(w, stop.color, alpha);
    }
  } else if (isBitmapFill(fill.type)) {
    w.u16(fill.bitmapId);
    writeMatrix(w, fill.matrix);
  } else {
    writeColor(w, fill.color, alpha);
  }
}

// Fills come first, then lines, each array preceded by its count.
void writeStyleArrays(BitWriter& w, const StyleArrays& styles, bool alpha) {
  writeStyleCount(w, styles.fills.size());
  for (const FillStyle& fill : styles.fills) writeFillStyle(w, fill, alpha);
  writeStyleCount(w, styles.lines.size());
  for (const LineStyle& line : styles.lines) {
    w.u16(line.width);
    writeColor(w, line.color, alpha);
  }
}

// The layout matches the plain arrays, but every value appears as a start/end pair and colors
// always carry alpha.
void writeMorphStyleArrays(BitWriter& w, const MorphStyleArrays& styles) {
  writeStyleCount(w, styles.fills.size());
  for (const MorphFillStyle& fill : styles.fills) {
    w.u8(fill.type);
    if (isGradientFill(fill.type)) {
      writeMatrix(w, fill.startMatrix);
      writeMatrix(w, fill.endMatrix);
      w.u8(static_cast<uint8_t>(fill.stops.size()));
      for (const MorphGradientStop& stop : fill.stops) {
        w.u8(stop.startRatio);
        writeColor(w, stop.startColor, true);
        w.u8(stop.endRatio);
        writeColor(w, stop.endColor, true);
      }
    } else if (isBitmapFill(fill.type)) {
      w.u16(fill.bitmapId);
      writeMatrix(w, fill.startMatrix);
      writeMatrix(w, fill.endMatrix);
    } else {
      writeColor(w, fill.startColor, true);
      writeColor(w, fill.endColor, true);
    }
  }
  writeStyleCount(w, styles.lines.size());
  for (const MorphLineStyle& line : styles.lines) {
    w.u16(line.startWidth);
    w.u16(line.endWidth);
    writeColor(w, line.startColor, true);
    writeColor(w, line.endColor, true);
  }
}

struct IndexBits {
  int fill = 0;
  int line = 0;
};

// Widths for the records from `first` up to the next new-styles record.
IndexBits indexBitsFor(const std::vector<ShapeRecord>& records, size_t first, size_t fillCount,
                       size_t lineCount) {
  // Begins from the widths of the two style counts, then widens each width for any larger index
  // the records use.
  IndexBits bits{unsignedBitWidth(static_cast<uint32_t>(fillCount)),
                 unsignedBitWidth(static_cast<uint32_t>(lineCount))};
  for (size_t i = first; i < records.size(); ++i) {
    const ShapeRecord& r = records[i];
    if (r.kind != ShapeRecord::Kind::StyleChange) continue;
    // A new-styles record's own indexes are written before its arrays,
    // with the widths of the arrays it replaces.
    if (r.fill0) bits.fill = std::max(bits.fill, unsignedBitWidth(*r.fill0));
    if (r.fill1) bits.fill = std::max(bits.fill, unsignedBitWidth(*r.fill1));
    if (r.line) bits.line = std::max(bits.line, unsignedBitWidth(*r.line));
    // The scan includes the new-styles record's own indexes and then stops, because records after
    // it are measured against the new arrays.
    if (r.newStyles) break;
  }
  return bits;
}

class RecordWriter {
 public:
  RecordWriter(BitWriter& w, bool alpha, bool allowNewStyles, std::string& error)
      : w_(w), alpha_(alpha), allowNewStyles_(allowNewStyles), error_(error) {}

  // Writes the two index widths, the records and the end record.
  bool write(const std::vector<ShapeRecord>& records, IndexBits bits) {
    // bits_ changes mid-stream when a new-styles record is written, so it is reset on each call.
    bits_ = bits;
    if (!checkBits()) return false;
    w_.writeUnsigned(bits_.fill, 4);
    w_.writeUnsigned(bits_.line, 4);
    for (size_t i = 0; i < records.size(); ++i) {
      const ShapeRecord& r = records[i];
      bool ok = r.kind == ShapeRecord::Kind::StyleChange ? writeStyleChange(records, i)
                                                        : writeEdge(r);
      if (!ok) return false;
    }
    // The end record is a 0 type bit and five zero state bits, then padding to a byte boundary.
    w_.writeUnsigned(0, 6);
    w_.align();
    return true;
  }

 private:
  bool checkBits() {
    if (bits_.fill > 15 || bits_.line > 15) return fail("style index too large");
    return true;
  }

  bool writeStyleChange(const std::vector<ShapeRecord>& records, size_t i) {
    const ShapeRecord& r = records[i];
    uint32_t state = (r.newStyles ? 0x10 : 0) | (r.line ? 0x08 : 0) | (r.fill1 ? 0x04 : 0) |
                     (r.fill0 ? 0x02 : 0) | (r.moveTo ? 0x01 : 0);
    // An all-zero state would read as the end record.
    if (state == 0) return fail("a style change must change something");
    w_.writeUnsigned(0, 1);
    w_.writeUnsigned(state, 5);
    if (r.moveTo) {
      // Both coordinates share one width, stored in a 5-bit field.
      int bits = std::max(signedBitWidth(r.moveTo->x), signedBitWidth(r.moveTo->y));
      w_.writeUnsigned(bits, 5);
      w_.writeSigned(r.moveTo->x, bits);
      w_.writeSigned(r.moveTo->y, bits);
    }
    // The fields follow a fixed order: move, fill0, fill1, line, then the new arrays.
    if (r.fill0) w_.writeUnsigned(*r.fill0, bits_.fill);
    if (r.fill1) w_.writeUnsigned(*r.fill1, bits_.fill);
    if (r.line) w_.writeUnsigned(*r.line, bits_.line);
    if (r.newStyles) {
      // Glyphs and morphs construct the writer with this set to false.
      if (!allowNewStyles_) return fail("new styles are not allowed here");
      if (r.newStyles->fills.size() > 0xFFFF || r.newStyles->lines.size() > 0xFFFF)
        return fail("more than 65535 styles in one array");
      writeStyleArrays(w_, *r.newStyles, alpha_);
      bits_ = indexBitsFor(records, i + 1, r.newStyles->fills.size(), r.newStyles->lines.size());
      // The record's own indexes refer to the old arrays; the widths of the
      // new ones also cover the records after it.
      if (!checkBits()) return false;
      w_.writeUnsigned(bits_.fill, 4);
      w_.writeUnsigned(bits_.line, 4);
    }
    return true;
  }

  bool writeEdge(const ShapeRecord& r) {
    bool curve = r.kind == ShapeRecord::Kind::Curve;
    // A straight edge needs both deltas when neither is zero or when general forces it. Otherwise
    // one delta plus a vertical flag is enough, and a 0,0 edge is written as horizontal with dx 0.
    bool general = curve || r.general || (r.dx != 0 && r.dy != 0);
    bool vertical = !general && r.dx == 0 && r.dy != 0;
    int bits = 0;
    if (curve) {
      for (int32_t v : {r.dx, r.dy, r.ax, r.ay}) bits = std::max(bits, signedBitWidth(v));
    } else if (general) {
      bits = std::max(signedBitWidth(r.dx), signedBitWidth(r.dy));
    } else {
      bits = signedBitWidth(vertical ? r.dy : r.dx);
    }
    // The width is at least 2 because the field stores bits - 2. For example, dx 0 and dy -40
    // makes a vertical line whose width is that of -40 alone.
    bits = std::max(bits, 2);
    if (bits > kMaxEdgeBits) return fail("edge delta too large");
    w_.writeUnsigned(1, 1);
    w_.writeFlag(!curve);
    w_.writeUnsigned(bits - 2, 4);
    if (curve) {
      for (int32_t v : {r.dx, r.dy, r.ax, r.ay}) w_.writeSigned(v, bits);
      return true;
    }
    w_.writeFlag(general);
    if (general) {
      w_.writeSigned(r.dx, bits);
      w_.writeSigned(r.dy, bits);
    } else {
      w_.writeFlag(vertical);
      w_.writeSigned(vertical ? r.dy : r.dx, bits);
    }
    return true;
  }

  bool fail(const char* reason) {
    error_ = reason;
    return false;
  }

 private:
  BitWriter& w_;
  bool alpha_;
  bool allowNewStyles_;
  std::string& error_;
  IndexBits bits_;
};

bool countsFit(size_t fills, size_t lines, std::string& error) {
  if (fills <= 0xFFFF && lines <= 0xFFFF) return true;
  error = "more than 65535 styles in one array";
  return false;
}

// Rejects any rectangle value that needs more than 31 signed bits.
bool boundsFit(const Rect& r, std::string& error) {
  for (int32_t v : {r.xmin, r.xmax, r.ymin, r.ymax}) {
    if (signedBitWidth(v) > 31) {
      error = "rectangle value too large";
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeShape(const ShapeDefinition& shape, std::vector<uint8_t>& body, std::string& error) {
  if (!boundsFit(shape.bounds, error) || !countsFit(shape.styles.fills.size(), shape.styles.lines.size(), error))
    return false;
  // Only T_SHAPE3 writes its colors with alpha.
  bool alpha = shape.code == T_SHAPE3;
  BitWriter w;
  w.u16(shape.id);
  writeRect(w, shape.bounds);
  writeStyleArrays(w, shape.styles, alpha);
  RecordWriter records(w, alpha, true, error);
  IndexBits bits = indexBitsFor(shape.records, 0, shape.styles.fills.size(), shape.styles.lines.size());
  if (!records.write(shape.records, bits)) return false;
  body = w.take();
  return true;
}

bool writeMorph(const MorphDefinition& morph, std::vector<uint8_t>& body, std::string& error) {
  if (!boundsFit(morph.startBounds, error) || !boundsFit(morph.endBounds, error) ||
      !countsFit(morph.styles.fills.size(), morph.styles.lines.size(), error))
    return false;
  BitWriter head;
  head.u16(morph.id);
  writeRect(head, morph.startBounds);
  writeRect(head, morph.endBounds);

  // The end records are read with the start's index widths; the two width
  // fields in front of them are ignored by readers but written the same.
  IndexBits bits = indexBitsFor(morph.startRecords, 0, morph.styles.fills.size(),
                                morph.styles.lines.size());
  // The end records are measured with no style counts, so only the indexes they use count. The two
  // results are merged so that both record lists fit the one shared width.
  IndexBits endBits = indexBitsFor(morph.endRecords, 0, 0, 0);
  bits.fill = std::max(bits.fill, endBits.fill);
  bits.line = std::max(bits.line, endBits.line);

  BitWriter start;
  writeMorphStyleArrays(start, morph.styles);
  RecordWriter startRecords(start, true, false, error);
  if (!startRecords.write(morph.startRecords, bits)) return false;
  BitWriter end;
  RecordWriter endRecords(end, true, false, error);
  if (!endRecords.write(morph.endRecords, bits)) return false;

  std::vector<uint8_t> startBytes = start.take();
  // The 32-bit length covers the morph styles and the start records, up to where the end records
  // begin. write pads each part to a byte boundary, so this length is always whole bytes.
  head.u32(static_cast<uint32_t>(startBytes.size()));
  head.bytes(startBytes);
  head.bytes(end.take());
  body = head.take();
  return true;
}

bool writeGlyphRecords(const std::vector<ShapeRecord>& records, std::vector<uint8_t>& out, std::string& error) {
  BitWriter w;
  RecordWriter writer(w, false, false, error);
  // A glyph uses a fill width of 1, a line width of 0 and no alpha.
  if (!writer.write(records, IndexBits{1, 0})) return false;
  out = w.take();
  return true;
}

}  // namespace lumora::kit
