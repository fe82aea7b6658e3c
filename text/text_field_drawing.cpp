/*
 * Builds the shapes of an edit text field: background and border, then for each visible line its
 * selection highlight, glyphs, bullet and underlines, then the caret. buildEditText gets the
 * current lines from lines(), which runs layout first, and walks them from the scroll line down,
 * shifting x by hscroll. drawChar draws with an embedded font through the painter, or traces a
 * device face's outline through DeviceGlyphOutline into the painter's edge sink. Every fill goes
 * through one GlyphPainter clipped to the field's box, and the result is false once that painter
 * has failed.
 */
#include "text/text_field_drawing.h"

#include <algorithm>

#include "base/matrix.h"
#include "text/device_fonts.h"
#include "text/font_character.h"
#include "text/glyph_drawing.h"
#include "text/text_field.h"

namespace lumora {

namespace {

// One pixel in twips; the border, underline rule and caret are this thick.
constexpr int32_t kPixel = 20;
// The bullet stands this far left of a bulleted line's text.
constexpr int32_t kBulletOffset = 360;
constexpr uint8_t kUnderlineStyle = 8;

// Takes 0xRRGGBB to a fully opaque colour; bits above 24 are dropped.
RgbaColor opaque(uint32_t rgb) { return RgbaColor{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// A device glyph's outline, from design units (y up) to device sub-pixels
// through twips at the glyph's origin.
class DeviceGlyphOutline final : public OutlineReceiver {
 public:
  // x and y are the glyph origin on the baseline in twips; size is the em in twips.
  DeviceGlyphOutline(EdgeSink& sink, const Matrix& toDevice, int32_t x, int32_t y, int32_t size, int32_t unitsPerEm)
      : sink_(sink), toDevice_(toDevice), x_(x), y_(y), size_(size), upem_(unitsPerEm) {}
  void moveTo(int32_t x, int32_t y) override { at_ = map(x, y); }
  void lineTo(int32_t x, int32_t y) override {
    const Point p = map(x, y);
    addLine(sink_, at_, p);
    at_ = p;
  }
  void quadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) override {
    const Point p = map(x, y);
    addEdge(sink_, at_, map(cx, cy), p, false);
    at_ = p;
  }

 private:
  // Design units scale by size/upem through a 64-bit product, and y is negated because design
  // space points up. Example: size 240, upem 2048, point (1024, 1024) lands at (x + 120, y - 120).
  Point map(int32_t x, int32_t y) const {
    const Point twips{x_ + int32_t(int64_t(x) * size_ / upem_), y_ - int32_t(int64_t(y) * size_ / upem_)};
    return transformPoint(toDevice_, twips);
  }
  EdgeSink& sink_;
  const Matrix& toDevice_;
  int32_t x_, y_, size_, upem_;
  Point at_;
};

void drawChar(TextField& field, GlyphPainter& painter, const CharFormat& f, uint32_t c, int32_t x, int32_t baseline,
              RgbaColor color, const Matrix& device) {
  FormatFont font = field.fontOf(f);
  if (font.embedded) {
    FontView view(font.embedded);
    const int glyph = view.glyphForCode(c);
    // Small text sits on whole pixels, so its few pixels stay sharp.
    if (view.smallText() && field.version() >= 7) {
      // Rounds to the nearest multiple of 20, halves away from zero: 31 gives (31 + 10) / 20 * 20
      // = 40, and -31 gives -41 / 20 * 20 = -40 since division truncates.
      x = (x + (x >= 0 ? kPixel / 2 : -kPixel / 2)) / kPixel * kPixel;
      baseline = (baseline + (baseline >= 0 ? kPixel / 2 : -kPixel / 2)) / kPixel * kPixel;
    }
    // A negative glyph means the font has none for this code, so nothing is drawn.
    if (glyph >= 0) painter.drawGlyph(view, glyph, x, baseline, f.size, color, device);
    return;
  }
  if (!font.device) return;
  const uint32_t glyph = font.device->glyphFor(c);
  // Glyph 0 is taken as no glyph.
  if (!glyph) return;
  PaintStyle* fill = painter.fillFor(color);
  if (!fill) return;
  EdgeSink sink = painter.outlineSink(fill);
  DeviceGlyphOutline outline(sink, device, x, baseline, f.size, font.device->unitsPerEm());
  font.device->outline(glyph, outline);
}

// The bullet of a bulleted paragraph's first line, in the format of the
// line's first character, and a one-pixel rule under each underlined run.
void drawDecorations(TextField& field, GlyphPainter& painter, const TextLine& l, int32_t baseline, const Rect& area,
                     const Matrix& device) {
  // Indexes past formatOf take the format of new text.
  const auto formatAt = [&](int32_t index) -> const CharFormat& {
    return index < int32_t(field.formatOf.size()) ? field.formats[field.formatOf[size_t(index)]] : field.newFormat;
  };
  // Only the first line of a bulleted paragraph gets the bullet; version 6 and later draw U+2022,
  // older ones code 0x95.
  if (l.firstOfParagraph && field.paragraphAt(l.start).bullet) {
    const uint32_t bullet = field.version() >= 6 ? 0x2022 : 0x95;
    drawChar(field, painter, formatAt(l.start), bullet, l.xAt(0) - kBulletOffset - field.hscroll, baseline,
             formatAt(l.start).color, device);
  }
  const std::u16string& text = field.text();
  int32_t i = 0;
  while (i < l.count) {
    const CharFormat& f = formatAt(l.start + i);
    int32_t end = i;
    // A run ends where underlining stops, the colour changes or a line break comes, so each rule
    // has one colour and none runs under a break.
    while (end < l.count && (formatAt(l.start + end).style & kUnderlineStyle) &&
           formatAt(l.start + end).color == f.color && text[size_t(l.start + end)] != '\n' &&
           text[size_t(l.start + end)] != '\r')
      ++end;
    // The character is not underlined; step past it.
    if (end == i) {
      ++i;
      continue;
    }
    // The rule is clipped to the text area across and sits one pixel below the baseline.
    const int32_t left = std::max(area.xmin, l.xAt(i) - field.hscroll);
    const int32_t right = std::min(area.xmax, l.xAt(end) - field.hscroll);
    const int32_t top = baseline + kPixel;
    if (left < right && top < area.ymax) painter.fillRect(Rect{left, right, top, top + kPixel}, f.color, device);
    i = end;
  }
}

}  // namespace

bool buildEditText(TextField& field, bool caretShown, ShapeBuilder& builder, const ShapeBuildParams& fieldParams,
                   InstanceGeometry& out) {
  const Matrix& device = fieldParams.device;
  const Rect box = field.instance().bounds;
  // Everything the field draws stays inside its box.
  const Rect clip = transformBounds(device, box);
  ShapeBuildParams params = fieldParams;
  params.clipRect = &clip;
  GlyphPainter painter(builder, params, out);
  // Background first, so the border and text drawn later lie over it.
  if (field.flags & kEditBackground) painter.fillRect(box, opaque(field.backgroundColor), device);
  if (field.flags & kEditBorder) {
    const RgbaColor c = opaque(field.borderColor);
    // Four one-pixel strips along the inside of the box's edges.
    painter.fillRect(Rect{box.xmin, box.xmax, box.ymin, box.ymin + kPixel}, c, device);
    painter.fillRect(Rect{box.xmin, box.xmax, box.ymax - kPixel, box.ymax}, c, device);
    painter.fillRect(Rect{box.xmin, box.xmin + kPixel, box.ymin, box.ymax}, c, device);
    painter.fillRect(Rect{box.xmax - kPixel, box.xmax, box.ymin, box.ymax}, c, device);
  }
  const std::vector<TextLine>& lines = field.lines();
  // With no lines only the background and border are drawn.
  if (lines.empty()) return !painter.failed();
  const Rect area = field.textArea();
  const std::u16string& text = field.text();
  const bool password = field.flags & kEditPassword;
  const int32_t selBegin = field.selectionBegin(), selEnd = field.selectionEnd();
  // Scroll is clamped to a line index; base puts the first shown line's top at the area's top.
  const size_t first = size_t(std::clamp<int32_t>(field.scroll, 0, int32_t(lines.size()) - 1));
  const int32_t base = lines[first].top;
  for (size_t k = first; k < lines.size(); ++k) {
    const TextLine& l = lines[k];
    const int32_t top = area.ymin + l.top - base;
    // The first shown line is always drawn; drawing stops at the next line whose ascent plus
    // descent passes the area's bottom.
    if (k > first && top + l.ascent + l.descent > area.ymax) break;
    const int32_t baseline = top + l.ascent;
    // The selected run of this line, black behind white characters.
    const int32_t from = std::max(selBegin, l.start), to = std::min(selEnd, l.start + l.count);
    if (from < to) {
      // When the selection goes on past this line, its highlight covers the full line height,
      // leading included, so it meets the next line's highlight.
      const bool goesOn = selEnd > l.start + l.count;
      const int32_t bottom = top + (goesOn ? l.height : l.ascent + l.descent);
      Rect r{std::max(area.xmin, l.xAt(from - l.start) - field.hscroll),
             std::min(area.xmax, l.xAt(to - l.start) - field.hscroll), std::max(area.ymin, top),
             std::min(area.ymax, bottom)};
      painter.fillRect(r, RgbaColor{0, 0, 0, 255}, device);
    }
    for (int32_t i = 0; i < l.count; ++i) {
      const int32_t index = l.start + i;
      const char16_t ch = text[size_t(index)];
      // Spaces, tabs and breaks draw nothing, though they keep their widths in xs.
      if (ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ') continue;
      const CharFormat& f = index < int32_t(field.formatOf.size()) ? field.formats[field.formatOf[size_t(index)]]
                                                                  : field.newFormat;
      const bool selected = index >= selBegin && index < selEnd;
      const int32_t x = l.xAt(i) - field.hscroll;
      // Characters wholly outside the area across are skipped.
      if (x > area.xmax || l.xAt(i + 1) - field.hscroll < area.xmin) continue;
      drawChar(field, painter, f, password ? '*' : ch, x, baseline, selected ? RgbaColor{255, 255, 255, 255} : f.color,
               device);
    }
    drawDecorations(field, painter, l, baseline, area, device);
  }
  if (caretShown) {
    const int32_t caret = field.caret();
    const TextLine& l = lines[size_t(field.lineOf(caret))];
    const int32_t top = area.ymin + l.top - base;
    // Clamped so the one-pixel caret stays inside the area's right edge.
    const int32_t x = std::clamp(l.xAt(caret - l.start) - field.hscroll, area.xmin, area.xmax - kPixel);
    // The caret takes the colour of the character before it; at 0 or past the formatted
    // characters, that of new text.
    const CharFormat& f = caret > 0 && caret <= int32_t(field.formatOf.size())
                              ? field.formats[field.formatOf[size_t(caret - 1)]]
                              : field.newFormat;
    // No caret when its line's top is at or below the area's bottom.
    if (top < area.ymax) {
      painter.fillRect(Rect{x, x + kPixel, top, std::min(area.ymax, top + l.ascent + l.descent)}, f.color, device);
    }
  }
  return !painter.failed();
}

}  // namespace lumora
