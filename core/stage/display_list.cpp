/*
 * Keeps the instance tree: the stage root, level roots, then instances, with siblings in singly
 * linked lists sorted by ascending depth. Every structural change goes through link, unlink and
 * freeInstance, and each step reports to the InstanceLifecycle so scripts, timelines and events
 * stay in step. Removal of timeline-playing instances has two phases: handlers are queued, the
 * instance is parked at a negative depth, and sweepRemovals frees it later. A backward goto is
 * bracketed by beginRebuild and endRebuild, which merge the replayed children with the previous
 * ones by depth. The list also tracks instance counts, button tracking, timelines, background,
 * masks, hit areas and invalidation.
 */
#include "core/stage/display_list.h"

#include <cstring>
#include <string>

#include "core/movie/character.h"
#include "core/movie/movie.h"
#include "base/rect.h"

namespace lumora {

namespace {

// This default lifecycle lets lifecycle_ never be null; setLifecycle(nullptr) falls back to it.
InstanceLifecycle gNoLifecycle;

CharacterKind kindOf(const Instance& instance) {
  // The stage root and level roots have no character, so they count as LevelRoot.
  return instance.character ? instance.character->kind : CharacterKind::LevelRoot;
}

int versionOf(const Character* character) {
  // With no character or no movie, the version is 0, so the instance follows pre-6 rules.
  return character && character->movie ? character->movie->version : 0;
}

bool isSpriteOrButton(CharacterKind kind) {
  return kind == CharacterKind::Sprite || kind == CharacterKind::Button;
}

bool playsTimeline(CharacterKind kind) {
  return kind == CharacterKind::Sprite || kind == CharacterKind::LoadedMovie;
}

// Kinds whose instances get an automatic "instanceN" name.
bool namedAutomatically(CharacterKind kind, int version) {
  switch (kind) {
    case CharacterKind::Sprite:
    case CharacterKind::LoadedMovie:
    case CharacterKind::Button:
      return true;
    case CharacterKind::EditText:
      return version >= 6;
    default:
      return false;
  }
}

// Kinds that take a changed placement from the replay instead of being
// replaced by it during a rebuild.
bool keepsStateOnRebuild(const Instance& instance) {
  // Sprites and loaded movies always keep their state; buttons, edit text and video keep it only
  // from version 6.
  CharacterKind kind = kindOf(instance);
  if (playsTimeline(kind)) return true;
  if (versionOf(instance.character) < 6) return false;
  return kind == CharacterKind::Button || kind == CharacterKind::EditText ||
         kind == CharacterKind::Video;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameColorTransform(const ColorTransform& a, const ColorTransform& b) {
  return a.alphaMul == b.alphaMul && a.alphaAdd == b.alphaAdd && a.redMul == b.redMul &&
         a.redAdd == b.redAdd && a.greenMul == b.greenMul && a.greenAdd == b.greenAdd &&
         a.blueMul == b.blueMul && a.blueAdd == b.blueAdd;
}

bool samePlacement(const Instance& a, const Instance& b) {
  return sameMatrix(a.matrix, b.matrix) && sameColorTransform(a.colorTransform, b.colorTransform);
}

}  // namespace

// The stage root is a member, not heap memory, and belongs to this list.
DisplayList::DisplayList() : lifecycle_(&gNoLifecycle) { stage_.owner = this; }

DisplayList::~DisplayList() {
  // Levels are freed first while the render cache is still attached, so it can forget each
  // instance's data before it is told the list is gone.
  clear();
  if (renderCache_) renderCache_->displayListGone();
}

void DisplayList::setLifecycle(InstanceLifecycle* lifecycle) {
  lifecycle_ = lifecycle ? lifecycle : &gNoLifecycle;
}

Instance* DisplayList::childAt(const Instance& parent, int32_t depth) {
  // If the parent is empty, or the depth is above the last child, the depth cannot be present and
  // no walk is needed.
  if (!parent.lastChild || parent.lastChild->depth < depth) return nullptr;
  for (Instance* child = parent.firstChild; child; child = child->next) {
    if (child->depth == depth) return child;
    // Depth order lets the walk stop at the first deeper sibling.
    if (child->depth > depth) break;
  }
  return nullptr;
}

// Inserts before the first sibling whose depth is >= the child's, so a
// newer instance at a shared depth comes first.
void DisplayList::link(Instance& parent, Instance& child) {
  child.parent = &parent;
  // The common case of appending above every sibling uses lastChild and needs no walk.
  if (!parent.lastChild || parent.lastChild->depth < child.depth) {
    child.next = nullptr;
    (parent.lastChild ? parent.lastChild->next : parent.firstChild) = &child;
    parent.lastChild = &child;
    return;
  }
  // The walk stops at the first sibling with depth >= the new child's depth. For example,
  // inserting depth 3 into children at depths 1, 3, 5 puts it before the old 3.
  Instance** slot = &parent.firstChild;
  while (*slot && (*slot)->depth < child.depth) slot = &(*slot)->next;
  child.next = *slot;
  *slot = &child;
}

void DisplayList::unlink(Instance& child) {
  // An instance with no parent is not in any list, so nothing happens.
  if (!child.parent) return;
  Instance* before = nullptr;
  for (Instance** slot = &child.parent->firstChild; *slot; slot = &(*slot)->next) {
    if (*slot == &child) {
      *slot = child.next;
      // If the last child is removed, its predecessor (or null) becomes lastChild.
      if (child.parent->lastChild == &child) child.parent->lastChild = before;
      break;
    }
    before = *slot;
  }
  child.next = nullptr;
  child.parent = nullptr;
}

void DisplayList::nameInstance(Instance& instance, const PlaceRecord& record) {
  // A record name always wins. Otherwise the counter is shared by all levels, so the third
  // automatic name is "instance3" wherever it is placed.
  if (record.name) {
    instance.name = record.name;
    return;
  }
  if (namedAutomatically(kindOf(instance), record.version)) {
    nameCounter_++;
    instance.name = "instance" + std::to_string(nameCounter_);
  }
}

Instance* DisplayList::place(Instance& parent, const PlaceRecord& record) {
  int nesting = 0;
  // The count is the number of ancestors the new child will have below the stage; a child of a
  // level root counts 1.
  for (const Instance* above = &parent; above->parent; above = above->parent) nesting++;
  if (nesting >= maxNesting_) return nullptr;
  // 1. A version-6 character at the depth keeps it; older movies stack.
  const bool aboveAll = !parent.lastChild || parent.lastChild->depth < record.depth;
  // When the new depth is above every sibling there is no occupant to check.
  for (Instance* child = aboveAll ? nullptr : parent.firstChild; child; child = child->next) {
    if (child->depth < record.depth) continue;
    // Only a version-6 occupant blocks the depth. An older occupant lets the new instance stack in
    // front of it through link.
    if (child->depth == record.depth && versionOf(child->character) >= 6) return nullptr;
    break;
  }
  // 2. Only corrupt data places nothing.
  if (!record.character) {
    // The lifecycle is asked to quit before null is returned.
    lifecycle_->requestQuit();
    return nullptr;
  }
  // 3. The record.
  if (instanceCount_ >= maxInstances_) {
    lifecycle_->instanceLimitReached();
    return nullptr;
  }
  // If allocation fails, the place is refused without touching any count.
  Instance* instance = new (std::nothrow) Instance;
  if (!instance) return nullptr;
  ++instanceCount_;
  instance->owner = this;
  instance->character = record.character;
  // freeInstance and move undo this per-character reference count.
  ++record.character->instanceCount;
  instance->depth = record.depth;
  instance->ratio = record.ratio;
  instance->matrix = record.matrix;
  instance->colorTransform = record.colorTransform;
  instance->scriptTransformed = record.scriptTransformed;
  // Without the flag, clipDepth stays 0, meaning the instance is not a clip layer.
  instance->clipDepth = (record.flags & kPlaceHasClipDepth) ? record.clipDepth : 0;
  link(parent, *instance);
  // 4. Name, then 5. what the kind needs (script object, timeline, events).
  nameInstance(*instance, record);
  // setUp runs after linking and naming, so it sees the parent and final name; it is told whether
  // a rebuild is under way.
  lifecycle_->setUp(*instance, record, rebuilding());
  // 6. A new instance starts out changed: its bounds are rendered.
  return instance;
}

Instance* DisplayList::move(Instance& parent, const PlaceRecord& record) {
  Instance* instance = childAt(parent, record.depth);
  // Once a script has moved or swapped an instance, timeline moves no longer touch it.
  if (!instance || instance->scriptTransformed) return nullptr;
  markChanged(*instance);
  if ((record.flags & kPlaceHasCharacter) && record.character) {
    CharacterKind oldKind = kindOf(*instance);
    CharacterKind newKind = record.character->kind;
    // The character is swapped only when the kinds match or neither kind is a sprite or button.
    // For example, sprite to shape keeps the old character, but matrix, color and ratio still
    // apply.
    if (oldKind == newKind || (!isSpriteOrButton(oldKind) && !isSpriteOrButton(newKind))) {
      if (instance->character) --instance->character->instanceCount;
      instance->character = record.character;
      ++record.character->instanceCount;
    }
  }
  if (record.flags & kPlaceHasMatrix) {
    instance->matrix = record.matrix;
    // Only a matrix change notifies the lifecycle; color and ratio changes only set the mark.
    lifecycle_->matrixChanged(*instance);
  }
  if (record.flags & kPlaceHasColorTransform) instance->colorTransform = record.colorTransform;
  if (record.flags & kPlaceHasRatio) instance->ratio = record.ratio;
  return instance;
}

int DisplayList::remove(Instance& parent, int32_t depth) {
  Instance* instance = childAt(parent, depth);
  // An instance already being removed counts as absent, so removing it twice returns 0.
  if (!instance || instance->removing) return 0;
  removeInstance(*instance, false);
  return 1;
}

void DisplayList::removeSilently(Instance& instance) { removeInstance(instance, true); }

// Removing a sprite first gives it and every sprite below it the chance to
// run unload handlers. An instance with a queued handler (its own, or one
// of a descendant that is still waiting) stays at a negative depth until
// sweepRemovals; everything else is freed at once.
void DisplayList::removeInstance(Instance& instance, bool silent) {
  // Silent removal, and kinds without a timeline, skip the unload phase and are freed at once.
  if (!silent && playsTimeline(kindOf(instance))) {
    // An already unloaded instance is still waiting for a sweep, so nothing more is done.
    if (instance.unloaded) return;
    instance.removing = true;
    for (Instance* child = instance.firstChild; child;) {
      Instance* next = child->next;
      // Children are unloaded before their parent, so their handlers are queued first. Children at
      // negative depths are already waiting and are skipped.
      if (child->depth >= 0) removeInstance(*child, false);
      child = next;
    }
    // unload reports whether the instance's own handler was queued.
    bool ownHandler = lifecycle_->unload(instance);
    instance.unloaded = true;
    bool descendantWaits = false;
    for (Instance* child = instance.firstChild; child; child = child->next) {
      // Freed children have already been unlinked, so any unloaded child still in the list is a
      // descendant waiting for its handler.
      if (child->unloaded) descendantWaits = true;
    }
    if (ownHandler || descendantWaits) {
      // From here the unloaded flag guards further removal, and the instance waits for
      // sweepRemovals.
      instance.removing = false;
      moveToUnloadDepth(instance);
      pendingRemoval_ = true;
      return;
    }
  }
  freeInstance(instance);
}

void DisplayList::moveToUnloadDepth(Instance& instance) {
  // An instance already at a negative depth stays where it is.
  if (instance.depth < 0) return;
  Instance* parent = instance.parent;
  unlink(instance);
  // For example, depth 5 becomes -6 and depth 0 becomes -1, so a waiting instance never shares a
  // depth with a timeline one.
  instance.depth = -1 - instance.depth;
  // Relinking keeps depth order; negative depths sort before all others.
  if (parent) link(*parent, instance);
  markChanged(instance);
  lifecycle_->depthChanged(instance);
}

void DisplayList::freeInstance(Instance& instance) {
  // The flag is set first so recursive frees and lifecycle callbacks see the instance as leaving.
  instance.removing = true;
  // The area it last covered on screen is rendered again.
  if (instance.drawn) invalid_.invalidate(instance.deviceBounds);
  instance.drawn = false;
  while (Instance* child = instance.firstChild) freeInstance(*child);
  // Mask links are cleared on both sides so no instance points at freed memory.
  if (instance.scriptMask) setScriptMask(instance, nullptr);
  if (instance.maskedByScript) setScriptMask(*instance.maskedByScript, nullptr);
  if (!hitAreas_.empty()) {
    // A hit-area link goes when either its clip or its area goes.
    std::erase_if(hitAreas_, [&](const HitAreaLink& l) { return l.clip == &instance || l.area == &instance; });
  }
  if (instance.renderData && renderCache_) renderCache_->forget(instance);
  lifecycle_->release(instance);
  // The tracked pointer is cleared but the tracking state and identity stay, so adoptTracking can
  // pass the tracking to a replacement.
  if (trackedButton_ == &instance) trackedButton_ = nullptr;
  if (instance.character) --instance.character->instanceCount;
  unlink(instance);
  // The stage root is a member, so it is unlinked but never deleted or counted.
  if (&instance != &stage_) {
    --instanceCount_;
    delete &instance;
  }
}

void DisplayList::sweepRemovals() {
  if (!pendingRemoval_) return;
  // The flag is cleared before the sweep, so handlers queued during it mark a new pending removal.
  pendingRemoval_ = false;
  sweepBelow(stage_);
}

// Frees every unloaded instance below `parent`; an unloaded instance takes
// its subtree with it.
bool DisplayList::sweepBelow(Instance& parent) {
  bool swept = false;
  for (Instance* child = parent.firstChild; child;) {
    // The next sibling is saved because freeInstance unlinks and deletes the current one.
    Instance* next = child->next;
    if (child->unloaded) {
      // Freeing an unloaded instance also frees every instance below it.
      freeInstance(*child);
      swept = true;
    } else {
      swept |= sweepBelow(*child);
    }
    child = next;
  }
  return swept;
}

void DisplayList::beginRebuild(Instance& instance) {
  // Rebuilds form a stack, so nested backward gotos are closed innermost first by endRebuild.
  rebuilds_.push_back({&instance, instance.firstChild});
  // The set-aside children look unlinked and the parent looks empty, so the replay places at every
  // depth without being blocked by the old occupants.
  for (Instance* child = instance.firstChild; child; child = child->next) child->parent = nullptr;
  instance.firstChild = instance.lastChild = nullptr;
}

// The previous instance stays in place of the replayed one: its timeline,
// variables and state survive; the replay's copy goes without events.
void DisplayList::keepPrevious(Instance& kept, Instance& fresh) {
  // A script-transformed instance keeps its own placement; otherwise a changed placement is copied
  // from the replay.
  if (!kept.scriptTransformed && !samePlacement(kept, fresh)) {
    kept.matrix = fresh.matrix;
    kept.colorTransform = fresh.colorTransform;
    markChanged(kept);
    lifecycle_->matrixChanged(kept);
  }
  // If the replay's copy had taken over the tracking, it passes to the kept instance before the
  // copy is freed.
  if (trackedButton_ == &fresh) trackedButton_ = &kept;
  // The copy is freed without an unload handler; it was never linked into the merged list.
  freeInstance(fresh);
}

void DisplayList::endRebuild() {
  if (rebuilds_.empty()) return;
  Rebuild rebuild = rebuilds_.back();
  rebuilds_.pop_back();
  Instance& parent = *rebuild.instance;

  // Both lists are in depth order; walk them together.
  std::vector<Instance*> previous, fresh;
  // Both lists are copied into vectors and their links cut, so the merged order can be threaded
  // again from scratch.
  for (Instance* p = rebuild.previous; p; p = p->next) previous.push_back(p);
  for (Instance* n = parent.firstChild; n; n = n->next) fresh.push_back(n);
  for (Instance* n : fresh) n->next = nullptr;
  for (Instance* p : previous) p->next = nullptr;
  parent.firstChild = parent.lastChild = nullptr;

  std::vector<Instance*> result, doomed, activate;
  std::vector<std::pair<Instance*, Instance*>> kept;  // previous, its replay copy
  size_t i = 0, j = 0;
  while (i < previous.size() || j < fresh.size()) {
    Instance* p = i < previous.size() ? previous[i] : nullptr;
    Instance* n = j < fresh.size() ? fresh[j] : nullptr;
    // An instance only in the old list survives; it is removed only when its depth is owned by the
    // timeline.
    if (p && (!n || p->depth < n->depth)) {
      result.push_back(p);
      if (p->timelineOwnedDepth()) doomed.push_back(p);
      i++;
      continue;
    }
    // An instance only in the new list joins the result and is activated later.
    if (n && (!p || n->depth < p->depth)) {
      result.push_back(n);
      activate.push_back(n);
      j++;
      continue;
    }
    i++;
    j++;
    // At the same depth, identity means the same character, ratio and clip depth.
    bool sameIdentity = p->character == n->character && p->ratio == n->ratio &&
                        p->clipDepth == n->clipDepth;
    bool bothPlayTimelines = playsTimeline(kindOf(*p)) && playsTimeline(kindOf(*n));
    if (sameIdentity) {
      // The old instance is kept and the copy dropped when the placement is unchanged or the kind
      // keeps its state.
      if (samePlacement(*p, *n) || keepsStateOnRebuild(*p)) {
        result.push_back(p);
        kept.emplace_back(p, n);
        continue;
      }
    } else if (bothPlayTimelines && p->ratio == n->ratio) {
      result.push_back(p);
      kept.emplace_back(p, n);
      continue;
    }
    // Otherwise the new instance goes first, following link's rule of newer-first, and the old one
    // is removed with events. For example, old depths [1,5,20000] and new [1,3] with a matching 1
    // give [old1,new3,old5,old20000], with old5 removed.
    result.push_back(n);
    result.push_back(p);
    activate.push_back(n);
    doomed.push_back(p);
  }

  // Prepending in reverse rebuilds the forward list in result order.
  for (auto it = result.rbegin(); it != result.rend(); ++it) {
    (*it)->parent = &parent;
    (*it)->next = parent.firstChild;
    parent.firstChild = *it;
  }
  parent.lastChild = result.empty() ? nullptr : result.back();
  // Copies are dropped first, then doomed instances are removed, then new instances are activated,
  // so unload events come before the new instances' set-up.
  for (auto [previousInstance, copy] : kept) keepPrevious(*previousInstance, *copy);
  for (Instance* p : doomed) {
    // Instances already in removal are skipped.
    if (!p->removing) removeInstance(*p, false);
  }
  for (Instance* n : activate) lifecycle_->activate(*n);
}

void DisplayList::swapDepths(Instance& parentA, int32_t depthA, Instance& parentB,
                             int32_t depthB) {
  // Swapping a depth with itself does nothing.
  if (&parentA == &parentB && depthA == depthB) return;
  Instance* a = childAt(parentA, depthA);
  if (!a) return;
  // If nothing is at the target depth, a simply moves there; the two parents may differ.
  Instance* b = childAt(parentB, depthB);
  unlink(*a);
  if (b) unlink(*b);
  a->depth = depthB;
  // Both instances are marked script-transformed, so timeline moves no longer affect them.
  a->scriptTransformed = true;
  link(parentB, *a);
  markChanged(*a);
  lifecycle_->depthChanged(*a);
  if (b) {
    b->depth = depthA;
    b->scriptTransformed = true;
    link(parentA, *b);
    markChanged(*b);
    lifecycle_->depthChanged(*b);
  }
}

void DisplayList::setTracking(Instance* button, TrackingState state) {
  // kIdle always clears the button, whatever pointer is passed.
  trackedButton_ = state == kIdle ? nullptr : button;
  // Without a button the state is forced to kIdle.
  trackingState_ = trackedButton_ ? state : kIdle;
  if (!trackedButton_) {
    trackedIdentity_ = TrackedIdentity();
    return;
  }
  // Parent, character, depth and ratio are recorded so a button placed again can be matched.
  trackedIdentity_ = {button->parent, button->character, button->depth, button->ratio};
}

bool DisplayList::adoptTracking(Instance& button) {
  // Adoption happens only after the tracked instance was freed while its state was not idle.
  if (trackedButton_ || trackingState_ == kIdle) return false;
  const TrackedIdentity& id = trackedIdentity_;
  if (id.parent != button.parent || id.character != button.character || id.depth != button.depth ||
      id.ratio != button.ratio) {
    return false;
  }
  trackedButton_ = &button;
  return true;
}

void DisplayList::registerTimeline(Timeline& timeline) { timelines_.push_back(&timeline); }

// The walk goes from the end of the vector down; erasing below the walk's
// position shifts the unvisited entries down by one.
void DisplayList::unregisterTimeline(Timeline& timeline) {
  // The search runs from the newest end, where timelines registered most recently sit.
  for (size_t k = timelines_.size(); k-- > 0;) {
    if (timelines_[k] != &timeline) continue;
    timelines_.erase(timelines_.begin() + std::ptrdiff_t(k));
    // For example, with [A,B,C,D], a walk at D that unregisters B leaves [A,C,D]; walkIndex moves
    // from 3 to 2, so C is visited next.
    if (int32_t(k) < walkIndex_) walkIndex_--;
    return;
  }
}

void DisplayList::setBackground(uint32_t rgb, int priority) {
  // An equal priority is ignored, so the first color set at a given priority stays.
  if (priority <= backgroundPriority_) return;
  // The screen is redrawn when the color changes or the first prioritized color replaces the
  // priority-0 default.
  if ((rgb & 0xFFFFFF) != background_ || backgroundPriority_ == 0) invalid_.invalidateAll();
  background_ = rgb & 0xFFFFFF;
  backgroundPriority_ = priority;
  hasBackground_ = true;
}

void DisplayList::resetBackground() {
  // Only a color at priority 1 or lower is reset.
  if (backgroundPriority_ > 1) return;
  background_ = 0xFFFFFF;
  backgroundPriority_ = 0;
  hasBackground_ = true;
  invalid_.invalidateAll();
}

void DisplayList::setVisible(Instance& instance, bool visible) {
  if (instance.visible == visible) return;
  instance.visible = visible;
  markChanged(instance);
}

void DisplayList::setScriptMask(Instance& masked, Instance* mask) {
  // Masking itself, or setting the mask it already has, changes nothing.
  if (mask == &masked || masked.scriptMask == mask) return;
  // The old mask is released and marked so it is drawn as itself again.
  if (Instance* old = masked.scriptMask) {
    old->maskedByScript = nullptr;
    markChanged(*old);
  }
  masked.scriptMask = nullptr;
  if (mask) {
    // A mask serves one instance, so its previous target loses it first.
    if (mask->maskedByScript) setScriptMask(*mask->maskedByScript, nullptr);
    mask->maskedByScript = &masked;
    masked.scriptMask = mask;
    markChanged(*mask);
  }
  markChanged(masked);
}

// Level roots pass the mark on to everything below them.
void DisplayList::markAllChanged() {
  // Marking each level root is enough, since the mark passes on to everything below it.
  for (Instance* level = stage_.firstChild; level; level = level->next) markChanged(*level);
  invalid_.invalidateAll();
}

Rect DisplayList::treeDeviceBounds(const Instance& instance) {
  Rect bounds = instance.deviceBounds;
  for (const Instance* child = instance.firstChild; child; child = child->next) {
    // The bounds grow by the union of every descendant's bounds, as the last update left them.
    bounds = unionRect(bounds, treeDeviceBounds(*child));
  }
  return bounds;
}

void DisplayList::setFocusRect(std::optional<Rect> subPixels) {
  // An empty rectangle counts as no focus rectangle.
  if (subPixels && subPixels->isEmpty()) subPixels.reset();
  if (subPixels == focusRect_) return;
  // Both the old frame and the new frame are invalidated.
  if (focusRect_) invalid_.invalidate(*focusRect_);
  focusRect_ = subPixels;
  if (focusRect_) invalid_.invalidate(*focusRect_);
}

void DisplayList::setHitArea(Instance& clip, Instance* area) {
  // Each clip has at most one area; passing null only removes the existing link.
  std::erase_if(hitAreas_, [&](const HitAreaLink& l) { return l.clip == &clip; });
  if (area) hitAreas_.push_back({&clip, area});
}

Instance* DisplayList::hitArea(const Instance& clip) const {
  for (const HitAreaLink& l : hitAreas_) {
    if (l.clip == &clip) return l.area;
  }
  return nullptr;
}

void DisplayList::clear() {
  while (!rebuilds_.empty()) endRebuild();
  while (Instance* level = stage_.firstChild) freeInstance(*level);
  stage_.removing = false;
  queues_.clear();
  pendingRemoval_ = false;
  setTracking(nullptr, kIdle);
  resetBackground();
  // Automatic names start again at "instance1".
  nameCounter_ = 0;
  focusRect_.reset();
  hitAreas_.clear();
  invalid_.invalidateAll();
}

}  // namespace lumora
