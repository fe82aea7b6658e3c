// The display list's own rules, with hand-made characters and a recording
// lifecycle in place of the player.
#include "core/stage/display_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movie/character.h"
#include "core/movie/movie.h"

namespace lumora {
namespace {

// Records every lifecycle hook as a tagged line in events, so tests can compare the exact order of
// setUp, activate, unload and release calls; unloadHandlers sets what unload reports back to the
// list, and quits counts requestQuit calls.
struct RecordingLifecycle : InstanceLifecycle {
  std::vector<std::string> events;
  bool unloadHandlers = false;
  int quits = 0;

  // Formats an instance as "characterId@depth", with 0 when it has no character; both the event
  // log and children() use this, so every expected string reads the same way.
  static std::string tagOf(const Instance& i) {
    return std::to_string(i.character ? i.character->id : 0) + "@" + std::to_string(i.depth);
  }
  void requestQuit() override { quits++; }
  void setUp(Instance& i, const PlaceRecord&, bool rebuilding) override {
    events.push_back("setUp " + tagOf(i) + (rebuilding ? " rebuilding" : ""));
  }
  void activate(Instance& i) override { events.push_back("activate " + tagOf(i)); }
  // The list acts on this answer: SpriteWithUnloadHandlerWaitsAtNegativeDepth shows that true
  // keeps a removed sprite waiting instead of freeing it.
  bool unload(Instance& i) override {
    events.push_back("unload " + tagOf(i));
    return unloadHandlers;
  }
  void release(Instance& i) override { events.push_back("release " + tagOf(i)); }
};

class DisplayListTest : public ::testing::Test {
 protected:
  // Every test starts with a level root placed under the stage root; its setUp events are cleared
  // so each test's log starts empty, and level is the parent that place, move and children use.
  void SetUp() override {
    // Two movies that differ only in version, because the placement and naming rules tested below
    // depend on the placing movie's version.
    v5.version = 5;
    v6.version = 6;
    list.setLifecycle(&life);
    PlaceRecord root;
    root.character = make(v6, 0xFFFE, CharacterKind::LevelRoot);
    level = list.place(list.stageRoot(), root);
    ASSERT_NE(level, nullptr);
    life.events.clear();
  }

  // Characters are created through the movie's dictionary so each one points back to its movie;
  // place() reads that pointer to copy the version into the record.
  Character* make(Movie& movie, uint16_t id, CharacterKind kind) {
    Character* c = movie.dictionary.create(&movie, id);
    c->kind = kind;
    return c;
  }

  // Builds a record with the character and matrix flags set, for the given depth, translation tx
  // and ratio; returns what list.place returns, which is null when the placement is refused.
  Instance* place(Character* c, int32_t depth, int32_t tx = 0, uint16_t ratio = 0) {
    PlaceRecord r;
    r.flags = kPlaceHasCharacter | kPlaceHasMatrix;
    r.character = c;
    r.depth = depth;
    r.matrix.tx = tx;
    r.ratio = ratio;
    // The record carries the version of the character's movie, which decides how a second
    // placement at an occupied depth is handled.
    r.version = c->movie->version;
    return list.place(*level, r);
  }

  Instance* move(Character* c, int32_t depth, int32_t tx) {
    PlaceRecord r;
    // A null character leaves the character flag off, so only the matrix is carried; returns the
    // instance the list moved, or null.
    r.flags = kPlaceMove | kPlaceHasMatrix | (c ? kPlaceHasCharacter : 0);
    r.character = c;
    r.depth = depth;
    r.matrix.tx = tx;
    return list.move(*level, r);
  }

  // "id@depth" of the level's children in list order.
  std::string children(const Instance* parent = nullptr) const {
    std::string out;
    // Follows the sibling chain from firstChild, so the string shows the list's real order,
    // including depth sorting and the order of equal depths.
    for (const Instance* i = (parent ? parent : level)->firstChild; i; i = i->next) {
      if (!out.empty()) out += " ";
      out += RecordingLifecycle::tagOf(*i);
    }
    return out;
  }

  Movie v5, v6;
  RecordingLifecycle life;
  DisplayList list;
  Instance* level = nullptr;
};

TEST_F(DisplayListTest, ChildrenStayInAscendingDepth) {
  Character* shape = make(v6, 1, CharacterKind::Shape);
  // Inserted at depths 5, 1 and 3, out of order.
  place(shape, 5);
  place(shape, 1);
  place(shape, 3);
  EXPECT_EQ(children(), "1@1 1@3 1@5");
}

// Version 5 accepts a second place at depth 4 and links the newer instance before the older one;
// version 6 refuses the second place at depth 7 with null and leaves the list unchanged.
TEST_F(DisplayListTest, SecondPlaceAtADepthDependsOnTheVersion) {
  Character* old1 = make(v5, 1, CharacterKind::Shape);
  Character* old2 = make(v5, 2, CharacterKind::Shape);
  ASSERT_NE(place(old1, 4), nullptr);
  ASSERT_NE(place(old2, 4), nullptr);
  EXPECT_EQ(children(), "2@4 1@4");  // the newer one first, drawn beneath

  Character* new1 = make(v6, 1, CharacterKind::Shape);
  Character* new2 = make(v6, 2, CharacterKind::Shape);
  ASSERT_NE(place(new1, 7), nullptr);
  EXPECT_EQ(place(new2, 7), nullptr);
  EXPECT_EQ(children(), "2@4 1@4 1@7");
}

// The record has neither a character flag nor a character, so the list refuses it and calls
// requestQuit exactly once.
TEST_F(DisplayListTest, PlaceWithoutCharacterRequestsQuit) {
  PlaceRecord r;
  r.depth = 1;
  EXPECT_EQ(list.place(*level, r), nullptr);
  EXPECT_EQ(life.quits, 1);
  EXPECT_EQ(children(), "");
}

// One counter names sprites, buttons and version 6 edit text: instance1, none for the shape,
// instance2, instance3, and none for version 5 text. A name given in the record is kept and does
// not advance the counter, so the next sprite gets instance4.
TEST_F(DisplayListTest, AutomaticNamesCountSpritesAndButtonsOnly) {
  Character* sprite = make(v6, 1, CharacterKind::Sprite);
  Character* shape = make(v6, 2, CharacterKind::Shape);
  Character* button = make(v6, 3, CharacterKind::Button);
  Character* text6 = make(v6, 4, CharacterKind::EditText);
  Character* text5 = make(v5, 4, CharacterKind::EditText);
  EXPECT_EQ(place(sprite, 1)->name, "instance1");
  EXPECT_EQ(place(shape, 2)->name, "");
  EXPECT_EQ(place(button, 3)->name, "instance2");
  EXPECT_EQ(place(text6, 4)->name, "instance3");
  EXPECT_EQ(place(text5, 5)->name, "");
  PlaceRecord named;
  named.flags = kPlaceHasCharacter | kPlaceHasName;
  named.character = sprite;
  named.depth = 6;
  named.name = "hero";
  EXPECT_EQ(list.place(*level, named)->name, "hero");
  EXPECT_EQ(place(sprite, 7)->name, "instance4");
}

// The record's clipDepth of 9 is copied only with kPlaceHasClipDepth: without the flag the
// instance gets 0.
TEST_F(DisplayListTest, ClipDepthOnlyWithItsFlag) {
  Character* shape = make(v6, 1, CharacterKind::Shape);
  PlaceRecord r;
  r.character = shape;
  r.depth = 1;
  r.clipDepth = 9;
  r.flags = kPlaceHasCharacter;
  EXPECT_EQ(list.place(*level, r)->clipDepth, 0);
  r.depth = 2;
  r.flags |= kPlaceHasClipDepth;
  EXPECT_EQ(list.place(*level, r)->clipDepth, 9);
}

TEST_F(DisplayListTest, MoveRules) {
  Character* shapeA = make(v6, 1, CharacterKind::Shape);
  Character* shapeB = make(v6, 2, CharacterKind::Shape);
  Character* sprite = make(v6, 3, CharacterKind::Sprite);
  Character* text = make(v6, 4, CharacterKind::StaticText);

  // A move on an empty depth does nothing.
  EXPECT_EQ(move(nullptr, 1, 50), nullptr);
  EXPECT_EQ(children(), "");

  // Shape to shape, and shape to text, swap the character.
  Instance* a = place(shapeA, 1);
  // The move returns the instance already at the depth, now with shapeB and tx 10.
  EXPECT_EQ(move(shapeB, 1, 10), a);
  EXPECT_EQ(a->character, shapeB);
  EXPECT_EQ(a->matrix.tx, 10);
  move(text, 1, 10);
  EXPECT_EQ(a->character, text);

  // A sprite is never replaced by a shape, nor a shape by a sprite.
  Instance* s = place(sprite, 2);
  // The character swap is refused, but the matrix still applies: tx becomes 20.
  move(shapeA, 2, 20);
  EXPECT_EQ(s->character, sprite);
  EXPECT_EQ(s->matrix.tx, 20);
  move(sprite, 1, 30);
  EXPECT_EQ(a->character, text);

  // A script-transformed instance stays where the script put it.
  s->scriptTransformed = true;
  // Once scriptTransformed is set, the move returns null and tx stays at 20.
  EXPECT_EQ(move(nullptr, 2, 99), nullptr);
  EXPECT_EQ(s->matrix.tx, 20);
}

// The record lacks kPlaceHasMatrix, so tx stays 7; ratio is copied, while clip depth and name are
// not taken on a move even with their flags set.
TEST_F(DisplayListTest, MoveCopiesOnlyWhatItsFlagsCarry) {
  Instance* a = place(make(v6, 1, CharacterKind::Shape), 1, 7);
  PlaceRecord r;
  r.flags = kPlaceMove | kPlaceHasRatio | kPlaceHasClipDepth | kPlaceHasName;
  r.depth = 1;
  r.ratio = 300;
  r.clipDepth = 5;
  r.name = "ignored";
  list.move(*level, r);
  EXPECT_EQ(a->ratio, 300);
  EXPECT_EQ(a->matrix.tx, 7);
  EXPECT_EQ(a->clipDepth, 0);
  EXPECT_EQ(a->name, "");
}

// remove returns how many instances it took: 0 for the empty depth 2, 1 for depth 3, then 0 once
// depth 3 is gone.
TEST_F(DisplayListTest, RemoveTakesExactlyThatDepth) {
  Character* shape = make(v6, 1, CharacterKind::Shape);
  place(shape, 1);
  place(shape, 3);
  EXPECT_EQ(list.remove(*level, 2), 0);
  EXPECT_EQ(list.remove(*level, 3), 1);
  EXPECT_EQ(children(), "1@1");
  EXPECT_EQ(list.remove(*level, 3), 0);
}

TEST_F(DisplayListTest, SpriteWithUnloadHandlerWaitsAtNegativeDepth) {
  Character* sprite = make(v6, 1, CharacterKind::Sprite);
  Character* shape = make(v6, 2, CharacterKind::Shape);
  Instance* s = place(sprite, 5);
  // The shape goes inside the sprite, not the level, so removing the sprite has a child to
  // release.
  list.place(*s, [&] {
    PlaceRecord r;
    r.flags = kPlaceHasCharacter;
    r.character = shape;
    r.depth = 1;
    return r;
  }());
  life.unloadHandlers = true;
  life.events.clear();
  // With unloadHandlers true the sprite is not freed: it is relinked at depth -6 and the list
  // reports a pending removal.
  EXPECT_EQ(list.remove(*level, 5), 1);
  EXPECT_EQ(children(), "1@-6");
  EXPECT_TRUE(list.pendingRemoval());
  // Its shape child went at once; the sprite waits.
  EXPECT_EQ(children(s), "");
  // The order matters: the child is released before the sprite's unload is called.
  EXPECT_EQ(life.events, (std::vector<std::string>{"release 2@1", "unload 1@5"}));
  // A second remove of the waiting instance does nothing.
  EXPECT_EQ(list.remove(*level, -6), 1);
  EXPECT_EQ(children(), "1@-6");

  // Only sweepRemovals frees the waiting sprite and clears pendingRemoval.
  list.sweepRemovals();
  EXPECT_EQ(children(), "");
  EXPECT_FALSE(list.pendingRemoval());
}

TEST_F(DisplayListTest, SpriteWithoutUnloadHandlerIsFreedAtOnce) {
  // unloadHandlers keeps its default of false, so unload reports no handlers.
  place(make(v6, 1, CharacterKind::Sprite), 5);
  EXPECT_EQ(list.remove(*level, 5), 1);
  EXPECT_EQ(children(), "");
  EXPECT_FALSE(list.pendingRemoval());
}

TEST_F(DisplayListTest, SwapDepths) {
  Character* shape = make(v6, 1, CharacterKind::Shape);
  Character* other = make(v6, 2, CharacterKind::Shape);
  Instance* a = place(shape, 1);
  Instance* b = place(other, 9);
  // Both depths are occupied, so the instances trade depths, and both are marked
  // scriptTransformed, which MoveRules shows makes later timeline moves leave them alone.
  list.swapDepths(*level, 1, *level, 9);
  EXPECT_EQ(children(), "2@1 1@9");
  EXPECT_TRUE(a->scriptTransformed);
  EXPECT_TRUE(b->scriptTransformed);
  // Only A present: it moves, kept in order.
  list.swapDepths(*level, 1, *level, 20000);
  EXPECT_EQ(children(), "1@9 2@20000");
  // The same depth on both sides does nothing.
  list.swapDepths(*level, 9, *level, 9);
  EXPECT_EQ(children(), "1@9 2@20000");
}

TEST_F(DisplayListTest, BackgroundTakesOnlyAHigherPriority) {
  // An equal priority does not replace the stored color; clear resets it, so the same call then
  // takes effect.
  list.setBackground(0x112233, 1);
  list.setBackground(0x445566, 1);
  EXPECT_EQ(list.background(), 0x112233u);
  list.clear();
  list.setBackground(0x445566, 1);
  EXPECT_EQ(list.background(), 0x445566u);
}

// The rebuild merge, one case a row: what the list held (P), what the
// replay built (N), and what survives.
struct RebuildCase {
  const char* name;
  int32_t pDepth;
  uint16_t pId, pRatio;
  int32_t pTx;
  bool pScript;
  int32_t nDepth;
  uint16_t nId, nRatio;
  int32_t nTx;
  // Expected children() string after endRebuild.
  const char* expectChildren;
  bool keepsPrevious;  // the P record itself is the survivor at that depth
  // Compared with the first child's tx whenever any child remains.
  int32_t expectTx;
};

// Reuses the DisplayListTest fixture, so each case starts from the same empty level.
class RebuildTest : public DisplayListTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildTest, Merge) {
  const RebuildCase& c = GetParam();
  // ids 1, 2 sprites; 3, 4 shapes.
  Character* chars[5] = {nullptr, make(v6, 1, CharacterKind::Sprite),
                         make(v6, 2, CharacterKind::Sprite), make(v6, 3, CharacterKind::Shape),
                         make(v6, 4, CharacterKind::Shape)};
  Instance* p = place(chars[c.pId], c.pDepth, c.pTx, c.pRatio);
  p->scriptTransformed = c.pScript;
  // beginRebuild hides the previous children, as the next check shows; the place() calls that
  // follow are merged in by endRebuild.
  list.beginRebuild(*level);
  EXPECT_EQ(children(), "");
  // An nId of 0 means the replay places nothing.
  if (c.nId) place(chars[c.nId], c.nDepth, c.nTx, c.nRatio);
  list.endRebuild();
  EXPECT_EQ(children(), c.expectChildren);
  const Instance* first = level->firstChild;
  if (c.keepsPrevious) {
    // An identity check: the survivor must be the very P instance, not just one with the same
    // character.
    EXPECT_EQ(first, p);
  }
  if (first) {
    EXPECT_EQ(first->matrix.tx, c.expectTx);
  }
}

// Worked cases: the same shape id 3 moved from tx 10 to 20 is replaced, giving tx 20; the same
// sprite keeps P but takes tx 20, unless pScript holds it at 10; a different sprite with ratio 0
// on both sides keeps P, while ratio 3 replaces it.
INSTANTIATE_TEST_SUITE_P(
    DisplayList, RebuildTest,
    ::testing::Values(
        RebuildCase{"TimelineDepthNotReplayedGoes", 5, 3, 0, 0, false, 0, 0, 0, 0, "", false, 0},
        RebuildCase{"ScriptDepthSurvives", 16384, 3, 0, 0, false, 0, 0, 0, 0, "3@16384", true, 0},
        RebuildCase{"NegativeDepthSurvives", -6, 1, 0, 0, false, 0, 0, 0, 0, "1@-6", true, 0},
        RebuildCase{"SameShapeSamePlaceStays", 1, 3, 0, 10, false, 1, 3, 0, 10, "3@1", true, 10},
        RebuildCase{"SameShapeMovedIsReplaced", 1, 3, 0, 10, false, 1, 3, 0, 20, "3@1", false, 20},
        RebuildCase{"SameSpriteMovedTakesPlacement", 1, 1, 0, 10, false, 1, 1, 0, 20, "1@1", true,
                    20},
        RebuildCase{"ScriptMovedSpriteKeepsItsPlace", 1, 1, 0, 10, true, 1, 1, 0, 20, "1@1", true,
                    10},
        RebuildCase{"OtherSpriteSameRatioKeepsPrevious", 1, 1, 0, 10, false, 1, 2, 0, 10, "1@1",
                    true, 10},
        RebuildCase{"OtherSpriteOtherRatioReplaced", 1, 1, 0, 10, false, 1, 2, 3, 10, "2@1", false,
                    10},
        RebuildCase{"OtherShapeReplaced", 1, 3, 0, 10, false, 1, 4, 0, 10, "4@1", false, 10},
        RebuildCase{"NewDepthAdded", 1, 3, 0, 0, false, 2, 4, 0, 0, "4@2", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both replayed records get setUp with the rebuilding flag; the duplicate 3@1 is released, since
// SameShapeSamePlaceStays shows the old instance survives, and only the new 4@2 is activated.
TEST_F(DisplayListTest, RebuildActivatesOnlyWhatIsNew) {
  Character* shape = make(v6, 3, CharacterKind::Shape);
  Character* other = make(v6, 4, CharacterKind::Shape);
  place(shape, 1);
  life.events.clear();
  list.beginRebuild(*level);
  place(shape, 1);
  place(other, 2);
  list.endRebuild();
  EXPECT_EQ(life.events,
            (std::vector<std::string>{"setUp 3@1 rebuilding", "setUp 4@2 rebuilding", "release 3@1",
                                      "activate 4@2"}));
}

}  // namespace
}  // namespace lumora
