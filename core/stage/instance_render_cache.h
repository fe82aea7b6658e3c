#pragma once
// The renderer keeps edges and styles per instance between frames; the
// display list hands them back through this interface when an instance goes.
namespace lumora {

struct Instance;

class InstanceRenderCache {
 public:
  virtual ~InstanceRenderCache() = default;
  // Frees `instance.renderData` and clears it.
  virtual void forget(Instance& instance) = 0;
  // The display list is being destroyed; every instance has been forgotten.
  virtual void displayListGone() {}
};

}  // namespace lumora
