// Shape and morph-shape statements.
#include "format/tag_codes.h"
#include "tools/qasm_builder.h"

namespace lumora::kit {

namespace {

// Reads four twips values in xmin xmax ymin ymax order, the order rectText prints.
Rect rectArgs(QasmArgs& args) {
  Rect r;
  r.xmin = parseTwips(args.next("xmin").value, args.line());
  r.xmax = parseTwips(args.next("xmax").value, args.line());
  r.ymin = parseTwips(args.next("ymin").value, args.line());
  r.ymax = parseTwips(args.next("ymax").value, args.line());
  return r;
}

uint8_t gradientType(QasmArgs& args, const std::string& kind) {
  uint8_t type = kind == "linear" ? kFillLinear : kFillRadial;
  // type= replaces the kind's default with any byte that has the gradient bit, reading back the
  // "linear type=N" text from the disassembler.
  if (std::optional<QasmToken> t = args.option("type")) {
    type = static_cast<uint8_t>(parseInteger(*t, args.line(), 0, 255));
    if (!isGradientFill(type)) args.fail("a gradient type needs bit 0x10");
  }
  return type;
}

uint8_t bitmapType(QasmArgs& args) {
  // Starts from the plain bitmap type and ORs in the two flag bits.
  uint8_t type = kFillBitmap;
  if (args.flag("clipped")) type |= 0x01;
  if (args.flag("nosmooth")) type |= 0x02;
  return type;
}

uint8_t ratio(const std::string& text, int line) {
  // Wraps bare text in a token so parseInteger's 0..255 range check and messages apply to ratios
  // taken from inside a list.
  return static_cast<uint8_t>(parseInteger(QasmToken{"", text, false}, line, 0, 255));
}

std::vector<std::string> stopList(QasmArgs& args) {
  std::optional<QasmToken> stops = args.option("stops");
  if (!stops) args.fail("a gradient needs stops=RATIO:COLOR,...");
  std::vector<std::string> parts = splitList(stops->value);
  // The stop count is one byte in the body, as TagText::stops reads it, so at most 255 stops fit.
  if (parts.size() > 255) args.fail("too many gradient stops");
  return parts;
}

}  // namespace

FillStyle QasmBuilder::fillStyle(QasmArgs& args, bool alpha) {
  FillStyle fill;
  // The first positional token picks the fill kind, and the kind decides which arguments follow.
  std::string kind = args.next("fill kind").value;
  if (kind == "solid") {
    fill.type = kFillSolid;
    fill.color = color(args.next("color").value, args.line(), alpha);
  } else if (kind == "linear" || kind == "radial") {
    fill.type = gradientType(args, kind);
    fill.matrix = matrixOptions(args).value_or(EncodedMatrix{});
    for (const std::string& stop : stopList(args)) {
      std::vector<std::string> p = splitList(stop, ':');
      // Each stop must split into exactly two parts; for example, "128:C" gives ratio 128 and
      // color C.
      if (p.size() != 2) args.fail("a gradient stop is RATIO:COLOR, got \"" + stop + "\"");
      fill.stops.push_back(GradientStop{ratio(p[0], args.line()), color(p[1], args.line(), alpha)});
    }
  } else if (kind == "bitmap") {
    fill.bitmapId = u16(args, "bitmap id");
    fill.type = bitmapType(args);
    fill.matrix = matrixOptions(args).value_or(EncodedMatrix{});
  } else {
    args.fail("unknown fill kind \"" + kind + "\" (solid, linear, radial, bitmap)");
  }
  return fill;
}

// Morph fills always take alpha colors and carry a start and an end value for each color or
// matrix.
MorphFillStyle QasmBuilder::morphFillStyle(QasmArgs& args) {
  MorphFillStyle fill;
  std::string kind = args.next("fill kind").value;
  if (kind == "solid") {
    fill.type = kFillSolid;
    fill.startColor = color(args.next("start color").value, args.line(), true);
    fill.endColor = color(args.next("end color").value, args.line(), true);
  } else if (kind == "linear" || kind == "radial") {
    fill.type = gradientType(args, kind);
    fill.startMatrix = matrixOptions(args).value_or(EncodedMatrix{});
    fill.endMatrix = matrixOptions(args, "end").value_or(EncodedMatrix{});
    for (const std::string& stop : stopList(args)) {
      std::vector<std::string> pair = splitList(stop, '/');
      std::vector<std::string> a = splitList(pair[0], ':');
      // A stop without '/' leaves b empty, so the size check below rejects it.
      std::vector<std::string> b = pair.size() == 2 ? splitList(pair[1], ':') : std::vector<std::string>{};
      if (a.size() != 2 || b.size() != 2)
        args.fail("a morph gradient stop is RATIO:COLOR/RATIO:COLOR, got \"" + stop + "\"");
      fill.stops.push_back(MorphGradientStop{ratio(a[0], args.line()), color(a[1], args.line(), true),
                                             ratio(b[0], args.line()), color(b[1], args.line(), true)});
    }
  } else if (kind == "bitmap") {
    fill.bitmapId = u16(args, "bitmap id");
    fill.type = bitmapType(args);
    fill.startMatrix = matrixOptions(args).value_or(EncodedMatrix{});
    fill.endMatrix = matrixOptions(args, "end").value_or(EncodedMatrix{});
  } else {
    args.fail("unknown fill kind \"" + kind + "\" (solid, linear, radial, bitmap)");
  }
  return fill;
}

// Reads the new-styles block of a change record. Only fillstyle and linestyle may appear there;
// the styles are built the same way as the initial styles of shape.
StyleArrays QasmBuilder::styleBlock(const QasmStatement& s, bool alpha) {
  StyleArrays styles;
  for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
    QasmArgs args(st);
    if (args.name() == "fillstyle") {
      styles.fills.push_back(fillStyle(args, alpha));
    } else if (args.name() == "linestyle") {
      LineStyle line;
      line.width = u16(args, "width");
      line.color = color(args.next("color").value, args.line(), alpha);
      styles.lines.push_back(line);
    } else {
      args.fail("expected fillstyle or linestyle in new styles");
    }
    args.finish();
  }
  return styles;
}

// Returns false for names it does not know, before reading any argument, so each caller reports
// the unknown statement in its own words.
bool QasmBuilder::shapeRecord(QasmArgs& args, const QasmStatement& s, bool alpha,
                              std::vector<ShapeRecord>& out) {
  const std::string& name = args.name();
  int line = args.line();
  ShapeRecord r;
  if (name == "change") {
    if (std::optional<QasmToken> move = args.option("move")) {
      std::vector<std::string> p = splitList(move->value);
      if (p.size() != 2) args.fail("move needs two values: move=X,Y");
      r.moveTo = Point{parseTwips(p[0], line), parseTwips(p[1], line)};
    }
    // Style indexes are limited to 0..0x7FFF; an absent key leaves the index unset.
    auto index = [&](const char* key) -> std::optional<uint32_t> {
      std::optional<QasmToken> t = args.option(key);
      if (!t) return std::nullopt;
      return static_cast<uint32_t>(parseInteger(*t, line, 0, 0x7FFF));
    };
    r.fill0 = index("fill0");
    r.fill1 = index("fill1");
    r.line = index("line");
    // A change with a block starts new style arrays. morph rejects this after the fact, because
    // this parser does not know which tag it serves.
    if (s.hasBlock) r.newStyles = styleBlock(s, alpha);
  } else if (name == "line") {
    r.kind = ShapeRecord::Kind::Straight;
    r.dx = parseTwips(args.next("dx").value, line);
    r.dy = parseTwips(args.next("dy").value, line);
    r.general = args.flag("general");
  } else if (name == "curve") {
    r.kind = ShapeRecord::Kind::Curve;
    r.dx = parseTwips(args.next("control dx").value, line);
    r.dy = parseTwips(args.next("control dy").value, line);
    r.ax = parseTwips(args.next("anchor dx").value, line);
    r.ay = parseTwips(args.next("anchor dy").value, line);
  } else {
    return false;
  }
  // Only change may take a block.
  if (name != "change" && s.hasBlock) args.fail(name + " takes no block");
  for (int32_t v : {r.dx, r.dy, r.ax, r.ay})
    if (signedBitWidth(v) > 17) args.fail("edge delta too large (at most 65535 twips)");
  out.push_back(std::move(r));
  return true;
}

std::vector<uint8_t> QasmBuilder::shape(QasmArgs& args, const QasmStatement& s) {
  ShapeDefinition def;
  // Any name other than shape or shape2 is treated as shape3.
  def.code = args.name() == "shape" ? T_SHAPE : args.name() == "shape2" ? T_SHAPE2 : T_SHAPE3;
  def.id = u16(args, "shape id");
  bool alpha = def.code == T_SHAPE3;
  bool haveBounds = false;
  if (!s.hasBlock) args.fail("a shape needs a block: { ... }");
  for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
    QasmArgs a(st);
    if (a.name() == "bounds") {
      // bounds may appear more than once; the last one wins.
      def.bounds = rectArgs(a);
      haveBounds = true;
    } else if (a.name() == "fillstyle" || a.name() == "linestyle") {
      // Initial styles must precede all records; later style changes go through change ... { }.
      if (!def.records.empty()) a.fail("styles come before the first record; use change ... { } for new styles");
      if (a.name() == "fillstyle") {
        def.styles.fills.push_back(fillStyle(a, alpha));
      } else {
        LineStyle line;
        line.width = u16(a, "width");
        line.color = color(a.next("color").value, a.line(), alpha);
        def.styles.lines.push_back(line);
      }
    } else if (!shapeRecord(a, st, alpha, def.records)) {
      a.fail("unknown shape statement \"" + a.name() + "\"");
    }
    a.finish();
  }
  if (!haveBounds) args.fail("a shape needs bounds XMIN XMAX YMIN YMAX");
  std::vector<uint8_t> body;
  std::string error;
  // writeShape reports failures in a string, and args.fail turns that string into a failure on the
  // shape statement.
  if (!writeShape(def, body, error)) args.fail(error);
  return body;
}

std::vector<uint8_t> QasmBuilder::morph(QasmArgs& args, const QasmStatement& s) {
  MorphDefinition def;
  def.id = u16(args, "morph id");
  bool haveBounds = false, haveEndBounds = false, haveEnd = false;
  if (!s.hasBlock) args.fail("a morph needs a block: { ... }");
  for (const QasmStatement& st : source_.statements(s.blockBegin, s.blockEnd)) {
    QasmArgs a(st);
    if (a.name() == "bounds") {
      def.startBounds = rectArgs(a);
      haveBounds = true;
    } else if (a.name() == "endbounds") {
      def.endBounds = rectArgs(a);
      haveEndBounds = true;
    } else if (a.name() == "fillstyle" || a.name() == "linestyle") {
      // The order rule applies to start records only; end records sit in their own block.
      if (!def.startRecords.empty()) a.fail("styles come before the first record");
      if (a.name() == "fillstyle") {
        def.styles.fills.push_back(morphFillStyle(a));
      } else {
        MorphLineStyle line;
        line.startWidth = u16(a, "start width");
        line.endWidth = u16(a, "end width");
        line.startColor = color(a.next("start color").value, a.line(), true);
        line.endColor = color(a.next("end color").value, a.line(), true);
        def.styles.lines.push_back(line);
      }
    } else if (a.name() == "end") {
      if (!st.hasBlock) a.fail("end needs a block of end records");
      if (haveEnd) a.fail("a morph has one end block");
      haveEnd = true;
      // End records are parsed with alpha and collected separately from the start records.
      for (const QasmStatement& e : source_.statements(st.blockBegin, st.blockEnd)) {
        QasmArgs ea(e);
        if (!shapeRecord(ea, e, true, def.endRecords)) ea.fail("unknown end record \"" + ea.name() + "\"");
        ea.finish();
      }
    } else if (!shapeRecord(a, st, true, def.startRecords)) {
      a.fail("unknown morph statement \"" + a.name() + "\"");
    }
    // Checked after shapeRecord has already parsed the block, so a styles block under change in a
    // morph is parsed and then rejected.
    if (a.name() == "change" && st.hasBlock) a.fail("a morph cannot change its styles");
    a.finish();
  }
  // Both rects are required, but the end block is optional, so endRecords may stay empty.
  if (!haveBounds || !haveEndBounds) args.fail("a morph needs bounds and endbounds");
  std::vector<uint8_t> body;
  std::string error;
  if (!writeMorph(def, body, error)) args.fail(error);
  return body;
}

}  // namespace lumora::kit
