/*
 * Writes the display list as text. dumpDisplayList writes a frame line and one line per level
 * root, then passes each level's children to dumpInstance, which writes one line per instance and
 * recurses into the children two columns deeper. Names are escaped and kind names have spaces
 * joined with underscores, so each field is one token without spaces. The 16.16 matrix terms go
 * through formatFixed. Output follows list order, which is ascending depth.
 */
#include "core/stage/display_dump.h"

#include <cinttypes>
#include <cstdio>

#include "core/movie/character.h"
#include "core/stage/display_list.h"
#include "core/stage/timeline.h"

namespace lumora {

namespace {

// Names come from the movie: anything outside printable ASCII, spaces and
// backslashes included, is escaped so a line always splits on spaces.
std::string formatName(const std::string& name) {
  // An empty name still writes a token, so every line has the same number of fields.
  if (name.empty()) return "-";
  std::string out;
  for (unsigned char ch : name) {
    if (ch > 0x20 && ch < 0x7F && ch != '\\') {
      out += char(ch);
    } else {
      char escaped[8];
      // Each escaped byte becomes four characters; a space, for example, becomes \x20.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
      out += escaped;
    }
  }
  return out;
}

// Kind names may hold spaces ("static text"); the dump keeps one token.
std::string kindToken(const Character* character) {
  // A null character means the stage or a level root.
  std::string name = character ? characterKindName(character->kind) : "stage";
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name;
}

void dumpInstance(std::string& out, const Instance& instance, int indent) {
  const Character* character = instance.character;
  const Matrix& m = instance.matrix;
  const ColorTransform& cx = instance.colorTransform;
  char line[512];
  std::snprintf(line, sizeof line,
                "%*sdepth=%d id=%u kind=%s name=%s matrix=[%s %s %s %s %d %d] "
                "cxform=[%d %d %d %d %d %d %d %d] ratio=%u clip=%u",
                indent, "", instance.depth, character ? unsigned(character->id) : 0u,
                kindToken(character).c_str(),
                formatName(instance.name).c_str(), formatFixed(m.a).c_str(),
                formatFixed(m.b).c_str(), formatFixed(m.c).c_str(), formatFixed(m.d).c_str(),
                m.tx, m.ty, cx.redMul, cx.redAdd, cx.greenMul, cx.greenAdd, cx.blueMul,
                cx.blueAdd, cx.alphaMul, cx.alphaAdd, unsigned(instance.ratio),
                unsigned(instance.clipDepth));
  out += line;
  // frame= is added only for sprites that have a timeline, and state= only for buttons. Both come
  // after the fixed fields, so readers that parse only the fixed fields still work.
  if (character && character->kind == CharacterKind::Sprite && instance.timeline) {
    std::snprintf(line, sizeof line, " frame=%d", instance.timeline->currentFrame);
    out += line;
  }
  if (character && character->kind == CharacterKind::Button) {
    std::snprintf(line, sizeof line, " state=%u", unsigned(instance.buttonState));
    out += line;
  }
  out += '\n';
  // Children are written after their parent's line, each one indented two columns further than the
  // parent.
  for (const Instance* child = instance.firstChild; child; child = child->next) {
    dumpInstance(out, *child, indent + 2);
  }
}

}  // namespace

std::string formatFixed(int32_t value) {
  // The value is widened to 64 bits so that negating the most negative int32 cannot overflow.
  int64_t v = value;
  bool negative = v < 0;
  uint64_t magnitude = uint64_t(negative ? -v : v);
  // For example, 0x18000 gives whole = 1 and fraction = (0x8000 * 100000 + 0x8000) >> 16 = 50000.
  // That prints as "1.50000" and is trimmed to "1.5".
  uint64_t whole = magnitude >> 16;
  // Five digits, rounded half up, carried into the whole part if needed.
  uint64_t fraction = ((magnitude & 0xFFFF) * 100000 + 0x8000) >> 16;
  if (fraction >= 100000) {
    whole++;
    fraction -= 100000;
  }
  char text[32];
  // A zero fraction prints no decimal point; for example, 0x20000 gives "2".
  if (fraction == 0) {
    std::snprintf(text, sizeof text, "%s%" PRIu64, negative ? "-" : "", whole);
    return text;
  }
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%05" PRIu64, negative ? "-" : "", whole,
                fraction);
  // A nonzero fraction always contains a nonzero digit, so trimming trailing zeros stops before
  // the decimal point.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  return s;
}

std::string dumpDisplayList(const DisplayList& displayList, int frameShown, std::string_view levelZeroFields) {
  std::string out = "frame " + std::to_string(frameShown) + "\n";
  for (const Instance* level = displayList.stageRoot().firstChild; level; level = level->next) {
    char line[96];
    // A level without a timeline shows frame=-1. Every level line repeats the same stage
    // background.
    std::snprintf(line, sizeof line, "level %d frame=%d background=%06X", level->depth,
                  level->timeline ? level->timeline->currentFrame : -1,
                  unsigned(displayList.background()));
    out += line;
    // Extra fields are added only to level 0's line, after its fixed fields.
    if (level->depth == 0 && !levelZeroFields.empty()) {
      out += ' ';
      out += levelZeroFields;
    }
    out += '\n';
    for (const Instance* child = level->firstChild; child; child = child->next) {
      dumpInstance(out, *child, 2);
    }
  }
  return out;
}

}  // namespace lumora
