// Shape and morph-shape bodies back to .qasm statements.
#include "format/tag_codes.h"
#include "tools/qasm_text.h"
#include "tools/shape_writer.h"

namespace lumora::kit {

namespace {

std::string rectText(const Rect& r) {
  return std::to_string(r.xmin) + " " + std::to_string(r.xmax) + " " + std::to_string(r.ymin) + " " +
         std::to_string(r.ymax);
}

// A count byte of 0xFF is an escape: the real count is in the following 16-bit field, for example
// 0xFF followed by 300 gives 300.
size_t styleCount(StreamCursor& c) {
  size_t count = c.readU8();
  return count == 0xFF ? c.readU16() : count;
}

std::string gradientKind(uint8_t type) {
  if (type == kFillLinear) return "linear";
  if (type == kFillRadial) return "radial";
  // Other gradient codes keep their exact value through type=, which gradientType accepts on
  // assembly.
  return "linear type=" + std::to_string(type);
}

// Only the low two bits are named; they match the bits bitmapType sets for clipped and nosmooth.
std::string bitmapFlags(uint8_t type) {
  std::string out;
  if (type & 0x01) out += " clipped";
  if (type & 0x02) out += " nosmooth";
  return out;
}

}  // namespace

std::string TagText::stops(bool alpha) {
  // A count byte followed by ratio and color pairs, printed as RATIO:COLOR joined by commas, the
  // form stopList and fillStyle parse.
  uint8_t count = c_.readU8();
  std::string out = " stops=";
  for (uint8_t i = 0; i < count; ++i) {
    uint8_t ratio = c_.readU8();
    out += (i ? "," : "") + std::to_string(ratio) + ":" + colorText(c_.readColor(alpha));
  }
  return out;
}

bool TagText::styleArrays(std::string& out, bool alpha, int indent, size_t& fills, size_t& lines) {
  fills = styleCount(c_);
  // The loops stop at the first read error; ok() is checked again on return, so a cut-off array
  // fails as a whole.
  for (size_t i = 0; i < fills && ok(); ++i) {
    uint8_t type = c_.readU8();
    out += pad(indent) + "fillstyle ";
    if (isGradientFill(type)) {
      std::string kind = gradientKind(type);
      std::string matrix = matrixText(readEncodedMatrix(c_));
      out += kind + matrix + stops(alpha);
    } else if (isBitmapFill(type)) {
      // Types above 0x43 have no flag spelling, so returning false sends the whole tag to the raw
      // fallback.
      if (type > 0x43) return false;
      uint16_t id = c_.readU16();
      out += "bitmap " + std::to_string(id) + bitmapFlags(type) + matrixText(readEncodedMatrix(c_));
    } else {
      out += "solid " + colorText(c_.readColor(alpha));
    }
    out += "\n";
  }
  lines = styleCount(c_);
  for (size_t i = 0; i < lines && ok(); ++i) {
    uint16_t width = c_.readU16();
    out += pad(indent) + "linestyle " + std::to_string(width) + " " + colorText(c_.readColor(alpha)) + "\n";
  }
  return ok();
}

bool TagText::morphStyleArrays(std::string& out, int indent) {
  size_t fills = styleCount(c_);
  for (size_t i = 0; i < fills && ok(); ++i) {
    uint8_t type = c_.readU8();
    out += pad(indent) + "fillstyle ";
    if (isGradientFill(type)) {
      out += gradientKind(type) + matrixText(readEncodedMatrix(c_));
      // Morph gradients carry both matrices; the end one is printed with the "end" prefix that
      // matrixOptions(args, "end") reads back.
      out += matrixText(readEncodedMatrix(c_), "end");
      uint8_t count = c_.readU8();
      out += " stops=";
      for (uint8_t s = 0; s < count; ++s) {
        uint8_t startRatio = c_.readU8();
        // Each morph stop has a start ratio and color and an end ratio and color, printed as
        // r:c/r:c to match morphFillStyle's split on '/' and ':'.
        Rgba startColor = c_.readColor(true);
        uint8_t endRatio = c_.readU8();
        out += (s ? "," : "") + std::to_string(startRatio) + ":" + colorText(startColor) + "/" +
               std::to_string(endRatio) + ":" + colorText(c_.readColor(true));
      }
    } else if (isBitmapFill(type)) {
      if (type > 0x43) return false;
      uint16_t id = c_.readU16();
      out += "bitmap " + std::to_string(id) + bitmapFlags(type) + matrixText(readEncodedMatrix(c_));
      out += matrixText(readEncodedMatrix(c_), "end");
    } else {
      Rgba start = c_.readColor(true);
      out += "solid " + colorText(start) + " " + colorText(c_.readColor(true));
    }
    out += "\n";
  }
  size_t lines = styleCount(c_);
  for (size_t i = 0; i < lines && ok(); ++i) {
    uint16_t startWidth = c_.readU16();
    uint16_t endWidth = c_.readU16();
    Rgba startColor = c_.readColor(true);
    out += pad(indent) + "linestyle " + std::to_string(startWidth) + " " + std::to_string(endWidth) + " " +
           colorText(startColor) + " " + colorText(c_.readColor(true)) + "\n";
  }
  return ok();
}

bool TagText::records(std::string& out, bool alpha, int indent, bool morph) {
  // Records start byte-aligned. The two 4-bit widths size every fill and line index read until new
  // styles reset them.
  c_.align();
  int fillBits = static_cast<int>(c_.readUBits(4));
  int lineBits = static_cast<int>(c_.readUBits(4));
  while (ok()) {
    // A leading 0 bit marks a non-edge record; five zero state bits end the list.
    if (!c_.readUBits(1)) {
      uint32_t state = c_.readUBits(5);
      if (!state) break;
      std::string line = pad(indent) + "change";
      if (state & 0x01) {
        // A move holds a 5-bit width followed by two signed values of that width.
        int bits = static_cast<int>(c_.readUBits(5));
        int32_t x = c_.readSBits(bits);
        line += " move=" + std::to_string(x) + "," + std::to_string(c_.readSBits(bits));
      }
      if (state & 0x02) line += " fill0=" + std::to_string(c_.readUBits(fillBits));
      if (state & 0x04) line += " fill1=" + std::to_string(c_.readUBits(fillBits));
      if (state & 0x08) line += " line=" + std::to_string(c_.readUBits(lineBits));
      if (state & 0x10) {
        // Morph records cannot carry new styles, so the tag goes raw.
        if (morph) return false;
        std::string styles;
        size_t fills = 0, lines = 0;
        if (!styleArrays(styles, alpha, indent + 2, fills, lines)) return false;
        // New style arrays are byte-aligned and followed by fresh index widths for the records
        // after them.
        c_.align();
        fillBits = static_cast<int>(c_.readUBits(4));
        lineBits = static_cast<int>(c_.readUBits(4));
        out += line + " {\n" + styles + pad(indent) + "}\n";
      } else {
        out += line + "\n";
      }
      continue;
    }
    bool straight = c_.readUBits(1);
    // The stored width is offset by 2, so 0b0011 means 5-bit deltas.
    int bits = static_cast<int>(c_.readUBits(4)) + 2;
    if (!straight) {
      int32_t v[4];
      for (int32_t& x : v) x = c_.readSBits(bits);
      out += pad(indent) + "curve " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
             std::to_string(v[2]) + " " + std::to_string(v[3]) + "\n";
    } else if (c_.readUBits(1)) {
      int32_t dx = c_.readSBits(bits);
      int32_t dy = c_.readSBits(bits);
      out += pad(indent) + "line " + std::to_string(dx) + " " + std::to_string(dy) +
             (dx == 0 || dy == 0 ? " general" : "") + "\n";
    } else {
      // The vertical flag chooses which axis the single delta belongs to.
      bool vertical = c_.readUBits(1);
      int32_t d = c_.readSBits(bits);
      out += pad(indent) + "line " + (vertical ? "0 " + std::to_string(d) : std::to_string(d) + " 0") + "\n";
    }
  }
  c_.align();
  return ok();
}

std::optional<std::string> TagText::shape(int code) {
  // Only shape3 stores colors with alpha.
  bool alpha = code == T_SHAPE3;
  std::string name = code == T_SHAPE ? "shape " : code == T_SHAPE2 ? "shape2 " : "shape3 ";
  std::string out = pad(indent_) + name + std::to_string(c_.readU16()) + " {\n";
  out += pad(indent_ + 2) + "bounds " + rectText(c_.readRect()) + "\n";
  size_t fills = 0, lines = 0;
  if (!styleArrays(out, alpha, indent_ + 2, fills, lines)) return std::nullopt;
  if (!records(out, alpha, indent_ + 2, false)) return std::nullopt;
  return out + pad(indent_) + "}\n";
}

std::optional<std::string> TagText::morph() {
  std::string out = pad(indent_) + "morph " + std::to_string(c_.readU16()) + " {\n";
  out += pad(indent_ + 2) + "bounds " + rectText(c_.readRect()) + "\n";
  out += pad(indent_ + 2) + "endbounds " + rectText(c_.readRect()) + "\n";
  uint32_t offset = c_.readU32();
  // The offset is counted from just after itself and gives where the end records begin. The style
  // arrays and start records must end exactly there.
  int32_t endRecords = c_.position + static_cast<int32_t>(offset);
  if (!morphStyleArrays(out, indent_ + 2)) return std::nullopt;
  if (!records(out, true, indent_ + 2, true)) return std::nullopt;
  if (c_.position != endRecords) return std::nullopt;
  out += pad(indent_ + 2) + "end {\n";
  // End records use the same record syntax, nested inside an end block.
  if (!records(out, true, indent_ + 4, true)) return std::nullopt;
  return out + pad(indent_ + 2) + "}\n" + pad(indent_) + "}\n";
}

}  // namespace lumora::kit
