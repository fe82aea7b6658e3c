#pragma once
// Shape and morph-shape bodies: style arrays, then a bit stream of records.
// Index field widths are the smallest that hold both the style count and
// every index the records use before the next new-styles record; edge
// fields are the smallest SB[m + 2] that hold all of an edge's deltas.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/geometry_writer.h"

namespace lumora::kit {

// Fill style type bytes.
constexpr uint8_t kFillSolid = 0x00;
constexpr uint8_t kFillLinear = 0x10;
constexpr uint8_t kFillRadial = 0x12;
constexpr uint8_t kFillBitmap = 0x40;  // | 0x01 clipped, | 0x02 not smoothed

inline bool isGradientFill(uint8_t type) { return type & 0x10; }
inline bool isBitmapFill(uint8_t type) { return !isGradientFill(type) && (type & 0x40); }

struct GradientStop {
  uint8_t ratio = 0;
  Rgba color;
};

struct FillStyle {
  uint8_t type = kFillSolid;
  Rgba color;                       // solid
  EncodedMatrix matrix;             // gradient and bitmap
  std::vector<GradientStop> stops;  // gradient
  uint16_t bitmapId = 0;            // bitmap
};

struct LineStyle {
  uint16_t width = 0;
  Rgba color;
};

struct StyleArrays {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
};

struct MorphGradientStop {
  uint8_t startRatio = 0;
  Rgba startColor;
  uint8_t endRatio = 0;
  Rgba endColor;
};

struct MorphFillStyle {
  uint8_t type = kFillSolid;
  Rgba startColor, endColor;
  EncodedMatrix startMatrix, endMatrix;
  std::vector<MorphGradientStop> stops;
  uint16_t bitmapId = 0;
};

struct MorphLineStyle {
  uint16_t startWidth = 0, endWidth = 0;
  Rgba startColor, endColor;
};

struct MorphStyleArrays {
  std::vector<MorphFillStyle> fills;
  std::vector<MorphLineStyle> lines;
};

struct ShapeRecord {
  enum class Kind { StyleChange, Straight, Curve };
  Kind kind = Kind::StyleChange;
  // Style change: each field present only when set.
  std::optional<Point> moveTo;
  std::optional<uint32_t> fill0, fill1, line;
  std::optional<StyleArrays> newStyles;
  // Straight edge (dx, dy) or curve (control dx, dy, anchor ax, ay).
  int32_t dx = 0, dy = 0, ax = 0, ay = 0;
  bool general = false;  // straight edge written with both deltas even if one is 0
};

struct ShapeDefinition {
  int code = 0;  // T_SHAPE, T_SHAPE2 or T_SHAPE3 (only the last has alpha colors)
  uint16_t id = 0;
  Rect bounds;
  StyleArrays styles;
  std::vector<ShapeRecord> records;
};

struct MorphDefinition {
  uint16_t id = 0;
  Rect startBounds, endBounds;
  MorphStyleArrays styles;
  std::vector<ShapeRecord> startRecords;  // new-styles records are not allowed in morphs
  std::vector<ShapeRecord> endRecords;
};

// Both return false with a reason when a value does not fit its field.
bool writeShape(const ShapeDefinition& shape, std::vector<uint8_t>& body, std::string& error);
bool writeMorph(const MorphDefinition& morph, std::vector<uint8_t>& body, std::string& error);
// A font glyph: the index widths (one fill bit, no line bits), the records
// and the end record, with no style arrays.
bool writeGlyphRecords(const std::vector<ShapeRecord>& records, std::vector<uint8_t>& out, std::string& error);

}  // namespace lumora::kit
