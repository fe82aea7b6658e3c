/*
 * Finds what lies under a stage point by walking the display tree from the stage root. hitTest
 * runs ActiveWalk, which descends through clips and returns a button that its hit records cover,
 * or a button-like clip that its hit area or its own content covers. topClipAt returns the deepest
 * clip whose content covers the point, leaving out one subtree. Both walks go through
 * forTestableChildren, which skips hidden children and drops the siblings of a mask that misses
 * the point; since each later hit overwrites an earlier one, the topmost in depth order wins.
 */
#include "core/stage/hit_testing.h"

#include "core/movie/button_character.h"
#include "core/input/button_tracking.h"
#include "core/movie/character.h"
#include "core/movie/control_tags.h"
#include "core/stage/instance.h"
#include "core/stage/instance_object.h"
#include "base/matrix.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "base/rect.h"
#include "format/tag_codes.h"
#include "format/tag_header.h"
#include "core/stage/timeline.h"

namespace lumora {

namespace {

// Sprites inside sprites in a hit record are followed this deep at most.
constexpr int kMaxHitSpriteNesting = 16;

bool characterContains(Player& player, const Character& c, const Matrix& m, uint16_t ratio, Point p);
bool recordCharacterContains(Player& player, const Character& c, const Matrix& m, uint16_t ratio, Point p,
                             int nesting);

// A sprite named by a button's hit record is never placed: what its first
// frame places is read from its tag list and tested in its place.
bool spriteFrameContains(Player& player, const Character& sprite, const Matrix& m, Point p, int nesting) {
  // The nesting limit stops a sprite whose first frame places itself, directly or through other
  // sprites, from recursing without end. A sprite whose movie has no buffer counts as a miss.
  if (nesting >= kMaxHitSpriteNesting || !sprite.movie || !sprite.movie->buffer) return false;
  Timeline list;
  // This Timeline only reads the sprite's tag list; nothing is placed on the stage.
  list.openList(sprite.movie, sprite.data, sprite.spriteListLength, sprite.spriteFrameCount);
  StreamCursor& c = list.cursor;
  for (;;) {
    TagHeaderInfo info;
    const int code = readTagHeader(c, sprite.movie->bytesPresent, &info);
    // Only the first frame is read, so the first show-frame, the end tag or an unreadable header
    // ends the search as a miss.
    if (code < 0 || code == T_END || code == T_SHOW_FRAME) return false;
    if (code == T_PLACE || code == T_PLACE2) {
      PlaceRecord record;
      // Only new placements of a known character count; moves and masking layers are ignored. The
      // record's matrix goes before `m`, so the child maps through the sprite's matrix to the
      // stage.
      const bool placed = readPlaceRecord(list, TagCode(code), record) > 0 && record.character &&
                          !(record.flags & kPlaceMove) && !record.clipDepth;
      if (placed && recordCharacterContains(player, *record.character, concatenate(record.matrix, m), record.ratio,
                                            p, nesting + 1)) {
        return true;
      }
    }
    // Jumps to the tag's end whatever the record reader consumed, then aligns the cursor before
    // the next header is read.
    c.position = c.tagEnd;
    c.align();
  }
}

// Clips are the kinds that hold children: sprites, loaded movies and level roots. The stage root
// has no character and is never a clip.
bool isClip(const Instance& i) {
  if (!i.character) return false;
  CharacterKind kind = i.character->kind;
  return kind == CharacterKind::Sprite || kind == CharacterKind::LoadedMovie ||
         kind == CharacterKind::LevelRoot;
}

// The character's own fills: shapes exactly, text by its bounds.
bool characterContains(Player& player, const Character& c, const Matrix& m, uint16_t ratio, Point p) {
  switch (c.kind) {
    case CharacterKind::Shape:
    case CharacterKind::Morph:
      // Shapes and morphs are tested exactly by the render port at the instance's ratio.
      return player.renderPort().shapeContains(c, m, ratio, p);
    case CharacterKind::StaticText:
    case CharacterKind::EditText:
      // Text is tested by its transformed definition bounds, so the gaps between glyphs also hit.
      return rectContains(transformBounds(m, c.bounds), p);
    default:
      return false;
  }
}

// A character as a hit record names it: a sprite by what its first frame
// places.
bool recordCharacterContains(Player& player, const Character& c, const Matrix& m, uint16_t ratio, Point p,
                             int nesting) {
  // A sprite takes no ratio; its placed children bring their own.
  if (c.kind == CharacterKind::Sprite) return spriteFrameContains(player, c, m, p, nesting);
  return characterContains(player, c, m, ratio, p);
}

bool buttonHitRecordsContain(Player& player, const Instance& button, const Matrix& toStage,
                             Point p) {
  const Character& c = *button.character;
  // Only records flagged for the hit state count, and each record's matrix is applied before the
  // button's stage matrix. Ids missing from the movie's dictionary are skipped.
  for (const ButtonRecord& r : readButtonRecords(c)) {
    if (!(r.flags & kButtonRecordHitTest)) continue;
    const Character* shown = c.movie->dictionary.find(r.characterId);
    if (shown && recordCharacterContains(player, *shown, concatenate(r.matrix, toStage), 0, p, 0)) return true;
  }
  return false;
}

// Calls visit(child, childToStage) for every child that may be hit: hidden
// children are left out, and a mask that misses the point takes the siblings
// it masks with it.
template <typename Visit>
void forTestableChildren(Player& player, const Instance& parent, const Matrix& parentToStage,
                         Point p, Visit&& visit) {
  // Starts below every depth so that nothing is masked. Example: a mask at depth 3 with clipDepth
  // 7 that misses the point skips the siblings at depths 4 to 7, and the one at depth 8 is tested
  // again. The mask itself is never visited.
  int32_t maskedUpTo = INT32_MIN;
  for (const Instance* child = parent.firstChild; child; child = child->next) {
    if (!child->visible || child->depth <= maskedUpTo) continue;
    const Matrix m = concatenate(child->matrix, parentToStage);
    if (child->clipDepth) {
      if (!contentContains(player, *child, m, p)) maskedUpTo = child->clipDepth;
      continue;
    }
    visit(const_cast<Instance&>(*child), m);
  }
}

struct ActiveWalk {
  Player& player;
  Point p;

  // The topmost active instance below `parent`, or null.
  Instance* below(const Instance& parent, const Matrix& parentToStage) {
    // Children come in ascending depth, so each hit replaces the one before it and the last,
    // topmost, is returned.
    Instance* hit = nullptr;
    forTestableChildren(player, parent, parentToStage, p, [&](Instance& child, const Matrix& m) {
      if (Instance* found = test(child, m)) hit = found;
    });
    return hit;
  }

  Instance* test(Instance& i, const Matrix& m) {
    if (!i.character) return nullptr;
    if (i.character->kind == CharacterKind::Button) {
      return buttonHitRecordsContain(player, i, m, p) ? &i : nullptr;
    }
    // Shapes and text are never active themselves.
    if (!isClip(i)) return nullptr;
    // A plain clip is not active itself; only something inside it can be.
    if (!isButtonLike(i)) return below(i, m);
    // A button-like clip nested inside wins over the clip around it.
    if (Instance* nested = below(i, m)) return nested;
    // The display list's hit area comes first, then the script object's hitArea property. The area
    // is tested with its own stage matrix, because it may sit anywhere in the tree, and a hit
    // returns the clip, not the area.
    Instance* area = player.displayList().hitArea(i);
    if (!area && i.object) area = i.object->hitArea();
    if (area) {
      return contentContains(player, *area, matrixToStage(*area), p) ? &i : nullptr;
    }
    // Without a hit area, the clip's whole visible content counts.
    return contentContains(player, i, m, p) ? &i : nullptr;
  }
};

}  // namespace

Matrix matrixToStage(const Instance& instance) {
  Matrix m = instance.matrix;
  // Parents are applied after the child, innermost first, up to and including the stage root.
  for (const Instance* p = instance.parent; p; p = p->parent) m = concatenate(m, p->matrix);
  return m;
}

bool contentContains(Player& player, const Instance& instance, const Matrix& toStage, Point p) {
  // A hidden instance hits nothing, its subtree included.
  if (!instance.visible) return false;
  // Edit text uses the instance's bounds, which scripts and auto size change, rather than its
  // definition's bounds.
  if (instance.character && instance.character->kind == CharacterKind::EditText) {
    if (rectContains(transformBounds(toStage, instance.bounds), p)) return true;
  } else if (instance.character && characterContains(player, *instance.character, toStage, instance.ratio, p)) {
    return true;
  }
  if (instance.drawing && player.renderPort().drawingContains(*instance.drawing, toStage, p)) return true;
  bool hit = false;
  forTestableChildren(player, instance, toStage, p, [&](Instance& child, const Matrix& m) {
    // After the first hit, the short-circuit skips testing the remaining children.
    hit = hit || contentContains(player, child, m, p);
  });
  return hit;
}

Instance* hitTest(Player& player, Point stage) {
  ActiveWalk walk{player, stage};
  // The stage root's own matrix is the parent matrix; the root itself is never returned.
  return walk.below(player.displayList().stageRoot(), player.displayList().stageRoot().matrix);
}

namespace {

Instance* topClipBelow(Player& player, const Instance& parent, const Matrix& parentToStage,
                       Point p, const Instance* skip) {
  Instance* hit = nullptr;
  forTestableChildren(player, parent, parentToStage, p, [&](Instance& child, const Matrix& m) {
    // `skip` drops the dragged clip together with its whole subtree.
    if (&child == skip || !isClip(child)) return;
    // A covering clip nested deeper wins over the clip around it.
    if (Instance* nested = topClipBelow(player, child, m, p, skip)) {
      hit = nested;
    } else if (child.character->kind != CharacterKind::LevelRoot && contentContains(player, child, m, p)) {
      hit = &child;
    }
  });
  return hit;
}

}  // namespace

Instance* topClipAt(Player& player, Point stage, const Instance* skip) {
  const Instance& root = player.displayList().stageRoot();
  return topClipBelow(player, root, root.matrix, stage, skip);
}

}  // namespace lumora
