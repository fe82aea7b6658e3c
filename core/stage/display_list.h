#pragma once
// The single display list of a player: the tree stage root -> level roots
// (depth = level number) -> instances, children in ascending depth, plus
// the timeline list, the action queues, the instance-name counter, rebuild
// state, the tracked button and the stage background color.
//
// Depth ownership. Depths 0..16383 belong to the timeline that placed them
// and are replayed by a backward goto; depths from 16384 (script depths)
// and negative depths (instances waiting for their unload handlers at
// -1 - depth) belong to scripts and survive a rebuild untouched.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/stage/action_queues.h"
#include "core/stage/instance.h"
#include "core/stage/instance_lifecycle.h"
#include "core/stage/instance_render_cache.h"
#include "core/stage/invalid_region.h"
#include "core/movie/place_record.h"

namespace lumora {

struct Timeline;

class DisplayList {
 public:
  // Instances nested deeper than this below the stage are refused: a sprite
  // that places itself, directly or through others, would otherwise recurse
  // until the stack runs out, since each new sprite shows its first frame at
  // once.
  static constexpr int kDefaultMaxNesting = 128;
  // Instances alive at once, all levels together.
  static constexpr size_t kDefaultMaxInstances = 100000;

  DisplayList();
  ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  void setLifecycle(InstanceLifecycle* lifecycle);
  void setMaxNesting(int levels) { maxNesting_ = levels < 1 ? 1 : levels; }
  // Places past this many live instances are refused (the lifecycle hears
  // of it); the stage root is not counted.
  void setMaxInstances(size_t count) { maxInstances_ = count; }
  size_t instanceCount() const { return instanceCount_; }

  Instance& stageRoot() { return stage_; }
  const Instance& stageRoot() const { return stage_; }
  ActionQueues& queues() { return queues_; }

  // Place and move (the T_PLACE / T_PLACE2 rules). place returns the new
  // instance or null; move returns the instance moved or null.
  Instance* place(Instance& parent, const PlaceRecord& record);
  Instance* move(Instance& parent, const PlaceRecord& record);
  // 1 when an instance at exactly that depth was removed, else 0.
  int remove(Instance& parent, int32_t depth);

  // Frees an instance and its subtree at once, without unload events.
  void removeSilently(Instance& instance);

  // Bracket a backward goto of `instance`'s timeline: its children are put
  // aside, the replay builds a fresh list, endRebuild merges the two.
  void beginRebuild(Instance& instance);
  void endRebuild();
  bool rebuilding() const { return !rebuilds_.empty(); }

  void swapDepths(Instance& parentA, int32_t depthA, Instance& parentB, int32_t depthB);

  // Frees the instances whose removal waited for unload handlers.
  void sweepRemovals();
  bool pendingRemoval() const { return pendingRemoval_; }

  // The first child at exactly `depth`, or null.
  static Instance* childAt(const Instance& parent, int32_t depth);

  // Background color (0xRRGGBB): taken only when `priority` is higher than
  // that of the color already set.
  void setBackground(uint32_t rgb, int priority);
  // Opaque white at priority 0: a background all the same, so removed
  // objects are painted over. Clearing the stage resets it too.
  void resetBackground();
  uint32_t background() const { return background_; }
  int backgroundPriority() const { return backgroundPriority_; }
  // False until a background was set or reset: until then updates
  // composite onto what the frame already holds.
  bool hasBackground() const { return hasBackground_; }

  // What must be rendered again. Changes to an instance only mark it
  // (markChanged); the renderer turns marks into rectangles when it
  // refreshes device bounds before an update.
  InvalidRegion& invalidRegion() { return invalid_; }
  void markChanged(Instance& instance) { instance.changed = true; }
  void setVisible(Instance& instance, bool visible);
  // `mask` (null for none) becomes the script mask of `masked`: only what
  // lies inside its fills shows of `masked` and its subtree, and it is no
  // longer drawn itself. A mask serves one instance; taking it for another
  // frees the first. An instance cannot mask itself.
  void setScriptMask(Instance& masked, Instance* mask);
  // The clip whose content stands for `clip`'s when `clip` acts as a button
  // and is hit-tested (null for none). The link goes when either goes.
  void setHitArea(Instance& clip, Instance* area);
  Instance* hitArea(const Instance& clip) const;
  // Every instance's bounds are refreshed and the whole screen is rendered
  // (a new view, quality or frame buffer).
  void markAllChanged();

  // The focus rectangle in sub-pixels (the device bounds of the focused
  // object), framed in yellow when rendered; nullopt for none. The old and
  // the new frame are rendered again.
  void setFocusRect(std::optional<Rect> subPixels);
  // The device bounds (sub-pixels) of an instance and everything below it,
  // as the last update left them: what a focus rectangle frames.
  static Rect treeDeviceBounds(const Instance& instance);
  const std::optional<Rect>& focusRect() const { return focusRect_; }

  // Receives the renderer's per-instance data of instances that go.
  void setRenderCache(InstanceRenderCache* cache) { renderCache_ = cache; }
  InstanceRenderCache* renderCache() const { return renderCache_; }

  // Button tracking: the tracked instance, its tracking state and its
  // identity, which lets a button placed again by a rebuild or a replayed
  // frame take the tracking over.
  enum TrackingState : uint8_t { kIdle = 1, kOverUp = 2, kOverDown = 3, kOutDown = 4 };
  struct TrackedIdentity {
    const Instance* parent = nullptr;
    const Character* character = nullptr;
    int32_t depth = 0;
    uint16_t ratio = 0;
  };
  Instance* trackedButton() const { return trackedButton_; }
  void setTrackedButton(Instance* button) { trackedButton_ = button; }
  TrackingState trackingState() const { return trackedButton_ ? trackingState_ : kIdle; }
  void setTracking(Instance* button, TrackingState state);
  // A new button matching the identity of the button tracked last takes
  // over its tracking; true when it did.
  bool adoptTracking(Instance& button);

  // Removes every level and instance and forgets the background.
  void clear();

  uint32_t nameCounter() const { return nameCounter_; }

  // The timeline list: every level movie and sprite timeline, walked newest
  // first. A timeline registered during a walk is not visited by it; one
  // unregistered during a walk is skipped.
  void registerTimeline(Timeline& timeline);
  void unregisterTimeline(Timeline& timeline);
  template <typename Fn>
  void forEachTimeline(Fn&& fn) {
    int32_t saved = walkIndex_;
    for (walkIndex_ = int32_t(timelines_.size()) - 1; walkIndex_ >= 0; --walkIndex_) {
      fn(*timelines_[size_t(walkIndex_)]);
    }
    walkIndex_ = saved;
  }
  // Oldest first.
  const std::vector<Timeline*>& timelines() const { return timelines_; }

 private:
  struct Rebuild {
    Instance* instance;
    Instance* previous;  // the children put aside, in depth order
  };

  void link(Instance& parent, Instance& child);
  void unlink(Instance& child);
  void removeInstance(Instance& instance, bool silent);
  void freeInstance(Instance& instance);
  void moveToUnloadDepth(Instance& instance);
  bool sweepBelow(Instance& parent);
  void nameInstance(Instance& instance, const PlaceRecord& record);
  void keepPrevious(Instance& kept, Instance& fresh);

  Instance stage_;
  InstanceLifecycle* lifecycle_;
  ActionQueues queues_;
  uint32_t nameCounter_ = 0;
  int maxNesting_ = kDefaultMaxNesting;
  size_t maxInstances_ = kDefaultMaxInstances;
  size_t instanceCount_ = 0;
  std::vector<Rebuild> rebuilds_;
  bool pendingRemoval_ = false;
  Instance* trackedButton_ = nullptr;
  TrackingState trackingState_ = kIdle;
  TrackedIdentity trackedIdentity_;
  std::vector<Timeline*> timelines_;  // oldest first
  int32_t walkIndex_ = -1;
  uint32_t background_ = 0xFFFFFF;
  int backgroundPriority_ = 0;
  bool hasBackground_ = false;
  InvalidRegion invalid_;
  std::optional<Rect> focusRect_;
  struct HitAreaLink {
    Instance* clip;
    Instance* area;
  };
  std::vector<HitAreaLink> hitAreas_;
  InstanceRenderCache* renderCache_ = nullptr;
};

}  // namespace lumora
