// Lines of an edit text field: paragraphs broken at line breaks and, with
// word wrap, at the last break opportunity that fits the room of the line;
// each line measured in field twips with its metrics, indentation, tabs and
// alignment. Scrolling and the extent queries read the lines.
#include <algorithm>

#include "core/stage/instance.h"
#include "text/line_breaks.h"
#include "text/text_field.h"

namespace lumora {

namespace {

// The text area lies this many twips inside each edge of the bounds.
constexpr int32_t kAreaInset = 40;
constexpr int32_t kBulletIndent = 720;

bool isBreak(char16_t c) { return c == '\n' || c == '\r'; }

}  // namespace

Rect TextField::textArea() const {
  // Max never falls below min: bounds x 0..60 give an area 40..40 of zero width, not an inverted
  // one.
  const Rect& box = instance_.bounds;
  return Rect{box.xmin + kAreaInset, std::max(box.xmin + kAreaInset, box.xmax - kAreaInset), box.ymin + kAreaInset,
              std::max(box.ymin + kAreaInset, box.ymax - kAreaInset)};
}

// Auto size moves the box, and with it the text area the lines were placed
// in: a moved box lays the lines out once more.
void TextField::layout() {
  // Layout runs only after something set dirty; repeated calls are cheap.
  if (!dirty) return;
  dirty = false;
  layoutLines();
  const Rect before = instance_.bounds;
  fitAutoSize();
  if (!(instance_.bounds == before)) layoutLines();
}

void TextField::layoutLines() {
  // Always yields at least one line: with empty text the do-while still runs once with i = 0 and n
  // = 0.
  lines_.clear();
  const Rect area = textArea();
  const bool password = flags & kEditPassword;
  const bool wrap = flags & kEditWordWrap;
  const int32_t n = length();
  // In a password field, every character except a line break is measured and broken as '*'.
  auto shown = [&](int32_t i) -> uint32_t { return password && !isBreak(text_[size_t(i)]) ? '*' : text_[size_t(i)]; };
  int32_t i = 0;
  int32_t top = 0;
  bool firstOfParagraph = true;
  do {
    const ParagraphFormat& p = paragraphAt(i);
    TextLine line;
    line.start = i;
    // The first-line indent applies only on a paragraph's first line; a bullet adds 720 twips.
    const int32_t indentation = p.blockIndent + (firstOfParagraph ? p.indent : 0) + (p.bullet ? kBulletIndent : 0);
    // startX never passes xmax, and room is at least zero.
    line.startX = std::min(area.xmax, area.xmin + p.leftMargin + indentation);
    const int32_t room = std::max(0, area.xmax - p.rightMargin - line.startX);
    line.xs.push_back(0);
    int32_t x = 0;
    int32_t lastBreak = -1;  // characters that fit before the last opportunity
    int32_t end = i;
    bool endedByBreak = false;
    while (end < n) {
      const char16_t c = text_[size_t(end)];
      if (isBreak(c)) {
        line.xs.push_back(x);
        ++end;
        endedByBreak = true;
        break;
      }
      int32_t w;
      const CharFormat& f = formatAt(end);
      // Tab stops are in pixels and measured from the left margin. With stops, the tab jumps to
      // the first one right of the pen, or has zero width when none is further. Without stops it
      // snaps to a grid of four half line heights. Example: ascent 200 and descent 40 give a step
      // of 480, so a pen at 500 moves to 960, a width of 460.
      if (c == '\t' && !password) {
        const int32_t absolute = line.startX + x;
        int32_t next = absolute;
        if (!p.tabStops.empty()) {
          for (int32_t stop : p.tabStops) {
            const int32_t at = area.xmin + p.leftMargin + stop * 20;
            if (at > absolute) {
              next = at;
              break;
            }
          }
        } else {
          const int32_t step = std::max<int32_t>(1, 4 * ((ascentOf(f) + descentOf(f)) / 2));
          next = (absolute / step + 1) * step;
        }
        w = next - absolute;
      } else {
        w = charWidth(f, shown(end));
      }
      // Wrapping needs at least one character already on the line, so a single character wider
      // than the room still gets placed.
      if (wrap && end > i && x + w > room) {
        // Break at the last opportunity that fits, else before this character.
        int32_t cut = lastBreak > 0 ? lastBreak : end - i;
        end = i + cut;
        // xs is cut back to cut + 1 entries, the offsets of the characters kept.
        line.xs.resize(size_t(cut) + 1);
        // A space directly after the break point goes with the break.
        if (end < n && text_[size_t(end)] == ' ') {
          ++end;
          line.xs.push_back(line.xs.back());
        }
        break;
      }
      x += w;
      line.xs.push_back(x);
      ++end;
      // lastBreak counts the characters from the line start that come before the latest break
      // opportunity.
      if (end < n && canBreakBetween(shown(end - 1), shown(end))) lastBreak = end - i;
    }
    line.count = end - i;
    // Metrics: the largest of the characters' formats, or the new-text format.
    int32_t asc = 0, desc = 0;
    // An empty line takes its metrics from newFormat, and a line holding only a break takes them
    // from that break's format.
    if (line.count == 0 || (line.count == 1 && endedByBreak)) {
      const CharFormat& f = line.count ? formatAt(i) : newFormat;
      asc = ascentOf(f);
      desc = descentOf(f);
    }
    for (int32_t k = i; k < end; ++k) {
      // Consecutive characters with the same format index are measured once.
      if (k > i && formatOf.size() > size_t(k) && formatOf[size_t(k)] == formatOf[size_t(k - 1)]) continue;
      asc = std::max(asc, ascentOf(formatAt(k)));
      desc = std::max(desc, descentOf(formatAt(k)));
    }
    line.ascent = asc;
    line.descent = desc;
    line.leading = p.leading;
    line.height = asc + desc + p.leading;
    line.top = top;
    line.firstOfParagraph = firstOfParagraph;
    int32_t visible = line.count;
    if (endedByBreak) --visible;
    // Alignment ignores the trailing break. Example: room 1000 and width 400 give a right shift of
    // 599 or a centre shift of 300.
    const int32_t w = line.xs[size_t(std::max(0, visible))];
    if (p.align == kAlignRight && room - w - 1 > 0) line.shift = room - w - 1;
    if (p.align == kAlignCenter && (room - w) / 2 > 0) line.shift = (room - w) / 2;
    top += line.height;
    // The next line starts a paragraph only if this one ended at a break.
    firstOfParagraph = endedByBreak;
    lines_.push_back(std::move(line));
    i = end;
    if (i == n && endedByBreak) {
      // The empty line after a final line break.
      const ParagraphFormat& p = paragraphAt(n);
      TextLine last;
      last.start = n;
      last.xs.push_back(0);
      last.startX = std::min(area.xmax, area.xmin + p.leftMargin + p.blockIndent + p.indent);
      last.ascent = ascentOf(newFormat);
      last.descent = descentOf(newFormat);
      last.leading = p.leading;
      last.height = last.ascent + last.descent + p.leading;
      last.top = top;
      lines_.push_back(std::move(last));
      break;
    }
  } while (i < n);
  // Scroll is clamped to the new set of lines.
  scroll = std::clamp(scroll, 0, std::max(0, maxScroll() - 1));
}

// From version 7, a line's width runs from its own start. Earlier versions also count its offset
// from the area's left edge. Example: startX at xmin + 100 with a line end of 500 gives 500 in
// version 7 and 600 before.
int32_t TextField::textWidth() {
  layout();
  int32_t w = 0;
  const Rect area = textArea();
  for (const TextLine& l : lines_) {
    int32_t visible = l.count;
    if (visible > 0 && isBreak(text_[size_t(l.start + visible - 1)])) --visible;
    const int32_t end = l.startX + l.shift + l.xs[size_t(visible)];
    w = std::max(w, version_ >= 7 ? end - (l.startX + l.shift) : end - area.xmin);
  }
  return w;
}

int32_t TextField::textHeight() {
  layout();
  size_t count = lines_.size();
  // Non-editable fields drop the empty line after a final break.
  if (!editable() && count > 1 && lines_.back().count == 0) --count;
  // With a single format, every line is taken to be as tall as the first.
  if (formats.size() == 1 && !lines_.empty()) return int32_t(count) * lines_[0].height;
  int32_t h = 0;
  for (size_t i = 0; i < count; ++i) h += lines_[i].height;
  return h;
}

int32_t TextField::maxScroll() {
  if (lines_.empty()) return 1;
  const Rect area = textArea();
  const int32_t room = area.ymax - area.ymin;
  int32_t last = int32_t(lines_.size()) - 1;
  if (last > 0 && lines_[size_t(last)].count == 0) --last;
  int32_t used = 0, first = last;
  for (int32_t k = last; k >= 0; --k) {
    used += lines_[size_t(k)].height;
    if (used > room) break;
    first = k;
  }
  return first + 1;
}

// At least 1, even when the first line is taller than the room.
int32_t TextField::visibleLines(int32_t from) {
  layout();
  const Rect area = textArea();
  const int32_t room = area.ymax - area.ymin;
  int32_t used = 0, count = 0;
  for (size_t k = size_t(std::max(0, from)); k < lines_.size(); ++k) {
    used += lines_[k].height;
    if (used > room) break;
    ++count;
  }
  return std::max(1, count);
}

int32_t TextField::bottomScroll() {
  layout();
  // Example: scroll 2 with 3 visible lines gives 5.
  return scroll + visibleLines(scroll);
}

int32_t TextField::hStep() const {
  const Rect area = textArea();
  // A quarter of the area width, but at least 16 twips.
  return std::max<int32_t>(16, (area.xmax - area.xmin) / 4);
}

int32_t TextField::maxHScroll() {
  if (flags & kEditWordWrap) return 0;
  const Rect area = textArea();
  const int32_t visible = area.xmax - area.xmin;
  // Editable fields get one extra step of slack, so a caret after the last character can be
  // scrolled into view.
  const int32_t slack = editable() ? hStep() : 0;
  return std::max(0, textWidth() + slack - visible);
}

void TextField::setScroll(int32_t line) {
  layout();
  scroll = std::clamp(line, 0, std::max(0, maxScroll() - 1));
}

void TextField::setHScroll(int32_t twips) { hscroll = std::clamp(twips, 0, maxHScroll()); }

int32_t TextField::lineOf(int32_t index) {
  layout();
  for (size_t k = 0; k < lines_.size(); ++k) {
    const TextLine& l = lines_[k];
    if (index < l.start + l.count || k + 1 == lines_.size()) {
      // A caret after a line break belongs to the next line.
      if (index == l.start + l.count && k + 1 < lines_.size()) continue;
      return int32_t(k);
    }
  }
  return 0;
}

int32_t TextField::positionAt(Point pt) {
  layout();
  if (lines_.empty()) return 0;
  const Rect area = textArea();
  // Clamping into the area keeps a drag outside the field mapped to the nearest edge.
  pt.x = std::clamp(pt.x, area.xmin, area.xmax);
  pt.y = std::clamp(pt.y, area.ymin, area.ymax);
  size_t k = size_t(std::min<int32_t>(scroll, int32_t(lines_.size()) - 1));
  const int32_t base = lines_[k].top;
  while (k + 1 < lines_.size() && pt.y >= area.ymin + lines_[k].top - base + lines_[k].height &&
         area.ymin + lines_[k + 1].top - base + lines_[k + 1].height <= area.ymax + lines_[k + 1].height) {
    ++k;
  }
  const TextLine& l = lines_[k];
  int32_t visible = l.count;
  if (visible > 0 && isBreak(text_[size_t(l.start + visible - 1)])) --visible;
  const int32_t x = pt.x + hscroll;
  // The nearer character boundary wins. Example: with offsets 0, 100, 220 and x 150, boundary 2 is
  // first reached; the midpoint is 160, so the result is start + 1.
  for (int32_t i = 0; i <= visible; ++i) {
    if (l.xAt(i) >= x) {
      if (i > 0 && x < (l.xAt(i) + l.xAt(i - 1)) / 2) return l.start + i - 1;
      return l.start + i;
    }
  }
  return l.start + visible;
}

int32_t TextField::characterAt(Point pt) {
  layout();
  const Rect area = textArea();
  // Returns -1 outside the area, past a line's end, over a break, or below the last line.
  if (lines_.empty() || pt.x < area.xmin || pt.x >= area.xmax || pt.y < area.ymin || pt.y >= area.ymax) return -1;
  const size_t first = size_t(std::min<int32_t>(scroll, int32_t(lines_.size()) - 1));
  const int32_t y = pt.y - area.ymin + lines_[first].top;
  for (size_t k = first; k < lines_.size(); ++k) {
    const TextLine& l = lines_[k];
    if (y < l.top || y >= l.top + l.height) continue;
    const int32_t x = pt.x + hscroll;
    for (int32_t i = 0; i < l.count; ++i) {
      if (x >= l.xAt(i) && x < l.xAt(i + 1) && !isBreak(text_[size_t(l.start + i)])) return l.start + i;
    }
    return -1;
  }
  return -1;
}

void TextField::scrollCaretIntoView() {
  layout();
  if (lines_.empty()) return;
  const int32_t line = lineOf(caret_);
  const int32_t visible = visibleLines(scroll);
  if (line < scroll) scroll = line;
  // A caret below the view scrolls until its line is the last visible one.
  if (line >= scroll + visible) scroll = line + 1 - visibleLines(std::max(0, line + 1 - visible));
  scroll = std::clamp(scroll, 0, std::max(0, int32_t(lines_.size()) - 1));
  // Horizontal: only without word wrap, in whole steps.
  const bool internalOnly = !(flags & kEditBackground) && ((flags & kEditWordWrap) || !selectable());
  if (internalOnly) {
    hscroll = 0;
    return;
  }
  if (flags & kEditWordWrap) return;
  const Rect area = textArea();
  const TextLine& l = lines_[size_t(line)];
  const int32_t x = l.xAt(caret_ - l.start) - hscroll;
  const int32_t step = hStep();
  // Scrolling happens in whole steps, and right-aligned paragraphs never scroll right. Example:
  // with step 500, a caret 120 twips past xmax - 4 adds 500.
  if (x > area.xmax - 4 && paragraphAt(caret_).align != kAlignRight) {
    hscroll += (x - (area.xmax - 4) + step - 1) / step * step;
  } else if (x < area.xmin) {
    hscroll -= (area.xmin - x + step - 1) / step * step;
  }
  hscroll = std::clamp(hscroll, 0, maxHScroll());
}

// Auto size: the box follows the text, keeping the edge the mode names;
// with word wrap only the height changes.
void TextField::fitAutoSize() {
  if (autoSize == AutoSize::None) return;
  Rect& box = instance_.bounds;
  int32_t w = 0;
  const Rect area = textArea();
  // Width comes from the widest line, including its offset from the area's left edge.
  for (const TextLine& l : lines_) w = std::max(w, l.startX - area.xmin + l.width());
  int32_t h = 0;
  for (const TextLine& l : lines_) h += l.height;
  // Editable fields get a quarter line height of extra width for the caret: ascent 200 and descent
  // 40 add 60.
  if (editable()) w += ((ascentOf(newFormat) + descentOf(newFormat)) / 2) / 2;
  const int32_t width = w + 2 * kAreaInset;
  const int32_t height = h + 2 * kAreaInset;
  if (!(flags & kEditWordWrap)) {
    switch (autoSize) {
      case AutoSize::Left: box.xmax = box.xmin + width; break;
      case AutoSize::Right: box.xmin = box.xmax - width; break;
      case AutoSize::Center: {
        const int32_t centre = (box.xmin + box.xmax) / 2;
        // Halving an odd width loses one twip.
        box.xmin = centre - width / 2;
        box.xmax = centre + width / 2;
        break;
      }
      default: break;
    }
  }
  // The height always follows the text and keeps the top edge.
  box.ymax = box.ymin + height;
}

}  // namespace lumora
