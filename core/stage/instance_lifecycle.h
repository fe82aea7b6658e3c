#pragma once
// What the display list leaves to its surroundings: script objects,
// timelines and clip events of new instances, unload handling. The player
// fills it; every default does nothing, so the
// display list's own rules can be exercised alone.
namespace lumora {

struct Instance;
struct PlaceRecord;

class InstanceLifecycle {
 public:
  virtual ~InstanceLifecycle() = default;

  // Corrupt data reached the display list.
  virtual void requestQuit() {}
  // A place was refused: the display list holds its most instances.
  virtual void instanceLimitReached() {}

  // A new instance is linked and named: make its script object and do the
  // set-up of its kind (timeline, clip events, first frame). Activation is
  // postponed while `rebuilding`.
  virtual void setUp(Instance& instance, const PlaceRecord& record, bool rebuilding) {}
  virtual void activate(Instance& instance) {}

  // A sprite or loaded-movie instance leaves the stage: fire its unload
  // event, stop its timeline for good and drop its queued actions except
  // the unload handlers. True when an unload handler of its own was queued.
  virtual bool unload(Instance& instance) { return false; }

  // Release what the instance owns besides its children (timeline, script
  // object, button state) just before the record itself goes.
  virtual void release(Instance& instance) {}

  virtual void matrixChanged(Instance& instance) {}
  virtual void depthChanged(Instance& instance) {}
};

}  // namespace lumora
