/*
 * Converts between script TextFormat records and a field's character and paragraph formats.
 * Applying writes only the defined properties, multiplying points and pixels by 20 to get twips.
 * Reading divides by 20 and feeds the values through TextFormatMerge, whose meet() keeps a value
 * while every input agrees and undefines it on the first disagreement. textFormatOf runs that
 * merge over one character and one paragraph, so every property it meets ends up defined.
 */
#include "text/text_format.h"

#include <algorithm>

namespace lumora {

namespace {

// Packs the color as 0xRRGGBB; alpha is dropped.
uint32_t rgbOf(RgbaColor c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

void setStyle(CharFormat& f, uint8_t bit, bool on) {
  // Sets or clears one style bit and leaves the others unchanged.
  f.style = on ? uint8_t(f.style | bit) : uint8_t(f.style & ~bit);
}

// Widening to 64 bits before multiplying by 20 makes huge script values clamp instead of overflow.
// Example: 200000000 gives 4000000000, which clamps to INT32_MAX.
int32_t toTwips(int32_t points) { return int32_t(std::clamp<int64_t>(int64_t(points) * 20, INT32_MIN, INT32_MAX)); }

}  // namespace

void applyTextFormat(const TextFormatRecord& r, CharFormat& f) {
  if (r.has(kFormatFont)) f.font = r.font;
  // Size is clamped to kMinTextSize..kMaxTextSize twips. Examples: 12 points gives 240; 0 gives
  // 20; 200 gives 4000, which clamps to 2540.
  if (r.has(kFormatSize)) f.size = int32_t(std::clamp<int64_t>(int64_t(r.size) * 20, kMinTextSize, kMaxTextSize));
  if (r.has(kFormatBold)) setStyle(f, 1, r.bold);
  if (r.has(kFormatItalic)) setStyle(f, 2, r.italic);
  if (r.has(kFormatUnderline)) setStyle(f, 8, r.underline);
  // Unpacks 0xRRGGBB and makes the color opaque.
  if (r.has(kFormatColor)) f.color = RgbaColor{uint8_t(r.color >> 16), uint8_t(r.color >> 8), uint8_t(r.color), 255};
  if (r.has(kFormatUrl)) f.url = r.url;
  if (r.has(kFormatTarget)) f.target = r.target;
}

void applyTextFormat(const TextFormatRecord& r, ParagraphFormat& p) {
  if (r.has(kFormatAlign)) p.align = r.align;
  if (r.has(kFormatLeftMargin)) p.leftMargin = toTwips(r.leftMargin);
  if (r.has(kFormatRightMargin)) p.rightMargin = toTwips(r.rightMargin);
  if (r.has(kFormatIndent)) p.indent = toTwips(r.indent);
  if (r.has(kFormatLeading)) p.leading = toTwips(r.leading);
  if (r.has(kFormatBlockIndent)) p.blockIndent = toTwips(r.blockIndent);
  if (r.has(kFormatTabStops)) p.tabStops = r.tabStops;
  if (r.has(kFormatBullet)) p.bullet = r.bullet;
}

TextFormatRecord textFormatOf(const CharFormat& c, const ParagraphFormat& p) {
  TextFormatMerge merge;
  merge.addCharacter(c);
  merge.addParagraph(p);
  return merge.result();
}

template <typename T>
void TextFormatMerge::meet(uint32_t bit, T TextFormatRecord::*member, const T& value) {
  if (conflict_ & bit) return;
  if (!record_.has(bit)) {
    record_.defined |= bit;
    record_.*member = value;
  } else if (!(record_.*member == value)) {
    record_.defined &= ~bit;
    conflict_ |= bit;
  }
}

void TextFormatMerge::addCharacter(const CharFormat& f) {
  meet(kFormatFont, &TextFormatRecord::font, f.font);
  // Integer division truncates, so 250 twips reads back as 12 points.
  meet(kFormatSize, &TextFormatRecord::size, f.size / 20);
  meet(kFormatColor, &TextFormatRecord::color, rgbOf(f.color));
  meet(kFormatBold, &TextFormatRecord::bold, (f.style & 1) != 0);
  meet(kFormatItalic, &TextFormatRecord::italic, (f.style & 2) != 0);
  meet(kFormatUnderline, &TextFormatRecord::underline, (f.style & 8) != 0);
  meet(kFormatUrl, &TextFormatRecord::url, f.url);
  meet(kFormatTarget, &TextFormatRecord::target, f.target);
}

void TextFormatMerge::addParagraph(const ParagraphFormat& p) {
  meet(kFormatAlign, &TextFormatRecord::align, p.align);
  // Twips are divided by 20 to give pixels, again truncating.
  meet(kFormatLeftMargin, &TextFormatRecord::leftMargin, p.leftMargin / 20);
  meet(kFormatRightMargin, &TextFormatRecord::rightMargin, p.rightMargin / 20);
  meet(kFormatIndent, &TextFormatRecord::indent, p.indent / 20);
  meet(kFormatLeading, &TextFormatRecord::leading, p.leading / 20);
  meet(kFormatBlockIndent, &TextFormatRecord::blockIndent, p.blockIndent / 20);
  meet(kFormatTabStops, &TextFormatRecord::tabStops, p.tabStops);
  meet(kFormatBullet, &TextFormatRecord::bullet, p.bullet);
}

}  // namespace lumora
